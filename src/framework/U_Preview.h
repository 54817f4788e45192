#pragma once
// Preview window: shows a report page by page, with a tool bar (close, print), a pagination
// group (first, previous, page number, next, last), a zoom list, a search group, the outline
// and thumbnail panels, a status line and a context menu whose shortcuts work from any control.
//
//   ModuleApplication::instance()->CreateForm(F_Preview, owner);
//   F_Preview->Execute(&report);   // modal; returns when the window closes
//   F_Preview->deleteLater();
//
// The report is generated once per showing, when the page edit first gets the focus; page 1
// shows at once and the rest is laid out while the window stays responsive.

#include <QDialog>
#include <Qt>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;

namespace controls {
class TNumEdit;
class TSpeedButton;
}
namespace rpt {
class Report;
}
namespace i18n {
class Translator;
}
namespace framework {
class TppViewer;
class TppOutlineTree;
class TppThumbnails;
}

class TF_Preview : public QDialog {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget *owner = nullptr);
    ~TF_Preview() override;

    QFrame *ToolBar1 = nullptr;
    controls::TSpeedButton *B_Sair = nullptr;
    controls::TSpeedButton *B_Imprime = nullptr;
    QFrame *ToolButton7 = nullptr;
    QFrame *Panel4 = nullptr;
    QFrame *Panel2 = nullptr;
    QLabel *Label2 = nullptr;
    controls::TSpeedButton *SpeedButton3 = nullptr;
    controls::TSpeedButton *SpeedButton4 = nullptr;
    controls::TNumEdit *NumEdit1 = nullptr;
    controls::TSpeedButton *SpeedButton5 = nullptr;
    controls::TSpeedButton *SpeedButton6 = nullptr;
    QFrame *Panel3 = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *AdrockComboBox1 = nullptr;
    // Search group: text, find next (Enter or F3; Ctrl+F puts the focus in the text).
    QFrame *Panel5 = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *E_Pesquisa = nullptr;
    controls::TSpeedButton *SB_Localizar = nullptr;
    QSplitter *Splitter1 = nullptr;
    framework::TppOutlineTree *ppOutline = nullptr;
    framework::TppThumbnails *ppThumbnails = nullptr;
    framework::TppViewer *ppViewer1 = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *L_Status = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Imprime1 = nullptr;
    QAction *N1 = nullptr;
    QAction *Irparapgina1 = nullptr;
    QAction *Zoom1 = nullptr;
    QAction *N3 = nullptr;
    QAction *Sair1 = nullptr;
    QAction *Localizar1 = nullptr;         // Ctrl+F
    QAction *LocalizarProxima1 = nullptr;  // F3
    i18n::Translator *siLang_F_Preview = nullptr;  // captions, hints, zoom items, status texts

    // Attaches the report and shows the window modally (maximized); returns when it closes.
    void Execute(rpt::Report *Report);
    bool Executed() const { return m_executed; }

    virtual void FormCreate(QObject *Sender);
    virtual void FormShow(QObject *Sender);
    void NumEdit1Enter(QObject *Sender);
    void NumEdit1Exit(QObject *Sender);
    void NumEdit1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void ppViewer1PageChange(QObject *Sender);
    void ppViewer1StatusChange(QObject *Sender);
    void SpeedButton3Click(QObject *Sender);
    void SpeedButton4Click(QObject *Sender);
    void SpeedButton5Click(QObject *Sender);
    void SpeedButton6Click(QObject *Sender);
    void AdrockComboBox1Change(QObject *Sender);
    void B_ImprimeClick(QObject *Sender);
    void B_SairClick(QObject *Sender);
    void Imprime1Click(QObject *Sender);
    void Irparapgina1Click(QObject *Sender);
    void Zoom1Click(QObject *Sender);
    void Sair1Click(QObject *Sender);
    void LocalizarClick(QObject *Sender);

    // The page number in the page edit's value: its text must read as a whole number, else
    // the conversion fails with an error (a pasted decimal, a number too large for a page).
    // `texts` translates the error message (the viewer's Texts); Portuguese without it.
    static int PageNumberOf(double value, const std::function<QString(const QString &)> &texts = {});

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void buildToolBar();
    void buildBody();
    void buildContextMenu();
    void bindHandlers();
    void buildTranslations();
    QAction *addShortcut(const QString &name, const QString &caption, const QKeySequence &key,
                         void (TF_Preview::*handler)(QObject *));
    // The groups at their designed sizes at least; the page edit as wide as the report's largest
    // page number, the zoom list as its longest item, the groups after them moved along.
    void layoutGroups();
    QFrame *m_toolBarLine = nullptr;
    bool m_executed = false;
    bool m_placed = false;
};

// The window that the print-form base and the report form create.
extern TF_Preview *F_Preview;
