/*
 * Adds four consultation buttons to the single-window form; only B_Localiza is bound here. A title
 * click on a grid bound through BindTitleClick goes through app::guarded to CliqueTitulo.
 * CliqueTitulo calls OrdenaPorCampo to rewrite the query's statement lines around two marker
 * comment lines, reopens the query and refreshes the model.
 */
#include "framework/C_Consult_Form5.h"

#include <QFrame>
#include <QHeaderView>
#include <QTableView>
#include <stdexcept>

#include "app/Guard.h"
#include "controls/SpeedButton.h"
#include "db/Query.h"
#include "framework/QueryTableModel.h"

namespace {
// The markers are whole statement lines; the ORDER BY marker separates the statement from its
// ordering part.
const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
const QString kOrderMarker = QStringLiteral("/* Clausula ORDER BY */");
}  // namespace

TF_Consult_Form5::TF_Consult_Form5(QWidget *owner) : TF_Single_Form5(owner) {
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowTitle(QStringLiteral("F_Consult_Form5"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    B_Sair->setHint(QStringLiteral("Fechar a janela"));

    ToolButton1 = framework::makeDivider(ToolBar1, QStringLiteral("ToolButton1"), 66, 8);
    B_Localiza = controls::makeToolButton(ToolBar1, QStringLiteral("B_Localiza"), 74, QStringLiteral("&Localizar"),
                                          QStringLiteral("Localiza um registro"));
    b_detalhe = controls::makeToolButton(ToolBar1, QStringLiteral("b_detalhe"), 139, QStringLiteral("&Detalhes"),
                                         QStringLiteral("Exibir detalhes do item selecionado"));
    b_imprime = controls::makeToolButton(ToolBar1, QStringLiteral("b_imprime"), 204, QStringLiteral("&Imprime"),
                                         QStringLiteral("Imprimir os dados da consulta"));
    b_grafico = controls::makeToolButton(ToolBar1, QStringLiteral("b_grafico"), 269, QStringLiteral("&Gráfico"),
                                         QStringLiteral("Exibir o gráfico da consulta"), false);
    B_Localiza->OnClick = [this](QObject *s) { B_LocalizaClick(s); };
}

TF_Consult_Form5::~TF_Consult_Form5() = default;

void TF_Consult_Form5::B_LocalizaClick(QObject *) { SetActiveControl(nullptr); }

void TF_Consult_Form5::OrdenaPorCampo(db::StringList &sql, const QString &fieldName) {
    int marker = -1;
    // Searches from the end down to index 1, so the last marker wins and the first line is never
    // taken as one.
    for (int i = sql.Count() - 1; i >= 1; --i) {
        if (sql[i].contains(kOrderMarker)) {
            marker = i;
            break;
        }
    }
    if (marker >= 0) {
        while (sql.Count() > marker) sql.Delete(sql.Count() - 1);
    } else {
        // Without an ORDER BY marker, a WHERE marker line is added ahead of the new ordering part.
        sql.Add(kWhereMarker);
    }
    sql.Add(kOrderMarker);
    QString quoted = fieldName;
    // Embedded double quotes are doubled: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    sql.Add(QStringLiteral("ORDER BY \"") + quoted + QLatin1Char('"'));
}

void TF_Consult_Form5::CliqueTitulo(QTableView *Grid, int Column) {
    // The wait cursor holds until the method leaves, including when it leaves through an
    // exception.
    framework::WaitCursor wait;
    auto *model = Grid ? qobject_cast<framework::QueryTableModel *>(Grid->model()) : nullptr;
    db::Query *query = model ? model->query() : nullptr;
    // A null grid, or a model that is not a QueryTableModel with a query, throws logic_error.
    if (!query) throw std::logic_error("CliqueTitulo: the grid does not show a query");
    const QString field = model->fieldName(Column);
    if (field.isEmpty()) throw std::out_of_range("CliqueTitulo: no field behind the clicked column");

    OrdenaPorCampo(query->SQL(), field);
    // The statement is already rewritten at this point and stays rewritten even when Open fails.
    try {
        query->Open();
    } catch (...) {
        model->refresh();  // the grid shows the closed query
        throw;
    }
    model->refresh();
}

void TF_Consult_Form5::BindTitleClick(QTableView *Grid) {
    Grid->horizontalHeader()->setSectionsClickable(true);
    // Exceptions from CliqueTitulo are caught by app::guarded; the lambda keeps the raw Grid
    // pointer, and the connection lasts while both the header and this window exist.
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, Grid](int section) { app::guarded([&] { CliqueTitulo(Grid, section); }); });
}
