#pragma once
// Pick-list, variant 2: the general pick-list without an initial sort, with the search button
// inside the search panel and "Contendo" as the first operator. A search never accepts by
// itself, and ROWID columns are shown and offered like any other.

#include "search/C_PesquisaLista.h"

class TF_PesquisaGlobal2 : public TF_PesquisaColuna {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *owner = nullptr);

    // Blocks until the user closes the dialog. ResultField/DefaultField/DefaultOperator are
    // 1-based; DefaultOperator counts in this dialog's operator order.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    QToolButton *B_Pesquisa = nullptr;

    void B_PesquisaClick(QObject *Sender);
    void DBGrid1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void FormShow(QObject *Sender) override;

protected:
    void searchClick(QObject *Sender) override { B_PesquisaClick(Sender); }
    bool KeyDown(QWidget *w, int &Key, Qt::KeyboardModifiers Shift) override;
};

// The shared instance: created at module load, freed by LibExit.
extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;
void CreateF_PesquisaGlobal2();
void FreeF_PesquisaGlobal2();
