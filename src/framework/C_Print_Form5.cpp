/*
 * Report window derived straight from QDialog rather than from the form family, with its own
 * tool-bar strip, five buttons, a divider and a translator for its captions and the export and
 * print messages. FormCreate wraps whatever handlers B_Visualiza and B_Imprime hold at that moment
 * in executaFilho. executaFilho marks a click as running, and comFocoDeVolta takes the focus away
 * before the work and gives it back afterwards. PrintDialog1 creates the printer and dialog on
 * first use, imprime prints with a progress window, and Preview runs a preview form and then
 * queues its deletion.
 */
#include "framework/C_Print_Form5.h"
#include "app/ModalKeys.h"
#include "framework/PrintProgress.h"

#include <QFrame>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QShowEvent>
#include <stdexcept>

#include "app/Guard.h"
#include "app/ModuleApplication.h"
#include "controls/DesignFont.h"
#include "controls/KeyChar.h"
#include "controls/SpeedButton.h"
#include "framework/U_Preview.h"
#include "framework/WindowPlacement.h"
#include "i18n/LangDispatcher.h"
#include "i18n/Translator.h"

// Global handle; the destructor clears it only while it points at the instance being destroyed.
TF_Print_Form5 *F_Print_Form5 = nullptr;

TF_Print_Form5::TF_Print_Form5(QWidget *owner, i18n::LangDispatcher *dispatcher) : QDialog(owner) {
    setObjectName(QStringLiteral("F_Print_Form5"));
    setWindowTitle(QStringLiteral("Relatorio"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(controls::DesignFont(8));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    // Fixed-size window; unlike the form family, it never becomes sizeable.
    setFixedSize(481, 199);
    createToolBar();
    createTranslator(dispatcher);
    // Every event of the application passes through this window's eventFilter while the window
    // exists.
    qApp->installEventFilter(this);
}

void TF_Print_Form5::createToolBar() {
    m_strip.build(this, false);
    Panel_ToolBar = m_strip.Panel_ToolBar;
    Panel_TopToolBar = m_strip.Panel_TopToolBar;
    ToolBar1 = m_strip.ToolBar1;
    Bevel_Panel = m_strip.Bevel_Panel;

    B_Visualiza = controls::makeToolButton(ToolBar1, QStringLiteral("B_Visualiza"), 0, QStringLiteral("&Visualiza"),
                                           QStringLiteral("Exibir o relatório em vídeo"));
    B_Imprime = controls::makeToolButton(ToolBar1, QStringLiteral("B_Imprime"), 65, QStringLiteral("&Imprime"),
                                         QStringLiteral("Imprimir o relatório"));
    B_Exportar = controls::makeToolButton(ToolBar1, QStringLiteral("B_Exportar"), 130, QStringLiteral("E&xportar"),
                                          QStringLiteral("Exportar"), false);
    B_Envia = controls::makeToolButton(ToolBar1, QStringLiteral("B_Envia"), 195, QStringLiteral("&Envia"),
                                       QStringLiteral("Enviar E-mail"), false);
    B_Sair = controls::makeToolButton(ToolBar1, QStringLiteral("B_Sair"), 260, QStringLiteral("&Sair"),
                                      QStringLiteral("Fechar a janela"));
    ToolButton1 = framework::makeDivider(ToolBar1, QStringLiteral("ToolButton1"), 325, 8);

    // The bindings of the buttons as the window is designed; FormCreate puts the guard in front.
    B_Visualiza->OnClick = [this](QObject *s) { B_VisualizaClick(s); };
    B_Imprime->OnClick = [this](QObject *s) { B_ImprimeClick(s); };
    B_Sair->OnClick = [this](QObject *s) { B_SairClick(s); };
}

void TF_Print_Form5::createTranslator(i18n::LangDispatcher *dispatcher) {
    // Unlike the consultation windows, the translator gets the dispatcher passed to the
    // constructor.
    siLang_F_Print_Form5 = new i18n::Translator(this, dispatcher);
    siLang_F_Print_Form5->setObjectName(QStringLiteral("siLang_F_Print_Form5"));
    auto *t = siLang_F_Print_Form5;
    t->add(QString(), QStringLiteral("caption"), QStringLiteral("Relatorio"), QStringLiteral("Reporte"),
           QStringLiteral("Report"));
    t->add(QStringLiteral("B_Visualiza"), QStringLiteral("caption"), QStringLiteral("&Visualiza"),
           QStringLiteral("&Ver"), QStringLiteral("&View"));
    t->add(QStringLiteral("B_Imprime"), QStringLiteral("caption"), QStringLiteral("&Imprime"),
           QStringLiteral("&Imprime"), QStringLiteral("&Print"));
    t->add(QStringLiteral("B_Envia"), QStringLiteral("caption"), QStringLiteral("&Envia"), QStringLiteral("&Envia"),
           QStringLiteral("&Send"));
    t->add(QStringLiteral("B_Sair"), QStringLiteral("caption"), QStringLiteral("&Sair"), QStringLiteral("&Salir"),
           QStringLiteral("E&xit"));
    t->add(QStringLiteral("B_Visualiza"), QStringLiteral("hint"), QStringLiteral("Exibir o relatório em vídeo"),
           QStringLiteral("Vea el informe en video"), QStringLiteral("View the report on video"));
    t->add(QStringLiteral("B_Imprime"), QStringLiteral("hint"), QStringLiteral("Imprimir o relatório"),
           QStringLiteral("Imprimir el informe"), QStringLiteral("Print the report"));
    t->add(QStringLiteral("B_Envia"), QStringLiteral("hint"), QStringLiteral("Enviar E-mail"),
           QStringLiteral("Enviar correo"), QStringLiteral("Send E-mail"));
    t->add(QStringLiteral("B_Sair"), QStringLiteral("hint"), QStringLiteral("Fechar a janela"),
           QStringLiteral("Cierre la ventana"), QStringLiteral("Close the window"));
    addMessages(t);
}

// The texts of the export and print routines' messages.
void TF_Print_Form5::addMessages(i18n::Translator *t) {
    // Converts each UTF-8 literal and registers the three languages, keyed by the Portuguese text.
    const auto string = [t](const char *pt, const char *es, const char *en) {
        t->addString(QString::fromUtf8(pt), QString::fromUtf8(es), QString::fromUtf8(en));
    };
    string(".:: Processo Concluído ::.", ".:: Proceso Concluido ::.", ".:: Process Complete ::.");
    string(".:: Advertência ::.", ".:: Advertencia ::.", ".:: Warning ::.");
    string("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?",
           "El archivo informado ya existe. \n¿Desea sobrescribir el archivo existente?",
           "The file given already exists. \nDo you want to overwrite it?");
    string("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.",
           "¡Error al generar el archivo! Por favor verifique si está instalado el programa: Office u OpenOffice.",
           "Error writing the file! Please check that an office suite is installed.");
    string("Exportação concluída! \nDeseja visualizar a planilha?", "¡Exportación concluida! \n¿Desea ver la planilla?",
           "Export complete! \nDo you want to open the spreadsheet?");
    string("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\nVerifique se algum destes softwares estão instalado!",
           "No fue posible iniciar Microsoft Excel u OpenOffice.\n¡Verifique si alguno de estos programas está instalado!",
           "Could not start Microsoft Excel or OpenOffice.\nPlease check that one of them is installed!");
    string("Relatório exportado com sucesso", "Informe exportado con éxito", "Report exported successfully");
    // QString::arg fills every occurrence of a marker, so both %2 receive the same limit.
    string("%1 célula(s) com mais de %2 caracteres: só os primeiros %2 de cada uma foram gravados.",
           "%1 celda(s) con más de %2 caracteres: solo se grabaron los primeros %2 de cada una.",
           "%1 cell(s) with more than %2 characters: only the first %2 of each were written.");
    string("Não foi possível gravar o arquivo %1: %2.", "No fue posible grabar el archivo %1: %2.",
           "The file %1 could not be written: %2.");
    string("a pasta não existe", "la carpeta no existe", "the folder does not exist");
    string("sem permissão para gravar", "sin permiso para grabar", "no permission to write");
    string("não há espaço livre no disco", "no hay espacio libre en el disco", "no space left on the disk");
    string("o disco é somente de leitura", "el disco es de solo lectura", "the disk is read-only");
    string("é uma pasta", "es una carpeta", "it is a folder");
    string("o nome é longo demais", "el nombre es demasiado largo", "the name is too long");
    string("erro de gravação", "error de grabación", "write error");
    string("Imprime", "Imprime", "Print");
    string("Imprimindo a página %1...", "Imprimiendo la página %1...", "Printing page %1...");
    string("&Cancelar", "&Cancelar", "&Cancel");
}

TF_Print_Form5::~TF_Print_Form5() {
    if (F_Print_Form5 == this) F_Print_Form5 = nullptr;
    // The printer has no QObject parent, so it is deleted here; the dialog is a child and is
    // deleted by QObject.
    delete m_printer;
}

QPrintDialog *TF_Print_Form5::PrintDialog1() {
    // Created on the first call only; later calls return the same dialog and printer, so the
    // chosen settings carry over.
    if (!m_printDialog) {
        m_printer = new QPrinter();
        m_printDialog = new QPrintDialog(m_printer, this);
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
        m_printDialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    return m_printDialog;
}

void TF_Print_Form5::FormCreate(QObject *) {
    QCoreApplication::processEvents();
    // Captures the handlers as they are at this moment, including any a descendant installed
    // earlier; a handler assigned after FormCreate replaces the wrapper.
    EventoVisualizaFilho = B_Visualiza->OnClick;
    EventoImprimeFilho = B_Imprime->OnClick;
    B_Visualiza->OnClick = [this](QObject *s) { ExecutaVisualizaFilho(s); };
    B_Imprime->OnClick = [this](QObject *s) { ExecutaImprimeFilho(s); };
    // Starts with no click running.
    m_botaoClicado = false;
}

void TF_Print_Form5::FormKeyPress(QObject *, QChar &Key) {
    if (framework::EnterKeyStep(this, Key)) focusNextChild();
}

void TF_Print_Form5::FormShow(QObject *) {}

void TF_Print_Form5::B_VisualizaClick(QObject *) {}

void TF_Print_Form5::B_ImprimeClick(QObject *) {}

void TF_Print_Form5::B_SairClick(QObject *) { close(); }

// Opens the shared print dialog as a printer setup; its result is not used.
void TF_Print_Form5::B_ConfiguraClick(QObject *) { app::execHoldingKeys(*PrintDialog1()); }

void TF_Print_Form5::ToolButton6Click(QObject *) { close(); }

bool TF_Print_Form5::imprime(QPrinter &printer, rpt::Report &Report) {
    framework::PrintProgressTexts texts;
    // Each default progress text is passed through this window's translator.
    texts.caption = siLang_F_Print_Form5->text(texts.caption);
    texts.printing = siLang_F_Print_Form5->text(texts.printing);
    texts.cancel = siLang_F_Print_Form5->text(texts.cancel);
    return framework::printWithProgress(this, printer, Report, texts);
}

void TF_Print_Form5::Preview(QObject *, rpt::Report *Report) {
    // CreateForm leaves the new preview in F_Preview.
    app::ModuleApplication::instance()->CreateForm(F_Preview, this);
    TF_Preview *preview = F_Preview;
    // On every exit, including an exception from Execute, the guard clears F_Preview if it still
    // points at this preview and queues the preview's deletion.
    struct Release {
        TF_Preview *form;
        ~Release() {
            if (F_Preview == form) F_Preview = nullptr;
            form->deleteLater();  // also when showing the report failed
        }
    } release{preview};
    preview->Execute(Report);
}

void TF_Print_Form5::SetActiveControl(QWidget *control) {
    if (control) {
        control->setFocus(Qt::OtherFocusReason);
    } else if (QWidget *active = focusWidget()) {
        active->clearFocus();
    }
}

void TF_Print_Form5::ExecutaVisualizaFilho(QObject *Sender) { executaFilho(EventoVisualizaFilho, Sender); }

void TF_Print_Form5::ExecutaImprimeFilho(QObject *Sender) { executaFilho(EventoImprimeFilho, Sender); }

void TF_Print_Form5::executaFilho(const std::function<void(QObject *)> &evento, QObject *Sender) {
    // A click arriving while an earlier one is still running, for example from an event loop
    // inside the handler, takes the focus away and calls app::Abort.
    if (m_botaoClicado) {  // a click while the first one still runs
        SetActiveControl(nullptr);
        app::Abort();
    }
    m_botaoClicado = true;
    // The guard clears the flag on every exit, including when the handler throws.
    struct Reset {
        bool &clicked;
        ~Reset() { clicked = false; }
    } reset{m_botaoClicado};
    // The copy keeps the running handler alive even if the member is reassigned during the call.
    const auto handler = evento;
    comFocoDeVolta([&] {
        // An empty handler does nothing; the focus still goes back.
        if (handler) handler(Sender);
    });
}

void TF_Print_Form5::comFocoDeVolta(const std::function<void()> &work) {
    // The field being edited validates and fills its description before the work starts.
    QPointer<QWidget> field = focusWidget();
    SetActiveControl(nullptr);
    // Cleared first, so only the work itself can name a field to return to.
    m_focusAfterClick = nullptr;
    // A preview, a dialog or a message had the keyboard: back to this window and its field,
    // unless the work named a field to correct.
    struct Back {
        TF_Print_Form5 *form;
        QPointer<QWidget> field;
        ~Back() {
            // Runs on every exit of work(), including an exception, and prefers the field named by
            // the work over the one that had the focus.
            framework::returnFocus(form, form->m_focusAfterClick ? form->m_focusAfterClick.data() : field.data());
        }
    } back{this, field};
    work();
}

bool TF_Print_Form5::eventFilter(QObject *watched, QEvent *e) {
    if (KeyPreview && framework::previewKeyPress(this, watched, e, [this](QChar &key) { FormKeyPress(this, key); }))
        return true;
    return QDialog::eventFilter(watched, e);
}

void TF_Print_Form5::resizeEvent(QResizeEvent *e) {
    // The strip follows the new window width before QDialog handles the resize.
    m_strip.layout(e->size().width());
    QDialog::resizeEvent(e);
}

void TF_Print_Form5::showEvent(QShowEvent *e) {
    if (!m_placed && !e->spontaneous()) {
        m_placed = true;
        framework::centreOnScreen(this);
    }
    // Called on every show, spontaneous or not.
    framework::showFocusFromStart(this);
    QDialog::showEvent(e);
    // Spontaneous shows skip FormShow.
    if (!e->spontaneous()) app::guarded([this] { FormShow(this); });
}

void TF_Print_Form5::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Escape:  // no context menu here: Esc does nothing
        e->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is not passed to QDialog::keyPressEvent, so no default button is pressed.
        e->ignore();
        return;
    default:
        // All other keys take QDialog's usual handling.
        QDialog::keyPressEvent(e);
    }
}
