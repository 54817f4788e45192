#pragma once
// Lists the accounting inconsistencies the database recorded for an accounting error, with a
// printout. Created by the error dialog for each such error and released right after.

#include <QString>
#include <memory>

#include "framework/C_Form5.h"

class QFrame;
class QLabel;
class QTableView;

namespace controls {
class TSpeedButton;
}
namespace db {
class Query;
}
namespace framework {
class QueryTableModel;
class QueryRowSource;
}
namespace rpt {
class Report;
}

namespace i18n {
class Translator;
}

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *owner = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void B_ImprimeClick(QObject *Sender);
    void RelatorioBeforePrint();

    // Shows the window modally; returns when it closes.
    int ShowModal();
    // The grid shows what Q_Inconsistencia holds now.
    void AtualizaGrade();

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    QFrame *ToolButton1 = nullptr;
    controls::TSpeedButton *B_Imprime = nullptr;
    db::Query *Q_Inconsistencia = nullptr;
    framework::QueryTableModel *DS_Inconsistencia = nullptr;
    QWidget *cxGrid1 = nullptr;
    QTableView *cxGrid1DBTableView1 = nullptr;
    QLabel *cxGrid1Footer = nullptr;  // "Total:" and the row count, under the Empresa column
    std::unique_ptr<framework::QueryRowSource> Q_Relatorio;
    std::unique_ptr<rpt::Report> Relatorio;
    i18n::Translator *siLang_F_ProcessarContabilizacaoInconsistencia = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void montaRelatorio();
};

extern TF_ProcessarContabilizacaoInconsistencia *F_ProcessarContabilizacaoInconsistencia;
