/*
 * Builds the pick-list dialogs: TF_PesquisaLista makes the tool bar, a read-only grid over Query
 * with a row cap and a note shown when rows are cut off, the context menus and a translator.
 * TF_PesquisaColuna adds the one-column search panel. openList wraps the caller's statement, opens
 * it, fills the column and operator lists and shows the dialog modally. It reads the chosen column
 * of the current row before the query is closed. search and the title-click sort rewrite the
 * statement's lines and reopen it. openQuery binds the last search value again each time, so a
 * sort keeps the filter. The variant must build its panel before calling finishForm, because
 * finishForm filters only the children that exist at that moment.
 */
#include "search/C_PesquisaLista.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "app/Guard.h"
#include "app/ModuleSettings.h"
#include "datamodule/DataBaseName.h"
#include "db/Dialect.h"
#include "db/Query.h"
#include "framework/QueryTableModel.h"
#include "framework/WindowPlacement.h"
#include "i18n/LangDispatcher.h"
#include "i18n/Translator.h"

namespace {

// Enter on the main block and on the keypad are one key here.
QKeyCombination normalisedKey(const QKeyEvent *e)
{
    int key = e->key();
    if (key == Qt::Key_Enter) key = Qt::Key_Return;
    // Keypad Enter carries KeypadModifier, so without this step it would match no action whose
    // shortcut is plain Return, such as OK1 or Localizar1.
    Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    return QKeyCombination(mods, Qt::Key(key));
}

// Tested on the raw event, so both key codes are accepted here without normalising.
bool isEnter(const QKeyEvent *e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

// The search button's picture: a magnifying glass.
QIcon magnifier()
{
    // A 16x16 transparent pixmap: a lens circle from 2 to 10 and a handle from (10,10) to (14,14).
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 2));
    p.setBrush(QColor(200, 225, 255));
    p.drawEllipse(QRectF(2, 2, 8, 8));
    p.setPen(QPen(QColor(96, 64, 0), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14, 14));
    return QIcon(pm);
}

}  // namespace

// The Portuguese text is both what is shown by default and the key that addString registers, so
// siLang->text finds it by this exact string; %1 receives the row limit.
const QString TF_PesquisaLista::kTruncatedText =
    QStringLiteral("Só as primeiras %1 linhas são mostradas: use a pesquisa para achar as demais.");

// Qt's override cursors stack, so nested WaitCursors each take back only their own level.
WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

// ---- the frame ----

TF_PesquisaLista::TF_PesquisaLista(QWidget *owner, const QString &name, QSize clientSize,
                                   const QString &searchCaption)
    : QDialog(owner)
{
    setObjectName(name);
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(clientSize);

    // Order matters: the tool bar goes into m_root first and the grid second, so a variant's
    // Panel1 inserted at index 1 sits between them. createMenus needs DBGrid1 for its context
    // menu.
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    createToolBar();
    createGrid();
    createMenus(searchCaption);
    createTranslator(name);
}

// Tool bar panel: white spacer, buttons, bottom rule.
void TF_PesquisaLista::createToolBar()
{
    Panel_ToolBar = new QFrame(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    // Room for the 5-pixel top spacer, the 26-pixel buttons and the 2-pixel bevel, with the
    // stretch taking the rest.
    Panel_ToolBar->setFixedHeight(37);
    Panel_ToolBar->setAutoFillBackground(true);
    {
        QPalette p = Panel_ToolBar->palette();
        p.setColor(QPalette::Window, Qt::white);
        Panel_ToolBar->setPalette(p);
    }
    auto *tbLayout = new QVBoxLayout(Panel_ToolBar);
    tbLayout->setContentsMargins(0, 0, 0, 0);
    tbLayout->setSpacing(0);
    Panel_TopToolBar = new QFrame(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setFixedHeight(5);
    tbLayout->addWidget(Panel_TopToolBar);
    ToolBar2 = new QToolBar(Panel_ToolBar);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setMovable(false);
    ToolBar2->setFloatable(false);
    ToolBar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar2->setContentsMargins(0, 0, 0, 0);
    B_OK = makeButton(ToolBar2, "B_OK", QStringLiteral("&OK"));
    B_Cancela = makeButton(ToolBar2, "B_Cancela", QStringLiteral("&Cancela"));
    ToolBar2->addWidget(B_OK);
    ToolBar2->addWidget(B_Cancela);
    tbLayout->addWidget(ToolBar2);
    tbLayout->addStretch(1);
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    Bevel_Panel->setFixedHeight(2);
    tbLayout->addWidget(Bevel_Panel);
    m_root->addWidget(Panel_ToolBar);
}

// Read-only grid over the query; the variant puts its search panel above it.
void TF_PesquisaLista::createGrid()
{
    Query = new db::Query(this);
    Query->setObjectName(QStringLiteral("Query"));
    Query->setDatabaseName(DataBaseName());
    // The caller's statement, and the search and sort built on it, may only read.
    Query->setReadOnly(true);
    DataSource1 = new framework::QueryTableModel(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setQuery(Query);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(DataSource1);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setShowGrid(true);
    DBGrid1->setSortingEnabled(false);
    DBGrid1->setTabKeyNavigation(false);
    DBGrid1->horizontalHeader()->setVisible(true);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    DBGrid1->horizontalHeader()->setMouseTracking(true);
    DBGrid1->verticalHeader()->setVisible(true);
    DBGrid1->verticalHeader()->setDefaultSectionSize(18);
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_root->addWidget(DBGrid1, 1);
    createTruncatedNote();
}

// A caller's statement may have no end: the list holds so many rows and says so.
void TF_PesquisaLista::createTruncatedNote()
{
    // Set before any reset, so the modelReset handler below sees the limit when it sets the note.
    DataSource1->setRowLimit(kRowLimit);
    m_truncatedNote = new QLabel(this);
    m_truncatedNote->setObjectName(QStringLiteral("lbl_LinhasLimitadas"));
    m_truncatedNote->setContentsMargins(6, 2, 6, 2);
    m_truncatedNote->setVisible(false);
    m_root->addWidget(m_truncatedNote);
    // Runs on each model reset. The note shows only while the current result is cut, but
    // m_truncatedInCall stays true once set. For example, a first open cut at 100000 rows followed
    // by a search that finds 3 rows hides the note, yet Truncated() still reports true until
    // openList clears the flag.
    connect(DataSource1, &QAbstractItemModel::modelReset, this, [this] {
        const bool cut = DataSource1->truncated();
        if (cut)
            m_truncatedNote->setText(siLang->text(kTruncatedText).arg(app::numberLocale().toString(DataSource1->rowLimit())));
        m_truncatedNote->setVisible(cut);
        m_truncatedInCall = m_truncatedInCall || cut;
    });
}

void TF_PesquisaLista::createMenus(const QString &searchCaption)
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The F3, Return and Escape shortcuts on these actions fire only through routeShortcut, since
    // finishForm narrows their context to the widget.
    Pesquisar1 = PopupMenu1->addAction(searchCaption);
    Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparator();
    OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
    OK1->setObjectName(QStringLiteral("OK1"));
    OK1->setShortcut(QKeySequence(Qt::Key_Return));
    Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    // Left empty here; TF_PesquisaColuna adds Localizar1 to it.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    setPopupMenu(DBGrid1, PopupMenu1);
}

void TF_PesquisaLista::createTranslator(const QString &name)
{
    // Bound to the dispatcher in charge at construction; followLanguage rebinds it before each
    // showing.
    siLang = new i18n::Translator(this, i18n::mainDispatcher());
    // Every variant's caption and tool bar.
    addText(QString(), QStringLiteral("caption"), QStringLiteral("Pesquisa "), QStringLiteral("Búsqueda "),
            QStringLiteral("Search "));
    addText(QStringLiteral("B_OK"), QStringLiteral("caption"), QStringLiteral("&OK"), QStringLiteral("&OK"),
            QStringLiteral("&OK"));
    addText(QStringLiteral("B_Cancela"), QStringLiteral("caption"), QStringLiteral("&Cancela"),
            QStringLiteral("&Cancelar"), QStringLiteral("&Cancel"));
    addString(kTruncatedText, QStringLiteral("Solo se muestran las primeras %1 filas: use la búsqueda para encontrar las demás."),
              QStringLiteral("Only the first %1 rows are shown: use the search to find the others."));
    siLang->setObjectName(QStringLiteral("siLang_") + name);
}

TF_PesquisaLista::~TF_PesquisaLista()
{
    // Closed before the children, the query included, are destroyed with the dialog.
    if (Query) Query->Close();
}

void TF_PesquisaLista::FormCreate(QObject *) {}

// Reports the flag for the whole last call, not whether the grid is cut right now.
bool TF_PesquisaLista::Truncated() const { return m_truncatedInCall; }

QToolButton *TF_PesquisaLista::makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setAutoRaise(true);
    // Clicking a button leaves the keyboard focus where it was, so the key routing still starts
    // from the grid or the search box.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedHeight(26);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

void TF_PesquisaLista::setPopupMenu(QWidget *w, QMenu *menu)
{
    // One menu per widget: a second call for the same widget replaces the first menu.
    m_popupMenus.insert(w, menu);
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint &pos) {
        // A scroll area reports the request position relative to its viewport, so the grid maps it
        // from there.
        QWidget *origin = w == DBGrid1 ? DBGrid1->viewport() : w;
        // The menu is looked up when the request arrives, so a later setPopupMenu for the same
        // widget takes effect.
        if (QMenu *m = m_popupMenus.value(w)) m->exec(origin->mapToGlobal(pos));
    });
}

void TF_PesquisaLista::addText(const QString &component, const QString &property, const QString &pt,
                               const QString &es, const QString &en)
{
    // Each row is kept so that followLanguage can replay it into a new translator.
    m_texts.push_back({component, property, pt, es, en});
    siLang->add(component, property, pt, es, en);
}

void TF_PesquisaLista::addString(const QString &pt, const QString &es, const QString &en)
{
    // A message is stored with its Portuguese text as the component and an empty property;
    // followLanguage uses that empty property to tell messages apart.
    m_texts.push_back({pt, QString(), pt, es, en});
    siLang->addString(pt, es, en);
}

void TF_PesquisaLista::followLanguage()
{
    i18n::LangDispatcher *current = i18n::mainDispatcher();
    // Nothing to do when already bound to the current dispatcher. Otherwise the translator is
    // replaced under the same name, with all rows replayed in their original order.
    if (siLang->dispatcher() == current) return;
    const QString name = siLang->objectName();
    delete siLang;
    siLang = new i18n::Translator(this, current);
    siLang->setObjectName(name);
    for (const auto &t : m_texts) {
        // Slots 2 to 4 hold the Portuguese, Spanish and English texts.
        if (t[1].isEmpty()) siLang->addString(t[2], t[3], t[4]);
        else siLang->add(t[0], t[1], t[2], t[3], t[4]);
    }
}

void TF_PesquisaLista::finishForm()
{
    // The dialog routes these keys itself (see routeShortcut); the actions only show them.
    for (QMenu *menu : {PopupMenu1, PopupMenu2})
        for (QAction *a : menu->actions()) a->setShortcutContext(Qt::WidgetShortcut);

    // Wraps each handler so that an exception thrown inside it goes through app::guarded and not
    // out of the signal.
    auto handler = [](auto fn) {
        return [fn]() { app::guarded([&] { fn(); }); };
    };
    connect(B_OK, &QToolButton::clicked, this, handler([this] { B_OKClick(B_OK); }));
    connect(B_Cancela, &QToolButton::clicked, this, handler([this] { B_CancelaClick(B_Cancela); }));
    connect(Pesquisar1, &QAction::triggered, this, handler([this] { Pesquisar1Click(Pesquisar1); }));
    connect(OK1, &QAction::triggered, this, handler([this] { OK1Click(OK1); }));
    connect(Cancela1, &QAction::triggered, this, handler([this] { Cancela1Click(Cancela1); }));
    // The header reports the logical column index, which DBGrid1TitleClick checks against the
    // query's field count.
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { app::guarded([&] { DBGrid1TitleClick(column); }); });

    // Keys are routed before the focused control sees them; double clicks in the grid.
    installEventFilter(this);
    // Only widgets that exist at this point get the filter, so every control must be built before
    // finishForm runs.
    for (QWidget *w : findChildren<QWidget *>()) w->installEventFilter(this);
}

// Menu shortcuts: the context menu of the focused control first, then those of its parents up
// to the form. The first menu that holds the key takes it, even when that item is disabled.
bool TF_PesquisaLista::routeShortcut(QWidget *target, QKeyEvent *key)
{
    // Normalised, so keypad Enter matches a Return shortcut.
    const QKeySequence pressed(normalisedKey(key));
    // Example: Enter in Word_Search finds PopupMenu2 (on Word_Search itself or on Panel1) and
    // triggers Localizar1. Enter in the grid finds PopupMenu1 and triggers OK1. Enter in a combo
    // box with no menu climbs up to the form's own PopupMenu1 and accepts.
    for (QWidget *w = target; w; w = w->parentWidget()) {
        if (QMenu *menu = m_popupMenus.value(w)) {
            for (QAction *a : menu->actions()) {
                if (!a->isSeparator() && a->shortcut() == pressed) {
                    // A disabled item still takes the key, so F3 does nothing when Pesquisar1 is
                    // disabled in pgSingle mode.
                    if (a->isEnabled()) a->trigger();
                    return true;
                }
            }
        }
        // The walk stops at the dialog and never reaches the owner's widgets.
        if (w == this) break;
    }
    return false;
}

bool TF_PesquisaLista::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w) return QDialog::eventFilter(watched, event);
    // Only keys inside this dialog's window are routed; an open popup menu is a window of its own.
    if (event->type() == QEvent::KeyPress && w->window() == this) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (routeShortcut(w, key)) return true;
        if (isEnter(key)) {
            // Handlers receive the key as code 13. When the base KeyDown returns false, the key
            // goes on to the control.
            int code = 13;
            bool handled = false;
            app::guarded([&] { handled = KeyDown(w, code, key->modifiers()); });
            if (handled) return true;
        }
        // Esc that no menu holds does nothing: the dialog has no cancel key of its own.
        if (key->key() == Qt::Key_Escape) return true;
    } else if (event->type() == QEvent::MouseButtonDblClick && w == DBGrid1->viewport()) {
        app::guarded([&] { DBGrid1DblClick(DBGrid1); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_PesquisaLista::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    framework::fitColumns(DBGrid1);  // now the grid has its real width
    // FormShow runs after the columns are fitted, and any exception it throws is caught by the
    // guard.
    app::guarded([&] { FormShow(this); });
}

void TF_PesquisaLista::openQuery()
{
    // On failure the query is closed and the model emptied before the error is rethrown, so the
    // grid never shows a stale result. QueryOpened runs only after success.
    try {
        Query->Open();
        DataSource1->refresh();
    } catch (...) {
        closeQuery();
        throw;
    }
    QueryOpened();
    framework::fitColumns(DBGrid1);
    // The cursor goes to the first visible column of row 0. For example, with column 0 hidden it
    // lands on column 1.
    if (DataSource1->rowCount() > 0) {
        int column = 0;
        while (column < DataSource1->columnCount() && DBGrid1->isColumnHidden(column)) ++column;
        DBGrid1->setCurrentIndex(DataSource1->index(0, column));
    }
}

void TF_PesquisaLista::closeQuery()
{
    Query->Close();
    // The refresh makes the model drop the closed query's rows.
    DataSource1->refresh();
}

QVariant TF_PesquisaLista::currentValue(int resultField)
{
    // After a failed search the query is closed: there is no row to return.
    if (!Query->Active()) return QVariant();
    // Checked before IsEmpty, so a bad index throws even on an empty result. The message shows the
    // 0-based index, so a ResultField of 0 reports -1.
    if (resultField < 1 || resultField > Query->FieldCount())
        throw std::out_of_range(
            QStringLiteral("List index out of bounds (%1)").arg(resultField - 1).toStdString());
    if (Query->IsEmpty()) return QVariant();
    const QModelIndex current = DBGrid1->currentIndex();
    // The query moves to the grid's current row, or to row 0 when there is no current index,
    // before the field is read.
    Query->MoveTo(current.isValid() ? current.row() : 0);
    return Query->Fields(resultField - 1).AsVariant();
}

// Every way of accepting (the button, OK1, a double click) ends here; every way of cancelling ends
// in B_CancelaClick.
void TF_PesquisaLista::B_OKClick(QObject *) { done(QDialog::Accepted); }

void TF_PesquisaLista::B_CancelaClick(QObject *) { done(QDialog::Rejected); }

void TF_PesquisaLista::OK1Click(QObject *Sender) { B_OKClick(Sender); }

void TF_PesquisaLista::Cancela1Click(QObject *Sender) { B_CancelaClick(Sender); }

void TF_PesquisaLista::DBGrid1DblClick(QObject *Sender) { B_OKClick(Sender); }

// ---- the column search of variants 5 and 2 ----

TF_PesquisaColuna::TF_PesquisaColuna(QWidget *owner, const Desenho &d)
    : TF_PesquisaLista(owner, d.name, d.clientSize, d.searchCaption)
{
    // The button's place in a tool bar is kept as an action, because a widget inside a QToolBar is
    // shown and hidden through its action.
    if (d.searchInToolBar) {
        m_searchButton = makeButton(ToolBar2, d.searchButton, d.searchCaption);
        ToolBar2->addSeparator();
        m_searchButtonAction = ToolBar2->addWidget(m_searchButton);
    }
    createSearchPanel(d);

    // Localizar1 has the same Return shortcut as OK1. routeShortcut picks whichever menu is
    // nearest the focused control.
    Localizar1 = PopupMenu2->addAction(d.localizarCaption);
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence(Qt::Key_Return));
    // Controls without a menu of their own fall back to the form's PopupMenu1, so Enter in them
    // accepts.
    setPopupMenu(this, PopupMenu1);
    // With panelMenu, every control in Panel1 shares PopupMenu2; otherwise only Word_Search has
    // it.
    setPopupMenu(d.panelMenu ? static_cast<QWidget *>(Panel1) : Word_Search, PopupMenu2);

    // Called after createSearchPanel so the panel's controls receive the event filter.
    // m_searchButton exists in both layouts by this point.
    finishForm();
    connect(m_searchButton, &QToolButton::clicked, this,
            [this] { app::guarded([&] { searchClick(m_searchButton); }); });
    connect(Localizar1, &QAction::triggered, this, [this] { app::guarded([&] { Localizar1Click(Localizar1); }); });
    addSearchPanelTexts(d.operators);
}

// Search panel (children created in tab order): lists and text in the first row, case
// options under them.
void TF_PesquisaColuna::createSearchPanel(const Desenho &d)
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(d.panelHeight);
    const int textWidth = d.clientSize.width() - 268;
    // Example at width 640: textWidth is 372, so with the button in the panel listWidth is 150 +
    // (372-272)/3 = 183. Word_Search then starts at 293 and is 640-183-118 = 339 wide, ending 8
    // pixels from the edge.
    const int listWidth = d.searchInToolBar ? 150 : 150 + (textWidth - 272) / 3;
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setGeometry(8, 5, listWidth, 21);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(false);
    ComboBox2->setGeometry(listWidth + 14, 5, 90, 21);
    // The item data keeps the Portuguese operator, so translating the shown texts does not change
    // what search passes to Predicado.
    for (const QString &op : d.operators) ComboBox2->addItem(op, op);  // the data is the operator
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setGeometry(listWidth + 110, 5, d.clientSize.width() - listWidth - 118, 21);
    // Options sit at 31 in a panel at least 54 pixels high, otherwise at 29.
    const int optionsTop = d.panelHeight >= 54 ? 31 : 29;
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setGeometry(8, optionsTop, 100, 17);
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioMinuscula->setGeometry(112, optionsTop, 100, 17);
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    RadioIdentico->setGeometry(216, optionsTop, 100, 17);
    if (!d.searchInToolBar) {
        m_searchButton = makeButton(Panel1, d.searchButton, d.searchCaption);
        m_searchButton->setIcon(magnifier());
        m_searchButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_searchButton->setFixedHeight(22);
        // Raised 3 pixels so the 22-pixel button lines up with the 17-pixel radio buttons.
        m_searchButton->setGeometry(324, optionsTop - 3, 96, 22);
    }
    // Index 1 places the panel after Panel_ToolBar and before the grid.
    rootLayout()->insertWidget(1, Panel1);
}

void TF_PesquisaColuna::addSearchPanelTexts(const QStringList &operators)
{
    // The operators show in the language; the search reads each item's data, its Portuguese name.
    static const QHash<QString, std::pair<QString, QString>> kOperadores{
        {QStringLiteral("Iniciado"), {QStringLiteral("Comienza"), QStringLiteral("Starts with")}},
        {QStringLiteral("Finalizado"), {QStringLiteral("Termina"), QStringLiteral("Ends with")}},
        {QStringLiteral("Contendo"), {QStringLiteral("Contiene"), QStringLiteral("Contains")}},
    };
    // An operator that is not in the table keeps its Portuguese name in Spanish and English.
    QStringList es, en;
    for (const QString &op : operators) {
        const auto it = kOperadores.constFind(op);
        es << (it == kOperadores.cend() ? op : it->first);
        en << (it == kOperadores.cend() ? op : it->second);
    }
    // The whole item list is stored as one newline-joined text per language, in the order of the
    // operators.
    addText(QStringLiteral("ComboBox2"), QStringLiteral("items"), operators.join(QLatin1Char('\n')),
            es.join(QLatin1Char('\n')), en.join(QLatin1Char('\n')));
    addText(QStringLiteral("RadioMaiuscula"), QStringLiteral("caption"), QStringLiteral("&Maiúsculas"),
                QStringLiteral("&Mayúsculas"), QStringLiteral("&Upper case"));
    addText(QStringLiteral("RadioMinuscula"), QStringLiteral("caption"), QStringLiteral("Mi&núsculas"),
                QStringLiteral("Mi&núsculas"), QStringLiteral("Lo&wer case"));
    addText(QStringLiteral("RadioIdentico"), QStringLiteral("caption"), QStringLiteral("&Idêntico"),
                QStringLiteral("&Idéntico"), QStringLiteral("&Exact"));
    addText(QStringLiteral("OK1"), QStringLiteral("caption"), QStringLiteral("OK"), QStringLiteral("OK"),
                QStringLiteral("OK"));
    addText(QStringLiteral("Cancela1"), QStringLiteral("caption"), QStringLiteral("Cancela"),
                QStringLiteral("Cancelar"), QStringLiteral("Cancel"));
}

TF_PesquisaColuna::TPredicado TF_PesquisaColuna::Predicado(const QString &operador, const QString &valor) const
{
    // The comparison refers to the parameter named by searchParamName; openQuery binds that
    // parameter.
    return search::comparison(operador, valor, searchParamName());
}

QVariant TF_PesquisaColuna::openList(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                     pgStyle Style, const QString &OrderField, bool offerRowid)
{
    // Closes the query on every exit. The return expression calls currentValue before this
    // destructor runs, so the accepted row is read while the query is still open.
    struct CloseAtEnd {
        TF_PesquisaColuna *form;
        ~CloseAtEnd() { form->closeQuery(); }
    } closeAtEnd{this};

    followLanguage();
    closeQuery();
    // Cleared only after the previous query is closed, so Truncated covers this call alone.
    m_truncatedInCall = false;
    Query->SQL().Assign(search::listStatement(SQL, db::dialectOf(*Query), OrderField));
    openQuery();

    const bool words = Style == pgWordSearch;
    // In pgSingle mode the button and panel are hidden and Pesquisar1 is disabled, so F3 is
    // swallowed and does nothing.
    if (m_searchButtonAction) m_searchButtonAction->setVisible(words);
    else m_searchButton->setVisible(words);
    Panel1->setVisible(words);
    Pesquisar1->setEnabled(words);
    // Any style other than pgWordSearch counts as pgSingle.
    m_mode = Style == pgWordSearch ? pgWordSearch : pgSingle;
    if (words) {
        ComboBox1->clear();
        int rowidPos = -1;
        // Every field is listed first, so DefaultField counts all result columns. Example: fields
        // ROWID, CODIGO, NOME with DefaultField 3 select NOME; removing ROWID then moves NOME to
        // index 1 and it stays current.
        for (int i = 0; i < Query->FieldCount(); ++i) {
            const QString name = Query->Fields(i).FieldName();
            ComboBox1->addItem(name);
            // The name is matched without regard to case; if several columns match, the last one
            // is removed.
            if (name.toUpper() == QLatin1String("ROWID")) rowidPos = i;
        }
        const int chosen = DefaultField - 1;
        // A DefaultField of 0 or past the last column leaves no column selected; the same holds
        // for DefaultOperator below.
        ComboBox1->setCurrentIndex(chosen >= 0 && chosen < ComboBox1->count() ? chosen : -1);
        if (rowidPos >= 0 && !offerRowid) {
            const bool rowidChosen = ComboBox1->currentIndex() == rowidPos;
            ComboBox1->removeItem(rowidPos);
            // The list keeps the chosen column; a chosen ROWID leaves nothing selected.
            if (rowidChosen) ComboBox1->setCurrentIndex(-1);
        }
        const int op = DefaultOperator - 1;
        ComboBox2->setCurrentIndex(op >= 0 && op < ComboBox2->count() ? op : -1);
    }

    placeOnScreen();
    framework::showFocusFromStart(this);
    // Cancelling returns Null without reading any row.
    if (exec() != QDialog::Accepted) return QVariant();
    return currentValue(ResultField);
}

void TF_PesquisaColuna::openQuery()
{
    // The condition line of the last search stays through sorts: bind its value every time.
    if (db::Param *p = Query->FindParam(searchParamName())) p->setAsString(m_searchValue);
    TF_PesquisaLista::openQuery();
}

int TF_PesquisaColuna::search()
{
    WaitCursor wait;
    // The column comes from the combo's shown text, quoted; it is empty when no column is
    // selected.
    const QString column = search::quotedName(ComboBox1->currentText());
    QString value, expression;
    // The Maiúsculas and Minúsculas options put both sides in one case, through search::asciiUpper
    // or asciiLower on the value and SQL upper() or lower() on the column. Idêntico compares both
    // sides as they are.
    if (RadioMaiuscula->isChecked()) {
        value = search::asciiUpper(Word_Search->text());
        expression = QStringLiteral("upper(") + column + QLatin1Char(')');
    } else if (RadioMinuscula->isChecked()) {
        value = search::asciiLower(Word_Search->text());
        expression = QStringLiteral("lower(") + column + QLatin1Char(')');
    } else {
        value = Word_Search->text();
        expression = column;
    }
    const TPredicado predicado = Predicado(ComboBox2->currentData().toString(), value);
    // The new WHERE line is written into the current statement's lines, so a sort applied earlier
    // is part of what gets rewritten.
    Query->SQL().Assign(search::withCondition(
        Query->SQL().lines(), QStringLiteral("WHERE ") + expression + QLatin1Char(' ') + predicado.Comparacao));
    // Stored before openQuery, which is the step that binds it.
    m_searchValue = predicado.Valor;
    openQuery();

    // Tell none, one and several rows apart without reading further than two.
    int rows = 0;
    Query->First();
    // Stops at two: 0 means no match, 1 a single row, and 2 means two or more. The cursor is then
    // returned to the first row.
    while (!Query->Eof() && rows < 2) {
        ++rows;
        Query->Next();
    }
    Query->First();
    return rows;
}

void TF_PesquisaColuna::Pesquisar1Click(QObject *Sender) { searchClick(Sender); }

void TF_PesquisaColuna::Localizar1Click(QObject *Sender)
{
    searchClick(Sender);
    // Focus moves to the grid after the search, so the next Enter reaches PopupMenu1's OK1 and
    // accepts.
    DBGrid1->setFocus();
}

void TF_PesquisaColuna::DBGrid1TitleClick(int column)
{
    // Ignored while the query is closed, as it is after a failed search, and for a column outside
    // the result.
    if (!Query->Active() || column < 0 || column >= Query->FieldCount()) return;
    WaitCursor wait;
    // Only the order is rewritten; the condition line stays, and openQuery binds m_searchValue to
    // it again.
    Query->SQL().Assign(search::withOrder(Query->SQL().lines(), DataSource1->fieldName(column)));
    openQuery();
}

void TF_PesquisaColuna::Word_SearchKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers)
{
    // Only code 13 (Enter) searches; any other key does nothing here.
    if (Key == 13) searchClick(Sender);
}

bool TF_PesquisaColuna::KeyDown(QWidget *w, int &Key, Qt::KeyboardModifiers Shift)
{
    // Enter in any control other than Word_Search is left to the control.
    if (w != Word_Search) return false;
    Word_SearchKeyDown(Word_Search, Key, Shift);
    return true;
}
