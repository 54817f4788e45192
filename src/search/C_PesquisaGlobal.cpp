/*
 * Pick-list dialog whose caller supplies the statement. The constructor adds a search panel above
 * the inherited grid: a caption and three match options in one row, plus a text box and a button.
 * It also registers the panel's texts in three languages. Open runs FormShow, which empties the
 * box, loads the WordSearch parameter and opens the query before the modal loop; on accept it
 * copies the current row into Results. A title click goes through OrdenaPeloTitulo, which rewrites
 * the statement's ordering, puts the parameter values back and reopens, returning to the old
 * statement when that is refused.
 */
#include "search/C_PesquisaGlobal.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>
#include <utility>

#include "app/Guard.h"
#include "app/ModuleApplication.h"
#include "db/Query.h"
#include "framework/FormSupport.h"
#include "framework/QueryTableModel.h"
#include "framework/WindowPlacement.h"
#include "i18n/Translator.h"

TF_PesquisaGlobal *F_PesquisaGlobal = nullptr;

void CreateF_PesquisaGlobal()
{
    app::ModuleApplication::instance()->CreateForm(F_PesquisaGlobal);
}

// The global is cleared before the delete, so anything that reads it while the form is being
// destroyed finds nullptr rather than the dying form.
void FreeF_PesquisaGlobal()
{
    TF_PesquisaGlobal *form = F_PesquisaGlobal;
    F_PesquisaGlobal = nullptr;
    delete form;
}

// Places the caption and the three options left to right from x = 8, each as wide as its size
// hint, with a 4-pixel gap after each option and none after the caption. With a caption 100 wide
// and a first option 80 wide, the first option lands at 108 and the second at 108 + 80 + 4 = 192,
// the positions the constructor starts with.
void TF_PesquisaGlobal::layoutSearchModes()
{
    constexpr int kLeft = 8, kGap = 4;
    int x = kLeft;
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, RadioButton1, RadioButton2, RadioButton3}) {
        const QSize hint = w->sizeHint();
        w->setGeometry(x, w == Label1 ? 6 : 5, hint.width(), w == Label1 ? 16 : 17);
        x += hint.width() + (w == Label1 ? 0 : kGap);
    }
}

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *owner)
    : TF_PesquisaLista(owner, QStringLiteral("F_PesquisaGlobal"), QSize(426, 336), QStringLiteral("&Pesquisar"))
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(62);
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 6, 100, 16);
    RadioButton1 = new QRadioButton(QStringLiteral("Conteúdo"), Panel1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setToolTip(QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    RadioButton1->setGeometry(108, 5, 80, 17);
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Iniciado por"), Panel1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setToolTip(QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioButton2->setGeometry(192, 5, 100, 17);
    RadioButton3 = new QRadioButton(QStringLiteral("Finalizado por"), Panel1);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton3->setToolTip(QStringLiteral("Considera o final do campo para executar a pesquisa"));
    RadioButton3->setGeometry(296, 5, 110, 17);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setGeometry(8, 32, 311, 21);
    B_Pesquisa = makeButton(Panel1, "B_Pesquisa", QStringLiteral("&Pesquisar"));
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    B_Pesquisa->setGeometry(324, 30, 94, 25);
    rootLayout()->insertWidget(1, Panel1);

    Pesquisar2 = PopupMenu2->addAction(QStringLiteral("&Localizar"));
    Pesquisar2->setObjectName(QStringLiteral("Pesquisar2"));
    // The action carries Return as its shortcut and is the menu of Panel1; triggering it searches
    // and then moves the focus to the grid.
    Pesquisar2->setShortcut(QKeySequence(Qt::Key_Return));
    setPopupMenu(Panel1, PopupMenu2);
    finishForm();
    connect(B_Pesquisa, &QToolButton::clicked, this, [this] { app::guarded([&] { B_PesquisaClick(B_Pesquisa); }); });
    connect(Pesquisar2, &QAction::triggered, this, [this] { app::guarded([&] { Pesquisar2Click(Pesquisar2); }); });

    framework::centreOnScreen(this);

    // The mode's caption and options stand in one row, each as wide as its text in the language shown.
    connect(siLang, &i18n::Translator::applied, this, [this] { layoutSearchModes(); });
    // The first layout is done here; later ones follow each applied translation, since the
    // captions change width with the language.
    layoutSearchModes();
    addText(QStringLiteral("Label1"), QStringLiteral("caption"), QStringLiteral("Modo de Pesquisa:"),
                QStringLiteral("Modo de búsqueda:"), QStringLiteral("Search mode:"));
    addText(QStringLiteral("RadioButton1"), QStringLiteral("caption"), QStringLiteral("Conteúdo"),
                QStringLiteral("Contenido"), QStringLiteral("Contains"));
    addText(QStringLiteral("RadioButton1"), QStringLiteral("hint"),
                QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"),
                QStringLiteral("Considera el contenido del campo para realizar la búsqueda"),
                QStringLiteral("Searches anywhere in the field"));
    addText(QStringLiteral("RadioButton2"), QStringLiteral("caption"), QStringLiteral("Iniciado por"),
                QStringLiteral("Comienza por"), QStringLiteral("Starts with"));
    addText(QStringLiteral("RadioButton2"), QStringLiteral("hint"),
                QStringLiteral("Considera o início do campo para executar a pesquisa"),
                QStringLiteral("Considera el inicio del campo para realizar la búsqueda"),
                QStringLiteral("Searches the start of the field"));
    addText(QStringLiteral("RadioButton3"), QStringLiteral("caption"), QStringLiteral("Finalizado por"),
                QStringLiteral("Termina en"), QStringLiteral("Ends with"));
    addText(QStringLiteral("RadioButton3"), QStringLiteral("hint"),
                QStringLiteral("Considera o final do campo para executar a pesquisa"),
                QStringLiteral("Considera el final del campo para realizar la búsqueda"),
                QStringLiteral("Searches the end of the field"));
    addText(QStringLiteral("B_Pesquisa"), QStringLiteral("caption"), QStringLiteral("&Pesquisar"),
                QStringLiteral("&Buscar"), QStringLiteral("&Search"));
    addText(QStringLiteral("Pesquisar1"), QStringLiteral("caption"), QStringLiteral("&Pesquisar"),
                QStringLiteral("&Buscar"), QStringLiteral("&Search"));
    addText(QStringLiteral("OK1"), QStringLiteral("caption"), QStringLiteral("OK"), QStringLiteral("OK"),
                QStringLiteral("OK"));
    addText(QStringLiteral("Cancela1"), QStringLiteral("caption"), QStringLiteral("Cancela"),
                QStringLiteral("Cancelar"), QStringLiteral("Cancel"));
    // The message OrdenaPeloTitulo shows when a sort is refused; it looks the text up through the
    // grid window's translator.
    addString(QStringLiteral("Erro no filtro!"), QStringLiteral("¡Error en el filtro!"), QStringLiteral("Error in the filter!"));
    addText(QStringLiteral("Pesquisar2"), QStringLiteral("caption"), QStringLiteral("&Localizar"),
                QStringLiteral("&Localizar"), QStringLiteral("&Find"));
}

// The guard closes the query on every way out, including a throw from FormShow; because it is
// destroyed after the return value is computed, it runs only once result and Results have been
// read.
QVariant TF_PesquisaGlobal::Open()
{
    struct CloseAtEnd {
        TF_PesquisaGlobal *form;
        ~CloseAtEnd() { form->closeQuery(); }
    } closeAtEnd{this};

    followLanguage();
    m_truncatedInCall = false;
    // Prepares and opens the query before showing, so its failure reaches the caller.
    FormShow(this);
    framework::showFocusFromStart(this);
    // On cancel Results keeps the row of the previous accepted call.
    if (exec() != QDialog::Accepted) return QVariant();
    // After a failed search the query is closed: nothing was accepted.
    if (!Query->Active()) return QVariant();
    const QVariant result = currentValue(ResultField);
    // One entry per column; on an empty result they all stay Null, so GetResults returns Null for
    // every index still inside the range.
    std::vector<QVariant> row(size_t(Query->FieldCount()));
    if (!Query->IsEmpty())
        for (int i = 0; i < Query->FieldCount(); ++i) row[size_t(i)] = Query->Fields(i).AsVariant();
    Results = std::move(row);
    return result;
}

QVariant TF_PesquisaGlobal::GetResults(int i) const
{
    if (i < 1 || size_t(i) > Results.size()) return QVariant();
    return Results[size_t(i) - 1];
}

// Open calls this while the dialog is still hidden, which takes the preparing path below rather
// than the focus branch.
void TF_PesquisaGlobal::FormShow(QObject *)
{
    if (isVisible()) {
        // Shown: the query is open already; only the focus is left to place.
        if (WordSearch) Word_Search->setFocus();
        else DBGrid1->setFocus();
        return;
    }
    // The search command and panel follow WordSearch; the box is emptied first, so the initial
    // open uses the parameter built from empty text under the checked option.
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    if (WordSearch) setWordSearchParam();
    closeQuery();
    openQuery();
}

// Upper case for a to z only, trimmed; the search option places the wildcards.
void TF_PesquisaGlobal::setWordSearchParam()
{
    // The options are exclusive, so at most one operator name is chosen; it and the parameter name
    // go to search::comparison, and only the Valor of its result is used.
    const QString op = RadioButton1->isChecked()   ? QStringLiteral("Contendo")
                       : RadioButton2->isChecked() ? QStringLiteral("Iniciado")
                       : RadioButton3->isChecked() ? QStringLiteral("Finalizado")
                                                   : QString();
    const QString folded = search::asciiUpper(Word_Search->text());
    const QString value = op.isEmpty() ? search::trimmedControls(folded)
                                       : search::comparison(op, folded, wordSearchParamName()).Valor;
    Query->ParamByName(wordSearchParamName()).setAsString(value);
}

// The parameter must be set before the reopen because the open reads it; the wait cursor lasts
// until openQuery returns or throws.
void TF_PesquisaGlobal::B_PesquisaClick(QObject *)
{
    WaitCursor wait;
    setWordSearchParam();
    closeQuery();
    openQuery();
}

void TF_PesquisaGlobal::Pesquisar1Click(QObject *Sender) { B_PesquisaClick(Sender); }

void TF_PesquisaGlobal::Pesquisar2Click(QObject *Sender)
{
    B_PesquisaClick(Sender);
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int column) { OrdenaPeloTitulo(DBGrid1, column); }

namespace {

// A copy of one parameter, kept so its value can be put back by name after the statement text is
// replaced.
struct SavedParam {
    QString name;
    db::ParamType type;
    QVariant value;
};

std::vector<SavedParam> saveParams(db::Query &q)
{
    std::vector<SavedParam> saved;
    for (int i = 0; i < q.ParamCount(); ++i)
        saved.push_back({q.Params(i).Name(), q.Params(i).DataType(), q.Params(i).Value()});
    return saved;
}

// Each value goes back through the setter of its saved type, so the parameter keeps that type;
// names the new statement lacks are skipped, a Null parameter is cleared and an Unbound one is
// left alone.
void restoreParams(db::Query &q, const std::vector<SavedParam> &saved)
{
    for (const SavedParam &s : saved) {
        db::Param *p = q.FindParam(s.name);
        if (!p) continue;
        switch (s.type) {
        case db::ParamType::Text: p->setAsString(s.value.toString()); break;
        case db::ParamType::Float: p->setAsFloat(s.value.toDouble()); break;
        case db::ParamType::Integer: p->setAsInteger(s.value.toLongLong()); break;
        case db::ParamType::Date: p->setAsDate(s.value.toDate()); break;
        case db::ParamType::DateTime: p->setAsDateTime(s.value.toDateTime()); break;
        case db::ParamType::Blob: p->setAsBlob(s.value.toByteArray()); break;
        case db::ParamType::Null: p->Clear(); break;
        case db::ParamType::Unbound: break;
        }
    }
}

// On a failed open the query is closed and the model refreshed before the exception goes on, so
// the grid shows no rows of the failed statement; on success the columns are fitted and the cursor
// goes to the first row when there is one.
void reopen(db::Query &q, framework::QueryTableModel *model, QTableView *grid)
{
    q.Close();
    try {
        q.Open();
        model->refresh();
    } catch (...) {
        q.Close();
        model->refresh();
        throw;
    }
    framework::fitColumns(grid);
    if (model->rowCount() > 0) grid->setCurrentIndex(model->index(0, 0));
}

}  // namespace

// Does nothing unless the grid's model is a QueryTableModel with a query and the column lies
// inside it. The statement text and parameters are saved, search::toggledOrder rewrites the text
// for the clicked field, and the query is reopened; an empty rewrite or a std::exception from the
// reopen counts as refused.
void OrdenaPeloTitulo(QTableView *grid, int column)
{
    auto *model = qobject_cast<framework::QueryTableModel *>(grid->model());
    db::Query *query = model ? model->query() : nullptr;
    if (!query) return;
    if (column < 0 || column >= model->columnCount()) return;

    // Held in an optional so the wait cursor can be dropped while the message box is up and taken
    // again for the restore.
    std::optional<WaitCursor> wait(std::in_place);
    const QString old = query->SQL().Text();
    const std::vector<SavedParam> params = saveParams(*query);
    const std::optional<QString> rewritten = search::toggledOrder(old, model->fieldName(column));
    bool refused = !rewritten;
    if (rewritten) {
        query->SQL().Assign({*rewritten});
        restoreParams(*query, params);
        try {
            reopen(*query, model, grid);
        } catch (const std::exception &) {
            refused = true;
        }
    }
    if (!refused) return;

    wait.reset();
    // In the language of the grid's window when it has a translator.
    const QString erro = QStringLiteral("Erro no filtro!");
    const auto *t = grid->window()->findChild<i18n::Translator *>(QString(), Qt::FindDirectChildrenOnly);
    app::MessageDlg(t ? t->text(erro) : erro, app::mtError, QMessageBox::Ok);
    wait.emplace();
    // The old text and saved parameters go back before reopening, so the grid returns to the
    // statement and order it had before the click.
    query->SQL().setText(old);
    restoreParams(*query, params);
    try {
        reopen(*query, model, grid);
    } catch (const std::exception &) {
        // The statement the dialog showed until now: ends silently with the grid empty.
    }
}
