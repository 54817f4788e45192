#pragma once
// Pick-list, variant 1: the caller writes the whole statement into Query, with the named
// parameter WordSearch when the search is wanted; the dialog fills it with the search pattern,
// returns column ResultField of the accepted row and keeps every column of that row for
// GetResults. A click on a column title toggles ascending and descending order by rewriting
// the statement.

#include <vector>

#include "search/C_PesquisaLista.h"

class QLabel;

class TF_PesquisaGlobal : public TF_PesquisaLista {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget *owner = nullptr);

    int ResultField = 1;      // 1-based column that Open returns
    bool WordSearch = false;  // the search panel, and the WordSearch parameter, are wanted

    // Blocks until the user closes the dialog; Null on cancel. A statement without the
    // WordSearch parameter while WordSearch is set fails here, before the dialog shows.
    QVariant Open();
    // Column i (1-based) of the last accepted row; Null outside 1..its number of columns.
    QVariant GetResults(int i) const;

    // Name of the parameter the caller's statement compares with LIKE.
    static QString wordSearchParamName() { return QStringLiteral("WordSearch"); }

    QLabel *Label1 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QToolButton *B_Pesquisa = nullptr;
    QAction *Pesquisar2 = nullptr;

    void B_PesquisaClick(QObject *Sender);
    void Pesquisar1Click(QObject *Sender) override;
    void Pesquisar2Click(QObject *Sender);
    void DBGrid1TitleClick(int column) override;
    void FormShow(QObject *Sender) override;

private:
    void setWordSearchParam();
    void layoutSearchModes();
    std::vector<QVariant> Results;
};

// The unit's title-click sort: rewrites the statement of the query the grid shows so that it
// orders by the clicked column, toggling the direction; a refused statement is put back after
// the message "Erro no filtro!".
void OrdenaPeloTitulo(QTableView *grid, int column);

// The shared instance: created at module load, freed by LibExit.
extern TF_PesquisaGlobal *F_PesquisaGlobal;
void CreateF_PesquisaGlobal();
void FreeF_PesquisaGlobal();
