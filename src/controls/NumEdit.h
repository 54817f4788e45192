#pragma once
// Single-line edit for numbers. Focused it shows the plain number (fixed decimals, no grouping)
// and lets only a well-formed number be typed; unfocused it paints the formatted number itself.
// The content lives only in the text: Value is parsed from it on every read, and the texts are
// those of controls/NumberText.h.

#include <QLineEdit>
#include <QPoint>
#include <functional>

namespace controls {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget *parent = nullptr);
    ~TNumEdit() override;

    void setAlignment(TAlignment value);
    void setDecimals(int value);  // 0..255
    void setMaxValue(double value) { FMaxValue = value; }
    void setMinValue(double value) { FMinValue = value; }
    void setShowSeparator(bool value);
    double Value() const;
    void setValue(double value);

    // Events. Every one runs behind the handler guard. OnExit runs only when the focus leaves
    // with the value inside the range; OnOutOfRange replaces the beep of a failed range check.
    std::function<void(QObject *Sender)> OnOutOfRange;
    std::function<void(QObject *Sender)> OnEnter;
    std::function<void(QObject *Sender)> OnExit;
    // Key is a Qt::Key; setting it to 0 stops the edit's own handling of a key that types nothing.
    std::function<void(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)> OnKeyDown;
    // The typed character; clearing it refuses the key.
    std::function<void(QObject *Sender, QChar &Key)> OnKeyPress;

    // What the unfocused control paints, and where: margins (mx, my) and the text's box.
    QString DisplayText() const;
    QPoint MargensDoTexto() const;
    QRect TextRect() const;
    // The control width in which `text` shows whole and can be typed, with this font and frame.
    int WidthFor(const QString &text) const;

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;  // Qt's items in the controls' texts

private:
    bool ValidaFaixa();
    void FiltraTecla(QChar &Key);
    void TrocaSinal(QChar &Key);
    void TrataSeparadorDecimal(QChar &Key);
    void LimitaDecimais(QChar &Key);
    bool fitsWidth(QChar key) const;
    int selStart() const;
    int selLength() const;
    void selectAllIfFocused();

    TAlignment FAlignment = taRightJustify;
    int FDecimals = 2;
    double FMaxValue = 0;
    double FMinValue = 0;
    bool FShowSeparator = true;

    // Entered and not yet left: a window switch or a popup takes the focus without an exit.
    bool m_entered = false;
    bool m_selectOnMouse = false;
    bool m_selectOnReturn = false;
};

}  // namespace controls
