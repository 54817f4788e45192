/*
 * Pick-list variant 2 built on the shared column pick-list. The constructor hands the base a
 * descriptor with the window size, the operator list headed by "Contendo", and the search button's
 * name and captions. It then centres the window and registers the button and menu texts. Open
 * forwards to openList with no order field. The search button only runs search(), and keys pressed
 * in the grid are routed to DBGrid1KeyDown instead of the base.
 */
#include "search/C_PesquisaGlobal2.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QToolButton>

#include "app/ModuleApplication.h"
#include "i18n/LangDispatcher.h"

TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;

void CreateF_PesquisaGlobal2()
{
    app::ModuleApplication::instance()->CreateForm(F_PesquisaGlobal2);
}

void FreeF_PesquisaGlobal2()
{
    TF_PesquisaGlobal2 *form = F_PesquisaGlobal2;
    F_PesquisaGlobal2 = nullptr;
    delete form;
}

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *owner)
    : TF_PesquisaColuna(owner, Desenho{QStringLiteral("F_PesquisaGlobal2"),
                                       QSize(705, 440),
                                       51,
                                       {QStringLiteral("Contendo"), QStringLiteral("Iniciado"),
                                        QStringLiteral("Finalizado"), QStringLiteral("="), QStringLiteral("<"),
                                        QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="),
                                        QStringLiteral("<>")},
                                       false,
                                       "B_Pesquisa",
                                       QStringLiteral("&Pesquisar"),
                                       QStringLiteral("&Localizar"),
                                       true})
{
    B_Pesquisa = m_searchButton;
    // Centred on the primary screen's available area; with no primary screen the window stays
    // where the base put it.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }

    addText(QStringLiteral("B_Pesquisa"), QStringLiteral("caption"), QStringLiteral("&Pesquisar"),
                QStringLiteral("&Buscar"), QStringLiteral("&Search"));
    addText(QStringLiteral("Pesquisar1"), QStringLiteral("caption"), QStringLiteral("&Pesquisar"),
                QStringLiteral("&Buscar"), QStringLiteral("&Search"));
    addText(QStringLiteral("Localizar1"), QStringLiteral("caption"), QStringLiteral("&Localizar"),
                QStringLiteral("&Localizar"), QStringLiteral("&Find"));
}

// DefaultOperator 4 picks "=", the fourth entry of this dialog's operator list, and 1 picks
// "Contendo".
QVariant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    return openList(SQL, ResultField, DefaultField, DefaultOperator, Style, QString(), true);
}

// The grid shows what was found with its cursor on the first row; the user still accepts.
void TF_PesquisaGlobal2::B_PesquisaClick(QObject *) { search(); }

void TF_PesquisaGlobal2::DBGrid1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers)
{
    if (Key == 13) B_OKClick(Sender);
}

bool TF_PesquisaGlobal2::KeyDown(QWidget *w, int &Key, Qt::KeyboardModifiers Shift)
{
    // Keys of any other widget go to the base; the grid's keys are handled here alone and reported
    // as handled, so the base never acts on them.
    if (w != DBGrid1) return TF_PesquisaColuna::KeyDown(w, Key, Shift);
    DBGrid1KeyDown(DBGrid1, Key, Shift);
    return true;
}

void TF_PesquisaGlobal2::FormShow(QObject *)
{
    // The text is left as it is, not selected.
    if (m_mode == pgWordSearch && Word_Search->isVisible() && Word_Search->isEnabled()) {
        Word_Search->setFocus();
        Word_Search->deselect();
    } else {
        // Reached in any mode other than word search, and also when the box is hidden or disabled.
        DBGrid1->setFocus();
    }
}
