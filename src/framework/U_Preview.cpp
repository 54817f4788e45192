/*
 * Builds and runs the report preview window. It has a tool bar for closing, printing, page
 * navigation, zoom and search, a splitter with the outline and thumbnails beside the TppViewer, a
 * status line, and a context menu whose actions are window shortcuts. Execute hands the report to
 * the viewer, runs the window modally and detaches the report on return. Each programmatic show
 * resets the zoom and focuses the page edit; the first entry into that edit in a showing generates
 * the pages, and leaving it goes to the typed page. The viewer's callbacks keep the page edit,
 * outline, thumbnails and status in step, and the translator swaps texts among three languages and
 * redoes the layout.
 */
#include "framework/U_Preview.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStyle>

#include "app/Guard.h"
#include "base/Error.h"
#include "app/ModuleSettings.h"
#include "controls/DesignFont.h"
#include "controls/NumEdit.h"
#include "controls/NumberText.h"
#include "controls/SpeedButton.h"
#include "framework/FormSupport.h"
#include "framework/PageViewer.h"
#include "framework/PreviewPanels.h"
#include "framework/WindowPlacement.h"
#include "i18n/Translator.h"
#include "reporting/Report.h"

// Window instance reachable globally; the destructor clears it only when it points at that window.
TF_Preview *F_Preview = nullptr;

namespace {

// resizeEvent places the body between this tool bar band and the status band below.
constexpr int kToolBarHeight = 55;
constexpr int kStatusHeight = 15;
// Stored as an int and cast back in AdrockComboBox1Change.
constexpr int kZoomSettingRole = Qt::UserRole;      // framework::TppZoomSetting
// Meaningful only for zsPercentage items; the other items store 0.
constexpr int kZoomPercentRole = Qt::UserRole + 1;  // for zsPercentage
const QColor kNavy(0, 0, 128);

// Sunken panel that frames one tool bar group.
QFrame *group(QWidget *parent, const QString &name, const QRect &geometry) {
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::Panel);
    f->setFrameShadow(QFrame::Sunken);  // lowered inner bevel
    f->setGeometry(geometry);
    return f;
}

// Navy group title at (7,3), sized to its text; layoutGroups sizes it again after a language
// change.
QLabel *caption(QWidget *parent, const QString &name, const QString &text) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, kNavy);
    l->setPalette(pal);
    l->move(7, 3);
    l->adjustSize();
    return l;
}

// 25×25 icon-only button on the group's row at y 20, using a style glyph.
controls::TSpeedButton *pageButton(QWidget *parent, const QString &name, int left, const QString &hint,
                                   QStyle::StandardPixmap glyph) {
    auto *b = new controls::TSpeedButton(parent, name);
    b->setGeometry(left, 20, 25, 25);
    b->setHint(hint);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setIcon(parent->style()->standardIcon(glyph));
    return b;
}

// 65×50 tool bar button with a 24 px icon.
controls::TSpeedButton *bigButton(QWidget *parent, const QString &name, int left, const QString &text,
                                  const QString &hint, const QIcon &glyph) {
    auto *b = new controls::TSpeedButton(parent, name);
    b->setGeometry(left, 2, 65, 50);
    b->setText(text);
    b->setHint(hint);
    b->setIcon(glyph);
    b->setIconSize(QSize(24, 24));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);  // glyph above caption
    return b;
}

}  // namespace

TF_Preview::TF_Preview(QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setFont(controls::DesignFont(8));
    resize(979, 692);

    // The build order matters: the handlers and translations refer to widgets made by the first
    // two steps, and layoutGroups measures them last.
    buildToolBar();
    buildBody();
    buildContextMenu();
    bindHandlers();
    buildTranslations();

    // Tab order: the page edit is the first stop.
    setTabOrder(NumEdit1, AdrockComboBox1);
    // The filter lets the window's shortcuts win over these edits; see eventFilter.
    setTabOrder(AdrockComboBox1, E_Pesquisa);
    for (QWidget *w : {static_cast<QWidget *>(NumEdit1), static_cast<QWidget *>(AdrockComboBox1),
                       static_cast<QWidget *>(E_Pesquisa)})
        w->installEventFilter(this);
    layoutGroups();
}

// Tool bar: close, print, divider, then the pagination, zoom and search groups.
void TF_Preview::buildToolBar() {
    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFrameShape(QFrame::NoFrame);
    m_toolBarLine = new QFrame(ToolBar1);  // the tool bar's bottom border
    m_toolBarLine->setFrameShape(QFrame::HLine);
    m_toolBarLine->setFrameShadow(QFrame::Sunken);
    B_Sair = bigButton(ToolBar1, QStringLiteral("B_Sair"), 0, QStringLiteral("&Sair"),
                       QStringLiteral("Fechar a janela"), style()->standardIcon(QStyle::SP_DialogCloseButton));
    B_Imprime = bigButton(ToolBar1, QStringLiteral("B_Imprime"), 65, QStringLiteral("&Imprime"),
                          QStringLiteral("Imprimir o relatório"),
                          QIcon::fromTheme(QStringLiteral("document-print"),
                                           style()->standardIcon(QStyle::SP_FileDialogDetailedView)));
    // Sits between the two big buttons, which end at x 130, and the groups panel at x 138.
    ToolButton7 = framework::makeDivider(ToolBar1, QStringLiteral("ToolButton7"), 130, 8);
    ToolButton7->setGeometry(130, 2, 8, 50);
    Panel4 = new QFrame(ToolBar1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFrameShape(QFrame::NoFrame);
    // Provisional width; layoutGroups resizes it to fit the groups.
    Panel4->setGeometry(138, 2, 543, 50);

    Panel2 = group(Panel4, QStringLiteral("Panel2"), QRect(0, 0, 155, 49));
    Label2 = caption(Panel2, QStringLiteral("Label2"), QStringLiteral("Paginação"));
    SpeedButton3 = pageButton(Panel2, QStringLiteral("SpeedButton3"), 7, QStringLiteral("Primeira página"),
                              QStyle::SP_MediaSkipBackward);
    SpeedButton4 = pageButton(Panel2, QStringLiteral("SpeedButton4"), 34, QStringLiteral("Página anterior"),
                              QStyle::SP_MediaSeekBackward);
    NumEdit1 = new controls::TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    // Width 34 equals kEditWidth; layoutGroups widens the edit when the page count needs it.
    NumEdit1->setGeometry(61, 19, 34, 24);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setAlignment(controls::taCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setFont(controls::DesignFont(10, true));
    NumEdit1->setValue(1);
    SpeedButton5 = pageButton(Panel2, QStringLiteral("SpeedButton5"), 98, QStringLiteral("Próxima página"),
                              QStyle::SP_MediaSeekForward);
    SpeedButton6 = pageButton(Panel2, QStringLiteral("SpeedButton6"), 125, QStringLiteral("Última página"),
                              QStyle::SP_MediaSkipForward);

    Panel3 = group(Panel4, QStringLiteral("Panel3"), QRect(158, 0, 138, 49));
    Label3 = caption(Panel3, QStringLiteral("Label3"), QStringLiteral("Zoom"));
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setEditable(false);  // the user picks, cannot type
    AdrockComboBox1->setGeometry(7, 21, 124, 22);
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    // Each item carries its zoom, so a translated caption still picks the right one.
    const auto zoomItem = [this](const QString &text, framework::TppZoomSetting setting, int percent) {
        AdrockComboBox1->addItem(text);
        AdrockComboBox1->setItemData(AdrockComboBox1->count() - 1, int(setting), kZoomSettingRole);
        AdrockComboBox1->setItemData(AdrockComboBox1->count() - 1, percent, kZoomPercentRole);
    };
    zoomItem(QStringLiteral("Largura da Página"), framework::zsPageWidth, 0);
    zoomItem(QStringLiteral("Página Inteira"), framework::zsWholePage, 0);
    // "Tamanho Normal" and the later "100%" item both give 100 percent.
    zoomItem(QStringLiteral("Tamanho Normal"), framework::zsPercentage, 100);
    for (int percent : {10, 25, 50, 75, 100, 150})
        zoomItem(QStringLiteral("%1%").arg(percent), framework::zsPercentage, percent);

    Panel5 = group(Panel4, QStringLiteral("Panel5"), QRect(299, 0, 240, 49));
    Label5 = caption(Panel5, QStringLiteral("Label5"), QStringLiteral("Pesquisa"));
    E_Pesquisa = new QLineEdit(Panel5);
    E_Pesquisa->setObjectName(QStringLiteral("E_Pesquisa"));
    E_Pesquisa->setGeometry(7, 20, 160, 22);
    E_Pesquisa->setToolTip(QStringLiteral("Texto a localizar no relatório (Ctrl+F)"));
    SB_Localizar = new controls::TSpeedButton(Panel5, QStringLiteral("SB_Localizar"));
    SB_Localizar->setGeometry(170, 19, 63, 25);
    SB_Localizar->setText(QStringLiteral("Localizar"));
    SB_Localizar->setHint(QStringLiteral("Localizar a próxima ocorrência (F3)"));
}

void TF_Preview::buildBody() {
    // Body: outline and thumbnails beside the page viewer.
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Vertical splitter with the outline above the thumbnails.
    auto *aids = new QSplitter(Qt::Vertical, Splitter1);
    aids->setObjectName(QStringLiteral("Splitter2"));
    ppViewer1 = new framework::TppViewer(Splitter1);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    // Both aids receive the viewer whose pages they follow.
    ppOutline = new framework::TppOutlineTree(ppViewer1, aids);
    ppThumbnails = new framework::TppThumbnails(ppViewer1, aids);
    // On resize only the viewer grows; the aids keep their width.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // 180 + 799 = 979, the window's initial width.
    Splitter1->setSizes({180, 799});
    aids->setSizes({300, 300});

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::NoFrame);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->setFont(controls::DesignFont(8, true));
    QPalette sp = L_Status->palette();
    sp.setColor(QPalette::WindowText, Qt::black);
    L_Status->setPalette(sp);
    L_Status->setGeometry(11, 2, 900, 13);
    // The width is set again on every resizeEvent.
    L_Status->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TF_Preview::buildContextMenu() {
    // Context menu; its shortcuts act from any control of the window.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Imprime1 = addShortcut(QStringLiteral("Imprime1"), QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P),
                           &TF_Preview::Imprime1Click);
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Irparapgina1 = addShortcut(QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                               QKeySequence(Qt::CTRL | Qt::Key_G), &TF_Preview::Irparapgina1Click);
    Zoom1 = addShortcut(QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                        &TF_Preview::Zoom1Click);
    N3 = PopupMenu1->addSeparator();
    N3->setObjectName(QStringLiteral("N3"));
    Sair1 = addShortcut(QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape),
                        &TF_Preview::Sair1Click);
    // Search keys: on the window, not in the context menu.
    Localizar1 = new QAction(QStringLiteral("Localizar"), this);
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    addAction(Localizar1);
    connect(Localizar1, &QAction::triggered, this,
            [this] { app::guarded([this] { E_Pesquisa->setFocus(Qt::ShortcutFocusReason); E_Pesquisa->selectAll(); }); });
    LocalizarProxima1 = new QAction(QStringLiteral("Localizar próxima"), this);
    LocalizarProxima1->setObjectName(QStringLiteral("LocalizarProxima1"));
    LocalizarProxima1->setShortcut(QKeySequence(Qt::Key_F3));
    addAction(LocalizarProxima1);
    connect(LocalizarProxima1, &QAction::triggered, this, [this] { app::guarded([this] { LocalizarClick(this); }); });
}

void TF_Preview::bindHandlers() {
    // Event bindings of the window as designed.
    B_Sair->OnClick = [this](QObject *s) { B_SairClick(s); };
    B_Imprime->OnClick = [this](QObject *s) { B_ImprimeClick(s); };
    SpeedButton3->OnClick = [this](QObject *s) { SpeedButton3Click(s); };
    SpeedButton4->OnClick = [this](QObject *s) { SpeedButton4Click(s); };
    SpeedButton5->OnClick = [this](QObject *s) { SpeedButton5Click(s); };
    SpeedButton6->OnClick = [this](QObject *s) { SpeedButton6Click(s); };
    SB_Localizar->OnClick = [this](QObject *s) { LocalizarClick(s); };
    // Entering the edit generates the pages, leaving it jumps to the typed page, and its keys
    // scroll the viewer.
    NumEdit1->OnEnter = [this](QObject *s) { NumEdit1Enter(s); };
    NumEdit1->OnExit = [this](QObject *s) { NumEdit1Exit(s); };
    NumEdit1->OnKeyDown = [this](QObject *s, int &key, Qt::KeyboardModifiers shift) { NumEdit1KeyDown(s, key, shift); };
    connect(AdrockComboBox1, &QComboBox::currentIndexChanged, this,
            [this] { app::guarded([this] { AdrockComboBox1Change(AdrockComboBox1); }); });
    connect(E_Pesquisa, &QLineEdit::returnPressed, this, [this] { app::guarded([this] { LocalizarClick(E_Pesquisa); }); });
    ppViewer1->OnPageChange = [this](QObject *s) { ppViewer1PageChange(s); };
    ppViewer1->OnStatusChange = [this](QObject *s) { ppViewer1StatusChange(s); };
    // New pages can add outline nodes and thumbnails, and a higher page count can widen the page
    // edit.
    ppViewer1->OnPagesAdded = [this](QObject *) {
        ppOutline->Refresh();
        ppOutline->SelectCurrent();  // page 1 is shown before its node exists
        ppThumbnails->Refresh();
        layoutGroups();
    };
    // Matches item 0 of the zoom list, which FormShow selects.
    ppViewer1->setZoomSetting(framework::zsPageWidth);
}

void TF_Preview::layoutGroups() {
    constexpr int kEditWidth = 34, kListWidth = 124, kGap = 3;
    // The groups' titles take the width of their text in the language shown.
    for (QLabel *title : {Label2, Label3, Label5}) title->adjustSize();
    // At least 1, so an empty report still measures the edit for one digit.
    const int pages = std::max(ppViewer1->PageCount(), 1);
    // The edit's width is at least 34 and otherwise fits the grouped text of the page count. If
    // that text needs 50, grow is 16: the next buttons move to 114 and 141, and the group becomes
    // 171 wide.
    const int edit = std::max(kEditWidth, NumEdit1->WidthFor(controls::GroupedText(pages, 0)));
    const int grow = edit - kEditWidth;
    NumEdit1->setGeometry(61, 19, edit, 24);
    SpeedButton5->move(98 + grow, 20);
    SpeedButton6->move(125 + grow, 20);
    Panel2->setGeometry(0, 0, 155 + grow, 49);

    // The list widens when translated captions need more than 124.
    const int list = std::max(kListWidth, AdrockComboBox1->sizeHint().width());
    AdrockComboBox1->setGeometry(7, 21, list, 22);
    // right() + 1 is the group's left plus its width, so with Panel2 at 155 wide Panel3 starts at
    // 158, as built. Its width grows by as much as the list does.
    Panel3->setGeometry(Panel2->geometry().right() + 1 + kGap, 0, 138 + list - kListWidth, 49);
    Panel5->move(Panel3->geometry().right() + 1 + kGap, 0);
    // The outer panel reaches to Panel5's right edge plus a 4 px margin.
    Panel4->resize(Panel5->geometry().right() + 1 + 4, Panel4->height());
}

// Every text of the window in the three languages; the status line and the groups' widths
// follow each change of language.
void TF_Preview::buildTranslations() {
    // Owned by the window.
    auto *t = new i18n::Translator(this, nullptr);
    siLang_F_Preview = t;
    t->setObjectName(QStringLiteral("siLang_F_Preview"));
    // Each row gives a component's name, the property, then the Portuguese, Spanish and English
    // texts.
    const auto row = [t](const char *component, const char *property, const char *pt, const char *es, const char *en) {
        t->add(QLatin1String(component), QLatin1String(property), QString::fromUtf8(pt), QString::fromUtf8(es),
               QString::fromUtf8(en));
    };
    row("", "caption", "Visualização", "Vista previa", "Preview");
    row("B_Sair", "caption", "&Sair", "&Salir", "E&xit");
    row("B_Sair", "hint", "Fechar a janela", "Cierre la ventana", "Close the window");
    row("B_Imprime", "caption", "&Imprime", "&Imprime", "&Print");
    row("B_Imprime", "hint", "Imprimir o relatório", "Imprimir el informe", "Print the report");
    row("Label2", "caption", "Paginação", "Paginación", "Pages");
    row("SpeedButton3", "hint", "Primeira página", "Primera página", "First page");
    row("SpeedButton4", "hint", "Página anterior", "Página anterior", "Previous page");
    row("SpeedButton5", "hint", "Próxima página", "Página siguiente", "Next page");
    row("SpeedButton6", "hint", "Última página", "Última página", "Last page");
    row("NumEdit1", "hint", "Ir para a página ...", "Ir a la página ...", "Go to page ...");
    row("Label3", "caption", "Zoom", "Zoom", "Zoom");
    row("AdrockComboBox1", "hint", "Zoom", "Zoom", "Zoom");
    // Newline-separated captions in the same order as the nine items added in buildToolBar; the
    // item data is left alone.
    row("AdrockComboBox1", "items",
        "Largura da Página\nPágina Inteira\nTamanho Normal\n10%\n25%\n50%\n75%\n100%\n150%",
        "Ancho de página\nPágina completa\nTamaño normal\n10%\n25%\n50%\n75%\n100%\n150%",
        "Page Width\nWhole Page\nNormal Size\n10%\n25%\n50%\n75%\n100%\n150%");
    row("Label5", "caption", "Pesquisa", "Búsqueda", "Search");
    row("E_Pesquisa", "hint", "Texto a localizar no relatório (Ctrl+F)", "Texto a buscar en el informe (Ctrl+F)",
        "Text to find in the report (Ctrl+F)");
    row("SB_Localizar", "caption", "Localizar", "Buscar", "Find");
    row("SB_Localizar", "hint", "Localizar a próxima ocorrência (F3)", "Buscar la siguiente ocurrencia (F3)",
        "Find the next occurrence (F3)");
    row("Imprime1", "caption", "Imprime", "Imprimir", "Print");
    row("Irparapgina1", "caption", "Ir para página ...", "Ir a la página ...", "Go to page ...");
    row("Zoom1", "caption", "Zoom", "Zoom", "Zoom");
    row("Sair1", "caption", "Sair", "Salir", "Exit");
    row("Localizar1", "caption", "Localizar", "Buscar", "Find");
    row("LocalizarProxima1", "caption", "Localizar próxima", "Buscar siguiente", "Find next");
    // Free strings are keyed by their Portuguese text.
    const auto string = [t](const char *pt, const char *es, const char *en) {
        t->addString(QString::fromUtf8(pt), QString::fromUtf8(es), QString::fromUtf8(en));
    };
    string("Gerando página %1...", "Generando página %1...", "Generating page %1...");
    string("Imprime", "Imprime", "Print");
    string("Imprimindo a página %1...", "Imprimiendo la página %1...", "Printing page %1...");
    string("&Cancelar", "&Cancelar", "&Cancel");
    string("Nenhuma página", "Ninguna página", "No pages");
    string("Página %1 de %2", "Página %1 de %2", "Page %1 of %2");
    string("Texto \"%1\" não encontrado", "Texto \"%1\" no encontrado", "Text \"%1\" not found");
    string("Página %1", "Página %1", "Page %1");  // the outline's page nodes
    // Message thrown by PageNumberOf.
    string("'%1' não é um valor inteiro válido", "'%1' no es un valor entero válido", "'%1' is not a valid whole number");
    // The viewer translates its own messages by passing their Portuguese text.
    ppViewer1->Texts = [t](const QString &portuguese) { return t->text(portuguese); };
    // After a language change, the status line is rebuilt in the new language and the groups are
    // re-measured.
    connect(t, &i18n::Translator::applied, this, [this] {
        ppViewer1->updateStatus();
        layoutGroups();
    });
}

TF_Preview::~TF_Preview() {
    // A second window being destroyed leaves the global pointing at the live one.
    if (F_Preview == this) F_Preview = nullptr;
}

QAction *TF_Preview::addShortcut(const QString &name, const QString &text, const QKeySequence &key,
                                 void (TF_Preview::*handler)(QObject *)) {
    auto *a = new QAction(text, this);
    a->setObjectName(name);
    a->setShortcut(key);
    // WindowShortcut together with addAction below makes the key work whichever child has focus.
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);  // active whatever control has the focus
    PopupMenu1->addAction(a);
    // The handler receives the window itself as its sender.
    connect(a, &QAction::triggered, this, [this, handler] { app::guarded([this, handler] { (this->*handler)(this); }); });
    return a;
}

bool TF_Preview::eventFilter(QObject *watched, QEvent *e) {
    // An edit would keep Ctrl+Z (undo) or Esc for itself; the window's shortcuts come first.
    if (e->type() == QEvent::ShortcutOverride) {
        const auto *k = static_cast<QKeyEvent *>(e);
        // The pressed keys are compared with each action's shortcut, including Esc, Ctrl+Z and F3.
        const QKeySequence pressed(k->keyCombination());
        for (QAction *a : {Imprime1, Irparapgina1, Zoom1, Sair1, Localizar1, LocalizarProxima1})
            if (a->shortcut() == pressed) return true;  // left unaccepted: the shortcut runs
    }
    return QDialog::eventFilter(watched, e);
}

void TF_Preview::FormCreate(QObject *) {}

void TF_Preview::Execute(rpt::Report *Report) {
    // The outline's page caption is set in the current language before the viewer gets the report.
    if (Report) Report->outlinePageCaption = siLang_F_Preview->text(QStringLiteral("Página %1"));
    ppViewer1->setReport(Report);
    setWindowState(windowState() | Qt::WindowMaximized);
    // The destructor also runs if exec throws, so the viewer never keeps a report that the caller
    // frees.
    struct Detach {
        framework::TppViewer *viewer;
        ~Detach() { viewer->setReport(nullptr); }  // the caller frees the report next
    } detach{ppViewer1};
    exec();
}

void TF_Preview::done(int result) {
    // Leave the page edit while the window still has the focus, so that the next showing
    // enters it afresh (and generates again).
    if (NumEdit1->hasFocus()) NumEdit1->clearFocus();
    QDialog::done(result);
}

void TF_Preview::showEvent(QShowEvent *e) {
    // Centres only on the first programmatic show; shows from the window system, such as a
    // restore, keep the user's position.
    if (!m_placed && !e->spontaneous()) {
        m_placed = true;
        framework::centreOnScreen(this);
    }
    QDialog::showEvent(e);
    framework::showFocusFromStart(this);
    // Only for programmatic shows. FormShow clears m_executed before the focus reaches NumEdit1,
    // so that entry generates the pages again.
    if (!e->spontaneous()) {
        app::guarded([this] { FormShow(this); });
        NumEdit1->setFocus(Qt::TabFocusReason);  // first tab stop
    }
}

void TF_Preview::FormShow(QObject *) {
    // Lets the next entry into the page edit generate again.
    m_executed = false;
    // The list shows the first item without running its handler; the viewer goes back to the
    // page width too, so that list and page agree after a zoom chosen in an earlier showing.
    const QSignalBlocker block(AdrockComboBox1);
    AdrockComboBox1->setCurrentIndex(0);
    ppViewer1->setZoomSetting(framework::zsPageWidth);
}

void TF_Preview::resizeEvent(QResizeEvent *e) {
    QDialog::resizeEvent(e);
    const int w = width(), h = height();
    ToolBar1->setGeometry(0, 0, w, kToolBarHeight);
    m_toolBarLine->setGeometry(0, kToolBarHeight - 2, w, 2);
    // The body gets the height minus the tool bar, a 1 px gap and the status line: at 692 high
    // that is 692 − 55 − 1 − 15 = 621.
    Splitter1->setGeometry(0, kToolBarHeight + 1, w, h - kToolBarHeight - 1 - kStatusHeight);
    Panel1->setGeometry(0, h - kStatusHeight, w, kStatusHeight);
    // Width clamped at 0 for a very narrow window.
    L_Status->resize(std::max(0, w - 22), 13);
}

void TF_Preview::contextMenuEvent(QContextMenuEvent *e) { PopupMenu1->popup(e->globalPos()); }

// ---- handlers ----

void TF_Preview::NumEdit1Enter(QObject *) {
    // Generates only once per showing; later entries just move the focus.
    if (m_executed) return;
    ppViewer1->PrintToDevices();
    m_executed = true;
}

int TF_Preview::PageNumberOf(double value, const std::function<QString(const QString &)> &texts) {
    // Through the text, as a whole number: a decimal or an out-of-range number is an error
    // here, never a wrapped or undefined integer.
    QLocale locale = app::numberLocale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString text = locale.toString(value, 'g', 15);
    bool ok = false;
    const int page = text.toInt(&ok);
    if (!ok) {
        const QString message = QStringLiteral("'%1' não é um valor inteiro válido");
        // Without a translator the Portuguese message is used as it is.
        throw base::Error((texts ? texts(message) : message).arg(text));
    }
    return page;
}

// An invalid value throws from PageNumberOf before any page change.
void TF_Preview::NumEdit1Exit(QObject *) { ppViewer1->GotoPage(PageNumberOf(NumEdit1->Value(), ppViewer1->Texts)); }

void TF_Preview::NumEdit1KeyDown(QObject *, int &Key, Qt::KeyboardModifiers Shift) {
    QScrollBar *v = ppViewer1->verticalScrollBar();
    QScrollBar *hz = ppViewer1->horizontalScrollBar();
    const auto bottom = [v] { return v->maximum(); };  // range minus the client height
    // True when Ctrl is held without Shift, Alt or Meta.
    const bool onlyCtrl =
        (Shift & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier)) == Qt::ControlModifier;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter goes to the typed page without leaving the edit.
        NumEdit1Exit(NumEdit1);
        break;
    case Qt::Key_PageUp:
        // At the top, PageUp moves to the previous page and shows its bottom; elsewhere it scrolls
        // ten steps, so a step of 20 scrolls 200.
        if (v->value() == 0) {
            ppViewer1->PriorPage();
            v->setValue(bottom());
        } else {
            v->setValue(v->value() - 10 * v->singleStep());
        }
        break;
    case Qt::Key_PageDown:
        // At the bottom, PageDown moves to the next page and shows its top.
        if (v->value() == bottom()) {
            ppViewer1->NextPage();
            v->setValue(0);
        } else {
            v->setValue(v->value() + 10 * v->singleStep());
        }
        break;
    case Qt::Key_End:
        // Ctrl+End goes to the last page; End alone scrolls to the bottom.
        if (onlyCtrl) ppViewer1->LastPage();
        else v->setValue(bottom());
        break;
    case Qt::Key_Home:
        if (onlyCtrl) ppViewer1->FirstPage();
        else v->setValue(0);
        break;
    // Arrow keys scroll by one step.
    case Qt::Key_Left: hz->setValue(hz->value() - hz->singleStep()); break;
    case Qt::Key_Up: v->setValue(v->value() - v->singleStep()); break;
    case Qt::Key_Right: hz->setValue(hz->value() + hz->singleStep()); break;
    case Qt::Key_Down: v->setValue(v->value() + v->singleStep()); break;
    default: break;
    }
}

void TF_Preview::ppViewer1PageChange(QObject *) {
    // Keeps the edit, outline and thumbnails on the page the viewer shows.
    NumEdit1->setValue(ppViewer1->AbsolutePageNo());
    ppOutline->SelectCurrent();
    ppThumbnails->SelectCurrent();
}

void TF_Preview::ppViewer1StatusChange(QObject *) { L_Status->setText(ppViewer1->Status()); }

void TF_Preview::SpeedButton3Click(QObject *) { ppViewer1->FirstPage(); }

void TF_Preview::SpeedButton4Click(QObject *) { ppViewer1->PriorPage(); }

void TF_Preview::SpeedButton5Click(QObject *) { ppViewer1->NextPage(); }

void TF_Preview::SpeedButton6Click(QObject *) { ppViewer1->LastPage(); }

void TF_Preview::AdrockComboBox1Change(QObject *) {
    const QVariant setting = AdrockComboBox1->currentData(kZoomSettingRole);
    // An item without zoom data changes nothing, but the focus still moves.
    if (setting.isValid()) {
        const auto zoom = framework::TppZoomSetting(setting.toInt());
        if (zoom == framework::zsPercentage)
            ppViewer1->setZoomPercentage(AdrockComboBox1->currentData(kZoomPercentRole).toInt());
        else
            ppViewer1->setZoomSetting(zoom);
    }
    NumEdit1->setFocus(Qt::OtherFocusReason);  // the navigation keys work at once
}

void TF_Preview::B_ImprimeClick(QObject *) {
    // QPointer, so a widget deleted during printing leads back to NumEdit1 instead.
    QPointer<QWidget> field = focusWidget();
    struct Back {
        TF_Preview *form;
        QPointer<QWidget> field;
        // Runs after Print returns or throws.
        ~Back() { framework::returnFocus(form, field ? field.data() : form->NumEdit1); }
    } back{this, field};
    ppViewer1->Print();
}

void TF_Preview::B_SairClick(QObject *) { close(); }

// The menu actions go through the buttons, so both take the same path.
void TF_Preview::Imprime1Click(QObject *) { B_Imprime->Click(); }

void TF_Preview::Irparapgina1Click(QObject *) { NumEdit1->setFocus(Qt::ShortcutFocusReason); }

void TF_Preview::Zoom1Click(QObject *) { AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); }

void TF_Preview::Sair1Click(QObject *) { B_Sair->Click(); }

// Searches for the next occurrence of the search box's text.
void TF_Preview::LocalizarClick(QObject *) { ppViewer1->FindNext(E_Pesquisa->text()); }
