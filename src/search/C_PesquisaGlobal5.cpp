/*
 * Pick-list variant 5 on the same shared base. Its operators start with "Iniciado", and its search
 * button, named B_Localiza, stays disabled while the text box is empty. Open passes an order field
 * on to openList. A search that finds exactly one row accepts it at once, while several rows leave
 * the choice to the user. After every open the query hook hides ROWID columns, and each placement
 * centres the window over the active window.
 */
#include "search/C_PesquisaGlobal5.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

#include "app/Guard.h"
#include "app/ModuleApplication.h"
#include "db/Query.h"
#include "framework/WindowPlacement.h"
#include "i18n/LangDispatcher.h"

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

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *owner)
    : TF_PesquisaColuna(owner, Desenho{QStringLiteral("F_PesquisaGlobal5"),
                                       QSize(540, 438),
                                       54,
                                       {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                                        QStringLiteral("Contendo"), QStringLiteral("="), QStringLiteral("<"),
                                        QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="),
                                        QStringLiteral("<>")},
                                       true,
                                       "B_Localiza",
                                       QStringLiteral("&Localizar"),
                                       QStringLiteral("Localizar"),
                                       false})
{
    B_Localiza = m_searchButton;
    B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
    // Disabled until Word_SearchChange sees text, so the button never starts a search from an
    // empty box.
    B_Localiza->setEnabled(false);
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this] { app::guarded([&] { Word_SearchChange(Word_Search); }); });

    addText(QStringLiteral("B_Localiza"), QStringLiteral("caption"), QStringLiteral("&Localizar"),
                QStringLiteral("&Localizar"), QStringLiteral("&Find"));
    addText(QStringLiteral("B_Localiza"), QStringLiteral("hint"), QStringLiteral("Localiza um registro"),
                QStringLiteral("Localiza un registro"), QStringLiteral("Finds a record"));
    addText(QStringLiteral("Pesquisar1"), QStringLiteral("caption"), QStringLiteral("&Localizar"),
                QStringLiteral("&Localizar"), QStringLiteral("&Find"));
    addText(QStringLiteral("Localizar1"), QStringLiteral("caption"), QStringLiteral("Localizar"),
                QStringLiteral("Localizar"), QStringLiteral("Find"));
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField)
{
    return openList(SQL, ResultField, DefaultField, DefaultOperator, Style, OrderField, false);
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject *)
{
    // search() gives the number of rows found: 1 accepts that row as OK would, and 0 leaves the
    // dialog as it is for another try.
    const int rows = search();
    if (rows == 1) {
        B_OKClick(B_Localiza);
        return;
    }
    // Several rows: the user picks one. Stops the command that started the search, so Enter in
    // the search box leaves the focus there.
    if (rows > 1) app::Abort();
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject *)
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::FormShow(QObject *)
{
    if (m_mode == pgWordSearch) {
        Word_Search->setFocus();
        // All the text is selected so typing replaces the previous search, unlike variant 2, which
        // leaves it unselected.
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::QueryOpened() { QueryAfterOpen(Query); }

// Over the window that asked, not wherever the last call left it.
void TF_PesquisaGlobal5::placeOnScreen() { framework::centreOnOwner(this, QApplication::activeWindow()); }

void TF_PesquisaGlobal5::QueryAfterOpen(db::Query *DataSet)
{
    // The name test ignores case, so "rowid" is hidden too. Every other column is shown again, so
    // one hidden under an earlier statement reappears. Grid columns are matched to fields by
    // position.
    for (int i = 0; i < DataSet->FieldCount(); ++i)
        DBGrid1->setColumnHidden(i, DataSet->Fields(i).FieldName().toUpper() == QLatin1String("ROWID"));
}
