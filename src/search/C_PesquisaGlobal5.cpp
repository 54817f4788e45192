#include "search/C_PesquisaGlobal5.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "app/Guard.h"
#include "app/ModuleApplication.h"
#include "db/Backend.h"
#include "db/Database.h"
#include "db/Query.h"
#include "framework/QueryTableModel.h"
#include "framework/WindowPlacement.h"

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

void CreateF_PesquisaGlobal5()
{
    app::ModuleApplication::instance()->CreateForm(F_PesquisaGlobal5);
}

void FreeF_PesquisaGlobal5()
{
    TF_PesquisaGlobal5 *form = F_PesquisaGlobal5;
    F_PesquisaGlobal5 = nullptr;
    delete form;
}

namespace {

// Hourglass for the duration of a scope; the default cursor comes back on every way out.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// A caller's column name pasted as an identifier.
QString quoted(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Only a to z / A to Z change case; accented letters keep the case typed.
QString asciiUpper(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
    return r;
}

QString asciiLower(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return r;
}

// Trims blanks and control characters at both ends.
QString trimmedControls(const QString &s)
{
    int b = 0, e = int(s.size());
    while (b < e && s[b].unicode() <= 0x20) ++b;
    while (e > b && s[e - 1].unicode() <= 0x20) --e;
    return s.mid(b, e - b);
}

// The line that closes the wrapped statement. PostgreSQL (before 16) wants an alias on a
// sub-query in FROM; SQLite takes none.
QString subqueryEnd(db::Driver driver)
{
    switch (driver) {
    case db::Driver::PostgreSQL: return QStringLiteral(") pesq");
    case db::Driver::SQLite:
    case db::Driver::None: break;
    }
    return QStringLiteral(")");
}

// Enter on the main block and on the keypad are one key here.
QKeyCombination normalisedKey(const QKeyEvent *e)
{
    int key = e->key();
    if (key == Qt::Key_Enter) key = Qt::Key_Return;
    Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    return QKeyCombination(mods, Qt::Key(key));
}

}  // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *owner) : QDialog(owner)
{
    buildForm();
    bindEvents();
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5()
{
    if (Query) Query->Close();
}

void TF_PesquisaGlobal5::FormCreate(QObject *) {}

void TF_PesquisaGlobal5::buildForm()
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(540, 438);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Tool bar panel: white spacer, buttons, bottom rule.
    Panel_ToolBar = new QFrame(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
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
    auto makeButton = [this](const char *name, const QString &caption) {
        auto *b = new QToolButton(ToolBar2);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedHeight(26);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    B_OK = makeButton("B_OK", QStringLiteral("&OK"));
    B_Cancela = makeButton("B_Cancela", QStringLiteral("&Cancela"));
    B_Localiza = makeButton("B_Localiza", QStringLiteral("&Localizar"));
    B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
    B_Localiza->setEnabled(false);
    ToolBar2->addWidget(B_OK);
    ToolBar2->addWidget(B_Cancela);
    ToolBar2->addSeparator();
    m_localizaAction = ToolBar2->addWidget(B_Localiza);
    tbLayout->addWidget(ToolBar2);
    tbLayout->addStretch(1);
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    Bevel_Panel->setFixedHeight(2);
    tbLayout->addWidget(Bevel_Panel);
    root->addWidget(Panel_ToolBar);

    // Search panel (children created in tab order).
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(54);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setGeometry(8, 5, 150, 21);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(false);
    ComboBox2->setGeometry(164, 5, 90, 21);
    ComboBox2->addItems({QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                         QStringLiteral("Contendo"), QStringLiteral("="), QStringLiteral("<"),
                         QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="),
                         QStringLiteral("<>")});
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setGeometry(260, 5, 272, 21);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setGeometry(8, 31, 100, 17);
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioMinuscula->setGeometry(112, 31, 100, 17);
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    RadioIdentico->setGeometry(216, 31, 100, 17);
    root->addWidget(Panel1);

    // Read-only grid over the query.
    Query = new db::Query(this);
    Query->setObjectName(QStringLiteral("Query"));
    Query->setDatabaseName(QStringLiteral("Data_Base"));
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
    root->addWidget(DBGrid1, 1);

    // Context menus.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->addAction(QStringLiteral("&Localizar"));
    Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparator();
    OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
    OK1->setObjectName(QStringLiteral("OK1"));
    OK1->setShortcut(QKeySequence(Qt::Key_Return));
    Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->addAction(QStringLiteral("Localizar"));
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence(Qt::Key_Return));
    // The dialog routes these keys itself (see routeShortcut); the actions only show them.
    for (QAction *a : {Pesquisar1, OK1, Cancela1, Localizar1}) a->setShortcutContext(Qt::WidgetShortcut);

    m_popupMenus.insert(this, PopupMenu1);
    m_popupMenus.insert(DBGrid1, PopupMenu1);
    m_popupMenus.insert(Word_Search, PopupMenu2);
    setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
}

void TF_PesquisaGlobal5::bindEvents()
{
    auto handler = [this](auto fn) {
        return [this, fn]() { app::guarded([&] { fn(); }); };
    };
    connect(B_OK, &QToolButton::clicked, this, handler([this] { B_OKClick(B_OK); }));
    connect(B_Cancela, &QToolButton::clicked, this, handler([this] { B_CancelaClick(B_Cancela); }));
    connect(B_Localiza, &QToolButton::clicked, this, handler([this] { B_LocalizaClick(B_Localiza); }));
    connect(Pesquisar1, &QAction::triggered, this, handler([this] { Pesquisar1Click(Pesquisar1); }));
    connect(OK1, &QAction::triggered, this, handler([this] { OK1Click(OK1); }));
    connect(Cancela1, &QAction::triggered, this, handler([this] { Cancela1Click(Cancela1); }));
    connect(Localizar1, &QAction::triggered, this, handler([this] { Localizar1Click(Localizar1); }));
    connect(Word_Search, &QLineEdit::textChanged, this, handler([this] { Word_SearchChange(Word_Search); }));
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { app::guarded([&] { DBGrid1TitleClick(column); }); });

    auto popup = [this](QWidget *w) {
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint &pos) {
            QWidget *origin = w == DBGrid1 ? DBGrid1->viewport() : w;
            m_popupMenus.value(w)->exec(origin->mapToGlobal(pos));
        });
    };
    popup(this);
    popup(DBGrid1);
    popup(Word_Search);

    // Keys are routed before the focused control sees them; double clicks in the grid.
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>()) w->installEventFilter(this);
}

// Menu shortcuts: the context menu of the focused control first, then those of its parents up
// to the form. The first menu that holds the key takes it, even when that item is disabled.
bool TF_PesquisaGlobal5::routeShortcut(QWidget *target, QKeyEvent *key)
{
    const QKeySequence pressed(normalisedKey(key));
    for (QWidget *w = target; w; w = w->parentWidget()) {
        if (QMenu *menu = m_popupMenus.value(w)) {
            for (QAction *a : menu->actions()) {
                if (!a->isSeparator() && a->shortcut() == pressed) {
                    if (a->isEnabled()) a->trigger();
                    return true;
                }
            }
        }
        if (w == this) break;
    }
    return false;
}

bool TF_PesquisaGlobal5::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && w->window() == this) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (routeShortcut(w, key)) return true;
        if (w == Word_Search) {
            int code = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) ? 13 : 0;
            if (code == 13) {
                app::guarded([&] { Word_SearchKeyDown(Word_Search, code, key->modifiers()); });
                return true;
            }
        }
    } else if (event->type() == QEvent::MouseButtonDblClick && w == DBGrid1->viewport()) {
        app::guarded([&] { DBGrid1DblClick(DBGrid1); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_PesquisaGlobal5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    framework::fitColumns(DBGrid1);  // now the grid has its real width
    app::guarded([&] { FormShow(this); });
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString &OrderField)
{
    struct CloseAtEnd {
        TF_PesquisaGlobal5 *form;
        ~CloseAtEnd() { form->closeQuery(); }
    } closeAtEnd{this};

    closeQuery();
    db::StringList &sql = Query->SQL();
    sql.Clear();
    sql.Add(QStringLiteral("SELECT * FROM ("));
    sql.Add(SQL);
    sql.Add(subqueryEnd(Query->database()->backend()->driver()));
    sql.Add(whereMarker());
    sql.Add(orderByMarker());
    if (!OrderField.isEmpty())
        sql.Add(QStringLiteral("ORDER BY ") + quoted(OrderField.trimmed()));
    openQuery();

    if (Style == pgWordSearch) {
        m_localizaAction->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        int rowidPos = -1;
        for (int i = 0; i < Query->FieldCount(); ++i) {
            const QString name = Query->Fields(i).FieldName();
            ComboBox1->addItem(name);
            if (name.toUpper() == QLatin1String("ROWID")) rowidPos = i;
        }
        const int chosen = DefaultField - 1;
        ComboBox1->setCurrentIndex(chosen >= 0 && chosen < ComboBox1->count() ? chosen : -1);
        if (rowidPos >= 0) {
            const bool rowidChosen = ComboBox1->currentIndex() == rowidPos;
            ComboBox1->removeItem(rowidPos);
            // The list keeps the chosen column; a chosen ROWID leaves nothing selected.
            if (rowidChosen) ComboBox1->setCurrentIndex(-1);
        }
        const int op = DefaultOperator - 1;
        ComboBox2->setCurrentIndex(op >= 0 && op < ComboBox2->count() ? op : -1);
        m_mode = pgWordSearch;
    } else {
        m_localizaAction->setVisible(false);
        Panel1->setVisible(false);
        Pesquisar1->setEnabled(false);
        m_mode = pgSingle;
    }

    // Over the window that asked, not wherever the last call left it.
    framework::centreOnOwner(this, QApplication::activeWindow());
    framework::showFocusFromStart(this);
    if (exec() != QDialog::Accepted) return QVariant();
    return currentValue(ResultField);
}

QVariant TF_PesquisaGlobal5::currentValue(int resultField)
{
    // After a failed search the query is closed: there is no row to return.
    if (!Query->Active()) return QVariant();
    if (resultField < 1 || resultField > Query->FieldCount())
        throw std::out_of_range(QStringLiteral("List index out of bounds (%1)")
                                    .arg(resultField - 1).toStdString());
    if (Query->IsEmpty()) return QVariant();
    const QModelIndex current = DBGrid1->currentIndex();
    Query->MoveTo(current.isValid() ? current.row() : 0);
    return Query->Fields(resultField - 1).AsVariant();
}

void TF_PesquisaGlobal5::openQuery()
{
    // The condition line of the last search stays through sorts: bind its value every time.
    if (db::Param *p = Query->FindParam(searchParamName())) p->setAsString(m_searchValue);
    try {
        Query->Open();
        DataSource1->refresh();
    } catch (...) {
        // A refused statement leaves the query closed and the grid empty.
        Query->Close();
        DataSource1->refresh();
        throw;
    }
    QueryAfterOpen(Query);
    if (DataSource1->rowCount() > 0) {
        int column = 0;
        while (column < DataSource1->columnCount() && DBGrid1->isColumnHidden(column)) ++column;
        DBGrid1->setCurrentIndex(DataSource1->index(0, column));
    }
}

void TF_PesquisaGlobal5::closeQuery()
{
    Query->Close();
    DataSource1->refresh();
}

TF_PesquisaGlobal5::TPredicado TF_PesquisaGlobal5::Predicado(const QString &operador,
                                                             const QString &valor) const
{
    const QString v = trimmedControls(valor);
    const QString placeholder = QLatin1Char(':') + searchParamName();
    const QString percent = QStringLiteral("%");
    if (operador == QLatin1String("Iniciado"))
        return {QStringLiteral("LIKE ") + placeholder, v + percent};
    if (operador == QLatin1String("Finalizado"))
        return {QStringLiteral("LIKE ") + placeholder, percent + v};
    if (operador == QLatin1String("Contendo"))
        return {QStringLiteral("LIKE ") + placeholder, percent + v + percent};
    return {operador + QLatin1Char(' ') + placeholder, v};
}

void TF_PesquisaGlobal5::B_OKClick(QObject *) { done(QDialog::Accepted); }

void TF_PesquisaGlobal5::B_CancelaClick(QObject *) { done(QDialog::Rejected); }

void TF_PesquisaGlobal5::B_LocalizaClick(QObject *)
{
    WaitCursor wait;
    db::StringList &sql = Query->SQL();

    int whereIdx = 0, orderIdx = 0;
    for (int i = 0; i < sql.Count(); ++i) {
        if (sql[i].contains(whereMarker())) whereIdx = i;
        if (sql[i].contains(orderByMarker())) orderIdx = i;
    }
    // Drops the WHERE marker and any earlier condition; the sort lines stay.
    if (orderIdx > whereIdx)
        for (int n = orderIdx - whereIdx; n > 0; --n) sql.Delete(whereIdx);

    const QString column = quoted(ComboBox1->currentText());
    QString value, expression;
    if (RadioMaiuscula->isChecked()) {
        value = asciiUpper(Word_Search->text());
        expression = QStringLiteral("upper(") + column + QLatin1Char(')');
    } else if (RadioMinuscula->isChecked()) {
        value = asciiLower(Word_Search->text());
        expression = QStringLiteral("lower(") + column + QLatin1Char(')');
    } else {
        value = Word_Search->text();
        expression = column;
    }
    const TPredicado predicado = Predicado(ComboBox2->currentText(), value);
    sql.Insert(whereIdx, whereMarker());
    sql.Insert(whereIdx + 1, QStringLiteral("WHERE ") + expression + QLatin1Char(' ') + predicado.Comparacao);
    m_searchValue = predicado.Valor;
    openQuery();

    // Tell none, one and several rows apart without reading further than two.
    int rows = 0;
    Query->First();
    while (!Query->Eof() && rows < 2) {
        ++rows;
        Query->Next();
    }
    if (rows == 0) return;
    Query->First();
    if (rows == 1) {
        B_OKClick(B_Localiza);
        return;
    }
    // Several rows: the user picks one. Stops the command that started the search, so Enter in
    // the search box leaves the focus there.
    app::Abort();
}

void TF_PesquisaGlobal5::Pesquisar1Click(QObject *Sender) { B_LocalizaClick(Sender); }

void TF_PesquisaGlobal5::OK1Click(QObject *Sender) { B_OKClick(Sender); }

void TF_PesquisaGlobal5::Cancela1Click(QObject *Sender) { B_CancelaClick(Sender); }

void TF_PesquisaGlobal5::Localizar1Click(QObject *Sender)
{
    B_LocalizaClick(Sender);
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::DBGrid1DblClick(QObject *Sender) { B_OKClick(Sender); }

void TF_PesquisaGlobal5::DBGrid1TitleClick(int column)
{
    if (!Query->Active() || column < 0 || column >= Query->FieldCount()) return;
    WaitCursor wait;
    const QString fieldName = DataSource1->fieldName(column);
    db::StringList &sql = Query->SQL();
    int orderIdx = 0;
    for (int i = 0; i < sql.Count(); ++i)
        if (sql[i].contains(orderByMarker())) orderIdx = i;
    while (sql.Count() > orderIdx) sql.Delete(orderIdx);
    sql.Add(orderByMarker());
    sql.Add(QStringLiteral("ORDER BY ") + quoted(fieldName));
    openQuery();
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject *)
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::Word_SearchKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers)
{
    if (Key == 13) B_LocalizaClick(Sender);
}

void TF_PesquisaGlobal5::FormShow(QObject *)
{
    if (m_mode == pgWordSearch) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::QueryAfterOpen(db::Query *DataSet)
{
    for (int i = 0; i < DataSet->FieldCount(); ++i)
        DBGrid1->setColumnHidden(i, DataSet->Fields(i).FieldName().toUpper() == QLatin1String("ROWID"));
    framework::fitColumns(DBGrid1);
}
