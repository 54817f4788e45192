// Export routines of the print-form base: spreadsheet and PDF files of a report's data, the
// export dialog, and handing a finished workbook to the user.

#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>

#include "app/ModuleApplication.h"
#include "base/Error.h"
#include "files/OutputFile.h"
#include "framework/C_Print_Form5.h"
#include "framework/FormSupport.h"
#include "framework/QueryExport.h"
#include "framework/U_RelatorioExportar.h"
#include "i18n/LangDispatcher.h"
#include "i18n/Translator.h"
#include "reporting/Devices.h"
#include "reporting/Report.h"

namespace {
// Captions of the completion and warning boxes. Each use passes them through texto, so the
// Portuguese text is the key the translator looks up.
const QString kConcluido = QStringLiteral(".:: Processo Concluído ::.");
const QString kAdvertencia = QStringLiteral(".:: Advertência ::.");

// The routines' messages in the form's language.
QString texto(const TF_Print_Form5 *form, const QString &portuguese) { return form->siLang_F_Print_Form5->text(portuguese); }

// Hands the file to the desktop as a local-file URL. The result is false when no handler took it.
bool abreNoDesktop(const QString &arquivo) { return QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo)); }

// The file goes as one argument, never through a shell: quotes and spaces in it are harmless.
bool abreNaSuite(const QString &arquivo) {
    // libreoffice is tried before soffice. The first program found on the PATH that starts
    // detached ends the loop, and it keeps running apart from this process.
    for (const QString &programa : {QStringLiteral("libreoffice"), QStringLiteral("soffice")}) {
        const QString exe = QStandardPaths::findExecutable(programa);
        if (!exe.isEmpty() && QProcess::startDetached(exe, {arquivo})) return true;
    }
    return false;
}
}  // namespace

// Cells a workbook export had to cut, told once per export.
static void avisaCelulasCortadas(const TF_Print_Form5 *form, qint64 cortadas) {
    // A count of zero or less shows no message.
    if (cortadas <= 0) return;
    // Both %2 markers are filled by the one arg call. With 3 cuts and a limit of N, the message
    // reads "3 célula(s) com mais de N caracteres: só os primeiros N ...".
    app::MessageDlg(texto(form, QStringLiteral("%1 célula(s) com mais de %2 caracteres: só os primeiros %2 de cada "
                                               "uma foram gravados."))
                        .arg(cortadas)
                        .arg(framework::kMaxCellTextChars),
                    app::mtWarning, QMessageBox::Ok, QMessageBox::Ok, texto(form, kAdvertencia));
}

// True means go ahead: either no file is there, or the user answered Yes.
bool TF_Print_Form5::sobrescreve(const QString &caminho) {
    // A folder of that name is no file to replace; writing there fails with its own message.
    if (!QFileInfo(caminho).isFile()) return true;
    // No is the default button, so pressing Enter keeps the existing file.
    const auto answer = app::MessageDlg(
        texto(this, QStringLiteral("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?")), app::mtWarning,
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

void TF_Print_Form5::exportar_excel2(db::Query &Q_Registro, const QString &caminho) {
    // The count goes up before the write and is never taken back, so a failed export still counts.
    // After two calls, the third asks the writer for 3 empty sheets.
    ++m_folhasVazias;
    qint64 cortadas = 0;
    try {
        framework::writeQueryXlsx(Q_Registro, caminho, QStringLiteral("Relatório"), {}, m_folhasVazias, &cortadas);
    } catch (const std::exception &) {
        app::MessageDlg(texto(this, QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta "
                                                   "instalado o programa: Office ou OpenOffice.")),
                        app::mtInformation, QMessageBox::Ok);
        return;
    }
    avisaCelulasCortadas(this, cortadas);
    // Yes is the default button, so pressing Enter opens the workbook.
    const auto answer = app::MessageDlg(texto(this, QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?")),
                                        app::mtConfirmation, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                                        texto(this, kConcluido));
    if (answer == QMessageBox::Yes) abrir_planilha(caminho);
}

QString TF_Print_Form5::EnderecoDocumento(const QString &caminho) {
    QString endereco = caminho;
    endereco.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QStringLiteral("file:///") + endereco;
}

void TF_Print_Form5::abrir_planilha(const QString &caminho) {
    // The path is made absolute, so neither the desktop URL nor the suite's argument depends on
    // the process's working directory.
    const QString arquivo = QFileInfo(caminho).absoluteFilePath();
    // tenta runs the host's hook when one is set, else the built-in default. A hook that throws
    // counts as not handed over, so the next step still gets its turn.
    const auto tenta = [&arquivo](const std::function<bool(const QString &)> &passo, bool (*padrao)(const QString &)) {
        try {
            return passo ? passo(arquivo) : padrao(arquivo);
        } catch (...) {
            return false;  // nothing fails out of here
        }
    };
    if (tenta(AbrePlanilhaNoDesktop, abreNoDesktop)) return;
    if (tenta(AbrePlanilhaNaSuite, abreNaSuite)) return;
    // Reached only when both steps returned false or threw.
    app::MessageDlg(texto(this, QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\n"
                                               "Verifique se algum destes softwares estão instalado!")),
                    app::mtWarning, QMessageBox::Ok, QMessageBox::Ok, texto(this, kAdvertencia));
}

// Why a file could not be written, in the form's language.
QString TF_Print_Form5::motivoDaFalha(int code) const {
    // Maps the errno carried by files::FileError to a short reason. Codes not listed get the
    // system's own text, and 0 (no errno known) gets a generic write error.
    switch (code) {
    case ENOENT:
    case ENOTDIR: return texto(this, QStringLiteral("a pasta não existe"));
    case EACCES:
    case EPERM: return texto(this, QStringLiteral("sem permissão para gravar"));
    case ENOSPC:
    case EDQUOT: return texto(this, QStringLiteral("não há espaço livre no disco"));
    case EROFS: return texto(this, QStringLiteral("o disco é somente de leitura"));
    case EISDIR: return texto(this, QStringLiteral("é uma pasta"));
    case ENAMETOOLONG: return texto(this, QStringLiteral("o nome é longo demais"));
    default: return code ? files::systemError(code) : texto(this, QStringLiteral("erro de gravação"));
    }
}

void TF_Print_Form5::exportar_pdf(rpt::Report &ppRelatorio, const QString &caminho) {
    // When the user declines the overwrite, nothing is written and no message is shown.
    if (!sobrescreve(caminho)) return;
    try {
        rpt::exportPdf(ppRelatorio, caminho);  // other errors go on to the caller's guard
    } catch (const files::FileError &e) {
        throw base::Error(texto(this, QStringLiteral("Não foi possível gravar o arquivo %1: %2."))
                              .arg(caminho, motivoDaFalha(e.errorNumber())),
                          e.code());
    }
    app::MessageDlg(texto(this, QStringLiteral("Relatório exportado com sucesso")), app::mtInformation, QMessageBox::Ok);
}

void TF_Print_Form5::exportar_excel(db::Query &Q_Registro, const QString &caminho, int NumeroTotalColunas) {
    if (!sobrescreve(caminho)) return;
    qint64 cortadas = 0;
    {
        framework::WaitCursor wait;  // restored on every way out
        // Exceptions from the writer leave the method here, skipping the cut-cell warning and the
        // success message. The cursor is still restored.
        framework::writeQueryXlsxByText(Q_Registro, caminho, NumeroTotalColunas, &cortadas);
    }
    avisaCelulasCortadas(this, cortadas);
    app::MessageDlg(texto(this, QStringLiteral("Relatório exportado com sucesso")), app::mtInformation, QMessageBox::Ok);
}

void TF_Print_Form5::exportar_relatorio(db::Query *Q_Registro, rpt::Report *ppRelatorio, int NumeroTotalColunas) {
    // CreateForm stores the new dialog in the global F_RelatorioExportar. The QPointer follows the
    // dialog, so a dialog deleted while it is open reads as null.
    app::ModuleApplication::instance()->CreateForm(F_RelatorioExportar, this);
    QPointer<TF_RelatorioExportar> dialog = F_RelatorioExportar;
    // Release runs on every way out of the method, including when exec throws. It clears the
    // global only if the global still names this dialog, then asks the dialog to release itself if
    // it still exists.
    struct Release {
        QPointer<TF_RelatorioExportar> &form;
        ~Release() {
            if (F_RelatorioExportar == form) F_RelatorioExportar = nullptr;
            if (form) form->Release();  // also when showing failed
        }
    } release{dialog};
    dialog->Q_Registro = Q_Registro;
    dialog->ppRelatorio = ppRelatorio;
    dialog->NumeroTotalColunas = NumeroTotalColunas;
    // Modal: returns after the dialog closes, and release's destructor runs right after.
    dialog->exec();
}
