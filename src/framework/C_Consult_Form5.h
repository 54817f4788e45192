#pragma once
// Base of consultation windows: "&Localizar", "&Detalhes", "&Imprime" and "&Gráfico" in the tool
// bar, and the re-run of a grid's query ordered by a clicked column title.

#include "framework/C_Form5.h"

class QTableView;

namespace db {
class StringList;
}

class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget *owner = nullptr);
    ~TF_Consult_Form5() override;

    QFrame *ToolButton1 = nullptr;  // divider
    controls::TSpeedButton *B_Localiza = nullptr;
    controls::TSpeedButton *b_detalhe = nullptr;
    controls::TSpeedButton *b_imprime = nullptr;
    controls::TSpeedButton *b_grafico = nullptr;

    // Takes the focus off the active control so that its pending edit is committed.
    virtual void B_LocalizaClick(QObject *Sender);

    // Re-runs the grid's query ordered by the clicked column. The grid's model must be a
    // framework::QueryTableModel over a db::Query.
    virtual void CliqueTitulo(QTableView *Grid, int Column);

    // Binds a grid's title clicks to CliqueTitulo.
    void BindTitleClick(QTableView *Grid);

    // The statement edit of CliqueTitulo: drops the ordering part (from the last marker line
    // after the first line) or opens one, and orders by `fieldName` in double quotes.
    static void OrdenaPorCampo(db::StringList &sql, const QString &fieldName);
};
