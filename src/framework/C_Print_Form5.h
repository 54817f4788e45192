#pragma once
// Base of the report filter forms: tool bar "&Visualiza", "&Imprime" and "&Sair", Enter to the
// next field, a guard that drops a second click on "&Visualiza"/"&Imprime" while the first runs,
// the preview step, and a translator of its captions.
//
// Descendants override B_VisualizaClick (and B_ImprimeClick), or bind the buttons' OnClick to
// their own handler in their constructor; FormCreate captures whatever is bound at that moment
// and routes the buttons through the guard. A handler bound after creation bypasses the guard.

#include <QDialog>
#include <QPointer>
#include <functional>

#include "framework/FormSupport.h"

class QPrintDialog;
class QPrinter;

namespace controls {
class TSpeedButton;
}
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

class TF_Print_Form5 : public QDialog {
    Q_OBJECT
public:
    // `dispatcher`: the language dispatcher to follow; nullptr: i18n::mainDispatcher().
    explicit TF_Print_Form5(QWidget *owner = nullptr, i18n::LangDispatcher *dispatcher = nullptr);
    ~TF_Print_Form5() override;

    QFrame *Panel_ToolBar = nullptr;
    QFrame *Panel_TopToolBar = nullptr;
    QFrame *ToolBar1 = nullptr;
    QFrame *Bevel_Panel = nullptr;
    controls::TSpeedButton *B_Visualiza = nullptr;
    controls::TSpeedButton *B_Imprime = nullptr;
    controls::TSpeedButton *B_Exportar = nullptr;
    controls::TSpeedButton *B_Envia = nullptr;
    controls::TSpeedButton *B_Sair = nullptr;
    QFrame *ToolButton1 = nullptr;  // divider
    i18n::Translator *siLang_F_Print_Form5 = nullptr;
    QPrintDialog *PrintDialog1();  // built on first use, page numbers offered

    // The form sees every key before the focused control.
    bool KeyPreview = true;

    // Kept for descendants; nothing here reads them.
    db::Query *MainTable = nullptr;
    rpt::Report *ppRelatorio = nullptr;
    int QuantidadeColunas = 0;
    int forma_exportar = 0;
    QString caminho;

    virtual void FormCreate(QObject *Sender);
    virtual void FormKeyPress(QObject *Sender, QChar &Key);
    virtual void FormShow(QObject *Sender);
    virtual void B_VisualizaClick(QObject *Sender);
    virtual void B_ImprimeClick(QObject *Sender);
    virtual void B_SairClick(QObject *Sender);
    virtual void B_ConfiguraClick(QObject *Sender);
    virtual void ToolButton6Click(QObject *Sender);

    // Prints Report on a printer already set up, with progress and Cancel (PrintProgress.h);
    // false when the user cancelled.
    bool imprime(QPrinter &printer, rpt::Report &Report);

    // Shows Report in the preview window and releases the window afterwards.
    virtual void Preview(QObject *Sender, rpt::Report *Report);

    // Every row of Q_Registro to an Excel 2007 workbook at caminho, then offers to open it.
    // Each export of one instance adds one more empty sheet after the data sheet (the writer
    // keeps its sheets between exports). A failure is told in a message and goes no further;
    // no partial file is left.
    void exportar_excel2(db::Query &Q_Registro, const QString &caminho);
    // The report's pages to a PDF file at caminho (asks before overwriting). Failures go on.
    void exportar_pdf(rpt::Report &ppRelatorio, const QString &caminho);
    // The first NumeroTotalColunas fields (0: all) of Q_Registro to a workbook at caminho, each
    // cell typed by its text (framework::writeQueryXlsxByText); asks before overwriting, shows the
    // wait cursor while writing. Failures go on.
    void exportar_excel(db::Query &Q_Registro, const QString &caminho, int NumeroTotalColunas);
    // The export dialog over Q_Registro and ppRelatorio, modal; returns when it closes.
    void exportar_relatorio(db::Query *Q_Registro, rpt::Report *ppRelatorio, int NumeroTotalColunas);

    // How abrir_planilha hands a finished file to the user, tried in this order; each returns
    // whether the file was handed over. Unset: the desktop's handler for the file type, then the
    // office suite found on the PATH, started detached. Hosts and tests may set their own.
    std::function<bool(const QString &caminho)> AbrePlanilhaNoDesktop;
    std::function<bool(const QString &caminho)> AbrePlanilhaNaSuite;

    // The office suite's document address of a file: "file:///" and the path with every "\"
    // turned into "/".
    static QString EnderecoDocumento(const QString &caminho);

    void SetActiveControl(QWidget *control);  // nullptr: the focused control runs its exit

    bool BotaoClicado() const { return m_botaoClicado; }

protected:
    // Where the keyboard goes when the running "&Visualiza"/"&Imprime" click ends (a field the
    // handler found wrong); unset: the field that had it before the click.
    void setFocusAfterClick(QWidget *control) { m_focusAfterClick = control; }
    // Runs `work` as the tool-bar buttons run their handlers: the focused field first runs its
    // exit, and the keyboard comes back afterwards, on every way out, to the field named by
    // setFocusAfterClick or else to the field that had it.
    void comFocoDeVolta(const std::function<void()> &work);

    bool eventFilter(QObject *watched, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    // The constructor's parts.
    void createToolBar();
    void createTranslator(i18n::LangDispatcher *dispatcher);
    static void addMessages(i18n::Translator *t);

    void abrir_planilha(const QString &caminho);
    QString motivoDaFalha(int code) const;
    bool sobrescreve(const QString &caminho);
    void ExecutaVisualizaFilho(QObject *Sender);
    void ExecutaImprimeFilho(QObject *Sender);
    void executaFilho(const std::function<void(QObject *)> &evento, QObject *Sender);

    framework::ToolBarStrip m_strip;
    bool m_botaoClicado = false;
    int m_folhasVazias = 0;  // empty sheets the writer holds after its data sheet
    bool m_placed = false;
    QPointer<QWidget> m_focusAfterClick;
    std::function<void(QObject *)> EventoVisualizaFilho;
    std::function<void(QObject *)> EventoImprimeFilho;
    QPrinter *m_printer = nullptr;
    QPrintDialog *m_printDialog = nullptr;
};

// The instance the export dialog creates to run the export routines.
extern TF_Print_Form5 *F_Print_Form5;
