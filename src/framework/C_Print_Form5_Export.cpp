// Export routines of the print-form base: spreadsheet and PDF files of a report's data.

#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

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
        QMessageBox::information(this, QString(),
                                 QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta "
                                                "instalado o programa: Office ou OpenOffice."));
        return;
    }
    const auto answer = QMessageBox::question(
        this, kConcluido, QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes) abrir_planilha(caminho);
}

void TF_Print_Form5::abrir_planilha(const QString &caminho) {
    // The desktop's spreadsheet program, whichever it is; nothing fails out of here.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(caminho).absoluteFilePath())))
        QMessageBox::warning(this, kAdvertencia,
                             QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\n"
                                            "Verifique se algum destes softwares estão instalado!"));
}

void TF_Print_Form5::exportar_pdf(rpt::Report &ppRelatorio, const QString &caminho) {
    if (QFileInfo::exists(caminho)) {
        const auto answer = QMessageBox::warning(
            this, QString(),
            QStringLiteral("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) return;
    }
    rpt::exportPdf(ppRelatorio, caminho);  // errors go on to the caller's guard
    QMessageBox::information(this, QString(), QStringLiteral("Relatório exportado com sucesso"));
}
