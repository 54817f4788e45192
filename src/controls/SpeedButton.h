#pragma once
// Flat tool-bar button that never takes the focus; its click runs OnClick behind the handler
// guard. OnClick is the event binding: whoever assigns it decides what a click does.

#include <QPixmap>
#include <QToolButton>
#include <functional>

namespace controls {

class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget *parent = nullptr, const QString &name = QString());

    std::function<void(QObject *Sender)> OnClick;

    // Performs a click from code: runs OnClick with this button as Sender, without the guard
    // (the caller is already a guarded handler).
    void Click();

    void setHint(const QString &hint) { setToolTip(hint); }
    QString Hint() const { return toolTip(); }
};

// The tool-bar look of the forms: 65 x 26, caption only, bold navy 8 pt.
TSpeedButton *makeToolButton(QWidget *toolBar, const QString &name, int left, const QString &caption,
                             const QString &hint, bool visible = true);

// Magnifier glyph (16 x 16) of the search and browse buttons.
QPixmap lupa();

}  // namespace controls
