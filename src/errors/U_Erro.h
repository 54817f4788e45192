#pragma once
// The module's error dialog: asks the database for the wording of each error and shows it in a
// small borderless dialog; accounting errors ("CTB_ONLINE") list the recorded inconsistencies
// instead. One shared instance, F_Erro, lives from load to unload.

#include <QDialog>
#include <QString>
#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;
namespace i18n {
class Translator;
}

class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *owner = nullptr);
    ~TF_Erro() override;

    // Creation code run by the form factory (nothing beyond the layout built in the constructor).
    void FormCreate(QObject *Sender);

    // The application's exception event. Never throws: a failure of its own work is shown too.
    void Translate(QObject *Sender, const std::exception &E);

    void SpeedButton1Click(QObject *Sender);
    void Copiarinformaestcnicas1Click(QObject *Sender);

    // The raw message of the last error shown (technical information).
    QString MensagemTecnica() const { return sMensagemTecnica; }
    // The text that "Copiar informações técnicas" puts on the clipboard.
    QString TextoTecnico() const;

    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Copiarinformaestcnicas1 = nullptr;
    QAction *Fechar1 = nullptr;
    i18n::Translator *siLang_F_Erro = nullptr;  // follows the main dispatcher

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    // The constructor's parts: the controls, then the translator of their texts.
    void createPictures();
    void createMemo();
    void createButton();
    void createMenu();
    void createTranslator();

    // raw: kept as the technical text; coded: what the wording function reads (raw when null).
    void mostraMensagem(const QString &raw, const QString &coded = QString());
    void processaContabilizacao();
    QString traduz(const QString &coded);

    QString sMensagemTecnica;
    bool m_showing = false;
};

// The shared instance (null outside load..unload).
extern TF_Erro *F_Erro;

// Load sequence: creates F_Erro owned by the module application (4th shared instance).
TF_Erro *CreateF_Erro();
// Unload: clears the reference, then frees the instance.
void FreeF_Erro();
// Exception event that forwards to F_Erro.Translate (a plain message box when F_Erro is gone).
void TranslateToF_Erro(const std::exception &E);
