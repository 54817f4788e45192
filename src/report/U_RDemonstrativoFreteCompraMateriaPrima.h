#pragma once
// Filter window of the freight statement of raw-material purchases: production line, slaughter
// period and the optional supplier, carrier and city of origin; "&Visualiza" previews the
// statement, "&Imprime" prints it, "E&xportar" writes it to a workbook or a PDF file.
//
// Created through the module application's form factory (FormCreate runs after the global
// reference names the form):
//   app::ModuleApplication::instance()->CreateForm(F_RDemonstrativoFreteCompraMateriaPrima);

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

#include "db/Types.h"
#include "framework/C_Print_Form5.h"
#include "report/FreightStatementLayout.h"
#include "report/StatementParameters.h"

class QComboBox;
class QLabel;
class QPrinter;

namespace report {
class SlicedReportRows;
}

namespace controls {
class TDateEdit;
class TNumEdit;
class TSpeedButton;
}

class TF_RDemonstrativoFreteCompraMateriaPrima : public TF_Print_Form5 {
    Q_OBJECT
public:
    explicit TF_RDemonstrativoFreteCompraMateriaPrima(QWidget *owner = nullptr,
                                                      i18n::LangDispatcher *dispatcher = nullptr);
    ~TF_RDemonstrativoFreteCompraMateriaPrima() override;

    // Captions of the filter lines.
    QLabel *Label1 = nullptr;  // "Linha Produção"
    QLabel *Label2 = nullptr;  // "Período"
    QLabel *Label3 = nullptr;  // "Fornecedor"
    QLabel *Label4 = nullptr;  // "Transportador"
    QLabel *Label5 = nullptr;  // "Cidade Origem"

    // Production lines of Q_LinhaProducao: text DESCRICAO, item data ID_LINHA_PRODUCAO.
    QComboBox *DBLookupComboBox1 = nullptr;
    controls::TDateEdit *cxDateEdit1 = nullptr;
    controls::TDateEdit *cxDateEdit2 = nullptr;
    controls::TNumEdit *NumEditFornecedor = nullptr;
    controls::TNumEdit *EdtTransportador = nullptr;
    controls::TNumEdit *EdtCidadeOrigem = nullptr;
    controls::TSpeedButton *b_Pessoa = nullptr;
    controls::TSpeedButton *btransportador = nullptr;
    controls::TSpeedButton *bCidadeOrigem = nullptr;
    QLabel *lbpessoa = nullptr;
    QLabel *lblTransportador = nullptr;
    QLabel *lblCidadeOrigem = nullptr;
    i18n::Translator *siLang_F_RDemonstrativoFreteCompraMateriaPrima = nullptr;

    // Both queries run on "Data_Base". Q_LinhaProducao stays on the row of the selected line.
    db::Query *Q_LinhaProducao = nullptr;
    db::Query *Q_Relatorio = nullptr;
    report::FreightStatementReport *ppReport = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void B_VisualizaClick(QObject *Sender) override;  // bound to B_Visualiza and B_Imprime
    void B_ExportarClick(QObject *Sender);              // the export dialog over the statement
    void b_PessoaClick(QObject *Sender);
    void btransportadorClick(QObject *Sender);
    void bCidadeOrigemClick(QObject *Sender);
    void NumEditFornecedorExit(QObject *Sender);
    void EdtTransportadorExit(QObject *Sender);
    void EdtCidadeOrigemExit(QObject *Sender);
    void NumEditFornecedorKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void EdtTransportadorKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void EdtCidadeOrigemKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);

    // Key of the production-line list: the selected line's id, 0 when nothing is selected.
    double LinhaProducaoKey() const;
    void setLinhaProducaoKey(double key);

    // What the page header shows, read from the controls as they stand.
    report::FreightStatementFilters HeaderFilters() const;
    // The filters as they stand: what the statement is bound to and the header shows.
    report::FreightStatementChoice Choice() const;

    // The printer for "&Imprime": gets the printer, returns false to cancel. Unset: the print
    // dialog. Hosts and tests put their own destination here.
    std::function<bool(QPrinter &printer)> PrinterSetup;

    report::LookupTexts lookupTexts() const;  // the lookups' titles in the window's language

private:
    void buildForm();
    void pesquisa(const QString &sql, controls::TNumEdit *edit, void (TF_RDemonstrativoFreteCompraMateriaPrima::*exit)(QObject *));
    QString printedName(const QLabel *label, report::Filter filter) const;
    void nomeDoCodigo(controls::TNumEdit *edit, QLabel *label, report::Filter filter);
    void fillLinhas();
    void abreRelatorio(report::StatementUse use);
    void printReport();

    std::unique_ptr<report::FreightStatementReport> m_report;
    std::unique_ptr<report::SlicedReportRows> m_slices;  // the preview's rows, over Q_Relatorio
};

// True when the server's clock and the local one are more than 0.125 day (3 hours) apart,
// comparing their wall-clock readings; exactly 0.125 day is still accepted.
bool RelogiosMuitoDiferentes(const QDateTime &servidor, const QDateTime &local);

// The most recently created report form.
extern TF_RDemonstrativoFreteCompraMateriaPrima *F_RDemonstrativoFreteCompraMateriaPrima;
