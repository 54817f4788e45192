// Export routines of the print-form base: spreadsheet and PDF files of a report's data.

#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include "app/ModuleApplication.h"
#include "framework/C_Print_Form5.h"
#include "framework/QueryExport.h"
#include "reporting/Devices.h"
#include "reporting/Report.h"

namespace {
const QString kConcluido = QStringLiteral(".:: Processo Concluído ::.");
const QString kAdvertencia = QStringLiteral(".:: Advertência ::.");
}  // namespace

void TF_Print_Form5::exportar_excel2(db::Query &Q_Registro, const QString &caminho) {
    try {
        framework::writeQueryXlsx(Q_Registro, caminho, QStringLiteral("Relatório"));
    } catch (const std::exception &) {
        app::MessageDlg(QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta "
                                       "instalado o programa: Office ou OpenOffice."),
                        app::mtInformation, QMessageBox::Ok);
        return;
    }
    const auto answer = app::MessageDlg(QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?"),
                                        app::mtConfirmation, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                                        kConcluido);
    if (answer == QMessageBox::Yes) abrir_planilha(caminho);
}

void TF_Print_Form5::abrir_planilha(const QString &caminho) {
    // The desktop's spreadsheet program, whichever it is; nothing fails out of here.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(caminho).absoluteFilePath())))
        app::MessageDlg(QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\n"
                                       "Verifique se algum destes softwares estão instalado!"),
                        app::mtWarning, QMessageBox::Ok, QMessageBox::Ok, kAdvertencia);
}

void TF_Print_Form5::exportar_pdf(rpt::Report &ppRelatorio, const QString &caminho) {
    if (QFileInfo::exists(caminho)) {
        const auto answer = app::MessageDlg(
            QStringLiteral("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?"),
            app::mtWarning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) return;
    }
    rpt::exportPdf(ppRelatorio, caminho);  // errors go on to the caller's guard
    app::MessageDlg(QStringLiteral("Relatório exportado com sucesso"), app::mtInformation, QMessageBox::Ok);
}
