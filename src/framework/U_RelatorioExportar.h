#pragma once
// The export dialog: the user picks "Excel" or "PDF", types or browses for the file and presses
// "&Salvar"; the export runs on a hidden print-form instance of this dialog, so one opening keeps
// one spreadsheet writer. The window stays open after each save.
//
// Opened by TF_Print_Form5::exportar_relatorio, which sets Q_Registro, ppRelatorio and
// NumeroTotalColunas before showing it modally.

#include <QPointer>

#include "framework/C_Consult_Form5.h"
#include "framework/SaveFileDialog.h"

class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class TF_Print_Form5;

namespace db {
class Query;
}
namespace i18n {
class LangDispatcher;
class Translator;
}
namespace rpt {
class Report;
}

class TF_RelatorioExportar : public TF_Consult_Form5 {
    Q_OBJECT
public:
    // `dispatcher`: the language dispatcher to follow; nullptr: i18n::mainDispatcher().
    explicit TF_RelatorioExportar(QWidget *owner = nullptr, i18n::LangDispatcher *dispatcher = nullptr);
    ~TF_RelatorioExportar() override;

    QLabel *Label1 = nullptr;                   // "Formato"
    QComboBox *cxComboFormaExportar = nullptr;  // "Excel" (0), "PDF" (1)
    QLabel *Label11 = nullptr;                  // "Caminho"
    QLineEdit *caminho = nullptr;
    controls::TSpeedButton *b_arquivo = nullptr;
    QFileDialog *SaveDialog1 = nullptr;  // only while the user browses
    i18n::Translator *siLang_F_RelatorioExportar = nullptr;

    db::Query *Q_Registro = nullptr;  // rows of the workbook
    rpt::Report *ppRelatorio = nullptr;  // pages of the PDF
    int NumeroTotalColunas = 0;       // handed over; neither export here reads it

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;
    void B_LocalizaClick(QObject *Sender) override;  // "&Salvar"
    void b_arquivoClick(QObject *Sender);

    // The file a PDF export writes for `path`: ".pdf" appended unless it ends so (any case).
    static QString CaminhoPdf(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QPointer<TF_Print_Form5> m_printForm;
    framework::NameOnlyIconProvider m_icons;
};

// The dialog exportar_relatorio has open.
extern TF_RelatorioExportar *F_RelatorioExportar;
