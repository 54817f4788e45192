#pragma once
// General pick-list: runs a caller's SELECT, lets the user narrow it with a one-column search
// and re-sort it by a column title, and returns one column of the accepted row (Null on cancel).
// A search that finds one row accepts it; ROWID columns are hidden and not offered.

#include "search/C_PesquisaLista.h"

class TF_PesquisaGlobal5 : public TF_PesquisaColuna {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *owner = nullptr);

    // Blocks until the user closes the dialog. ResultField/DefaultField/DefaultOperator are
    // 1-based; DefaultField counts every result column, ROWID included.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString &OrderField = QString());

    QToolButton *B_Localiza = nullptr;

    void B_LocalizaClick(QObject *Sender);
    void Word_SearchChange(QObject *Sender);
    void FormShow(QObject *Sender) override;
    void QueryAfterOpen(db::Query *DataSet);

protected:
    void searchClick(QObject *Sender) override { B_LocalizaClick(Sender); }
    void QueryOpened() override;
    void placeOnScreen() override;
};

// The shared instance: created at module load, freed by LibExit.
extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
void CreateF_PesquisaGlobal5();  // through the module application's form factory
void FreeF_PesquisaGlobal5();    // clears the reference, then frees the instance
