/*
 * Adds the export controls to the consult form, with Portuguese, Spanish and English texts, and
 * runs the save. FormCreate creates the print form that both exports go through and FormDestroy
 * deletes it, so B_LocalizaClick needs FormCreate to have run. B_LocalizaClick checks the path,
 * reopens a closed query and hands the query (Excel) or the report (PDF) to that print form.
 * b_arquivoClick fills the path from a save dialog that exists only during the browse. eventFilter
 * settles the Alt+S clash between the two buttons.
 */
#include "framework/U_RelatorioExportar.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QShortcutEvent>
#include <algorithm>
#include <stdexcept>

#include "app/ModalKeys.h"
#include "app/ModuleApplication.h"
#include "db/Query.h"
#include "controls/SpeedButton.h"
#include "framework/C_Print_Form5.h"
#include "framework/SaveFileDialog.h"
#include "framework/WindowPlacement.h"
#include "i18n/LangDispatcher.h"
#include "i18n/Translator.h"

TF_RelatorioExportar *F_RelatorioExportar = nullptr;

namespace {

// Right-aligned caption whose right edge stays where the design has it.
QLabel *rotulo(QWidget *form, const QString &name, const QString &text, int top) {
    // The caption's right edge is fixed at this x. For example, a caption measuring 50 px gets
    // width 52 and spans x 12 to 64, just left of the fields, which start at 75. Short captions
    // still get at least 40 px.
    constexpr int kRight = 64;
    auto *l = new QLabel(text, form);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int width = std::max(40, l->fontMetrics().horizontalAdvance(text) + 2);
    l->setGeometry(kRight - width, top, width, 13);
    return l;
}

}  // namespace

TF_RelatorioExportar::TF_RelatorioExportar(QWidget *owner, i18n::LangDispatcher *dispatcher)
    : TF_Consult_Form5(owner) {
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    resize(489, 168);

    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setHint(QStringLiteral("Salvar"));
    b_detalhe->setVisible(false);
    b_imprime->setVisible(false);

    Label1 = rotulo(this, QStringLiteral("Label1"), QStringLiteral("Formato"), 78);
    cxComboFormaExportar = new QComboBox(this);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    cxComboFormaExportar->setEditable(false);  // only the two formats can be chosen
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    cxComboFormaExportar->setGeometry(75, 74, 219, 21);

    Label11 = rotulo(this, QStringLiteral("Label11"), QStringLiteral("Caminho"), 108);
    caminho = new QLineEdit(this);
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setGeometry(75, 104, 331, 21);

    b_arquivo = new controls::TSpeedButton(this, QStringLiteral("b_arquivo"));
    b_arquivo->setIcon(QIcon(controls::lupa()));
    b_arquivo->setIconSize(QSize(16, 16));
    b_arquivo->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b_arquivo->setHint(QStringLiteral("Escolher o arquivo"));
    b_arquivo->setGeometry(412, 103, 20, 22);
    b_arquivo->OnClick = [this](QObject *s) { b_arquivoClick(s); };

    setTabOrder(cxComboFormaExportar, caminho);

    // Each add entry gives the object name, the property, then the Portuguese, Spanish and English
    // text. The Portuguese wording of each addString message is what B_LocalizaClick passes to
    // text() to get the message back in the current language.
    auto *t = new i18n::Translator(this, dispatcher);
    siLang_F_RelatorioExportar = t;
    t->setObjectName(QStringLiteral("siLang_F_RelatorioExportar"));
    t->add(QString(), QStringLiteral("caption"), QStringLiteral("Exportar"), QStringLiteral("Exportar"),
           QStringLiteral("Export"));
    t->add(QStringLiteral("B_Sair"), QStringLiteral("caption"), QStringLiteral("&Sair"), QStringLiteral("&Salir"),
           QStringLiteral("E&xit"));
    t->add(QStringLiteral("B_Localiza"), QStringLiteral("caption"), QStringLiteral("&Salvar"),
           QStringLiteral("&Guardar"), QStringLiteral("&Save"));
    t->add(QStringLiteral("Label1"), QStringLiteral("caption"), QStringLiteral("Formato"), QStringLiteral("Formato"),
           QStringLiteral("Format"));
    t->add(QStringLiteral("Label11"), QStringLiteral("caption"), QStringLiteral("Caminho"), QStringLiteral("Ruta"),
           QStringLiteral("Path"));
    t->add(QStringLiteral("B_Sair"), QStringLiteral("hint"), QStringLiteral("Fechar a janela"),
           QStringLiteral("Cierre la ventana"), QStringLiteral("Close the window"));
    t->add(QStringLiteral("B_Localiza"), QStringLiteral("hint"), QStringLiteral("Salvar"), QStringLiteral("Guardar"),
           QStringLiteral("Save"));
    t->add(QStringLiteral("Sair1"), QStringLiteral("caption"), QStringLiteral("&Sair"), QStringLiteral("&Salir"),
           QStringLiteral("E&xit"));
    t->add(QStringLiteral("b_arquivo"), QStringLiteral("hint"), QStringLiteral("Escolher o arquivo"),
           QStringLiteral("Elegir el archivo"), QStringLiteral("Choose the file"));
    t->addString(QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"),
                 QStringLiteral("No se informó la ruta para guardar el archivo. ¡Por favor, verifique!"),
                 QStringLiteral("No path was given to save the file. Please check!"));
    t->addString(QStringLiteral("Não foi informado o nome do arquivo. Por favor, verifique!"),
                 QStringLiteral("No se informó el nombre del archivo. ¡Por favor, verifique!"),
                 QStringLiteral("No file name was given. Please check!"));
}

TF_RelatorioExportar::~TF_RelatorioExportar() {
    // The global is cleared only while it still points at this instance, so a newer dialog stored
    // there stays reachable.
    if (F_RelatorioExportar == this) F_RelatorioExportar = nullptr;
}

void TF_RelatorioExportar::FormCreate(QObject *Sender) {
    TF_Consult_Form5::FormCreate(Sender);
    // The print form is created with this dialog as its owner. The QPointer becomes null if that
    // form is deleted elsewhere, and B_LocalizaClick then throws a logic_error instead of using a
    // dangling pointer.
    app::ModuleApplication::instance()->CreateForm(F_Print_Form5, this);
    m_printForm = F_Print_Form5;
}

void TF_RelatorioExportar::FormShow(QObject *Sender) {
    TF_Consult_Form5::FormShow(Sender);
    // Each showing starts on Excel, whatever format was chosen the last time.
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::FormDestroy(QObject *Sender) {
    TF_Consult_Form5::FormDestroy(Sender);
    if (m_printForm) {
        // The global is cleared only while it names this dialog's print form, so a different print
        // form stored there is left alone.
        if (F_Print_Form5 == m_printForm) F_Print_Form5 = nullptr;
        m_printForm->deleteLater();
    }
}

QString TF_RelatorioExportar::CaminhoPdf(const QString &path) {
    // For example, "vendas.PDF" is kept as it is, "vendas" becomes "vendas.pdf", and "vendas.xlsx"
    // becomes "vendas.xlsx.pdf".
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) return path;
    return path + QStringLiteral(".pdf");
}

void TF_RelatorioExportar::b_arquivoClick(QObject *) {
    // Built only now and gone afterwards: listing a folder is work only a browse asks for.
    SaveDialog1 = framework::createSaveFileDialog(this, framework::browseStartFolder(caminho->text()), m_icons);
    // This destructor runs on every way out of the method, including the cancel return and
    // exceptions. So the dialog is always deleted, and SaveDialog1 is null again once the browse
    // ends.
    struct Release {
        QFileDialog *&dialog;
        ~Release() {
            framework::leaveOrdinaryFolder(dialog);
            delete dialog;
            dialog = nullptr;
            framework::forgetSpecialRememberedFolder();
        }
    } release{SaveDialog1};
    // The proposed extension and the file filter follow the chosen format.
    const bool pdf = cxComboFormaExportar->currentIndex() != 0;
    // pdf holds for any index other than 0 (Excel).
    SaveDialog1->setDefaultSuffix(pdf ? QStringLiteral("pdf") : QStringLiteral("xlsx"));
    SaveDialog1->setNameFilter(pdf ? QStringLiteral("PDF (*.pdf)") : QStringLiteral("Excel (*.xlsx)"));
    // A cancelled dialog leaves the typed path untouched.
    if (app::execHoldingKeys(*SaveDialog1) != QDialog::Accepted) return;
    const QStringList escolhidos = SaveDialog1->selectedFiles();
    if (!escolhidos.isEmpty()) caminho->setText(escolhidos.first());
}

void TF_RelatorioExportar::B_LocalizaClick(QObject *Sender) {
    // The focused control is taken before the base handler runs, so the keyboard can go back to
    // where the user pressed Save. The QPointer becomes null if that control is deleted in the
    // meantime.
    QPointer<QWidget> focado = focusWidget();
    TF_Consult_Form5::B_LocalizaClick(Sender);
    const QString path = caminho->text();
    // An empty path stops here with a message and the focus in the path field, and nothing is
    // exported.
    if (path.isEmpty()) {
        app::MessageDlg(siLang_F_RelatorioExportar->text(
                            QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!")),
                        app::mtInformation, QMessageBox::Ok);
        framework::returnFocus(this, caminho);
        return;
    }
    // A folder ("/tmp/") names no file: it would become a hidden ".pdf" inside it.
    if (QFileInfo(path).fileName().isEmpty()) {
        app::MessageDlg(siLang_F_RelatorioExportar->text(
                            QStringLiteral("Não foi informado o nome do arquivo. Por favor, verifique!")),
                        app::mtInformation, QMessageBox::Ok);
        framework::returnFocus(this, caminho);
        return;
    }
    // Keys go on where they were once the export is over, also after a failure.
    struct Refoca {
        // Both members are QPointers. If the dialog is gone when the export ends, nothing is
        // refocused. If only the control vanished, returnFocus falls back to the window's focused
        // control or its first tab stop.
        QPointer<QWidget> form, widget;
        ~Refoca() {
            if (form) framework::returnFocus(form, widget);
        }
    } refoca{this, focado};

    if (!m_printForm) throw std::logic_error("TF_RelatorioExportar: FormCreate has not run");
    // A failed export (a lost connection) closes the query; a retry runs it again rather than
    // writing a report without rows.
    if (Q_Registro && !Q_Registro->Active()) Q_Registro->Open();
    // Index 1 (PDF) writes the report's pages, with ".pdf" ensured on the name. Index 0 (Excel)
    // writes the query's rows to the path exactly as typed, with no extension added.
    if (cxComboFormaExportar->currentIndex() != 0) {
        if (!ppRelatorio) throw std::logic_error("TF_RelatorioExportar: no report to export");
        m_printForm->exportar_pdf(*ppRelatorio, CaminhoPdf(path));
    } else {
        if (!Q_Registro) throw std::logic_error("TF_RelatorioExportar: no query to export");
        m_printForm->exportar_excel2(*Q_Registro, path);
    }
}

bool TF_RelatorioExportar::eventFilter(QObject *watched, QEvent *e) {
    // "&Sair" and "&Salvar" share Alt+S in Portuguese: here it saves (Esc closes the window).
    if (e->type() == QEvent::Shortcut && (watched == B_Sair || watched == B_Localiza)) {
        auto *se = static_cast<QShortcutEvent *>(e);
        // Only an ambiguous shortcut that matches Save's current mnemonic is taken over. Once a
        // translation gives the two buttons different letters (Salir/Guardar, Exit/Save), the
        // event is not ambiguous and passes on. Returning true keeps the base class from handling
        // it.
        if (se->isAmbiguous() && B_Localiza->isVisible() &&
            se->key() == QKeySequence::mnemonic(B_Localiza->text())) {
            B_Localiza->click();
            return true;
        }
    }
    return TF_Consult_Form5::eventFilter(watched, e);
}
