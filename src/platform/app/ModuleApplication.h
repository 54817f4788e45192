#pragma once
// The module's application object: owns the shared instances and modeless report forms,
// carries the exception event, and creates forms into their global reference before their
// own creation code runs.

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>

class QWidget;

namespace app {

class ModuleApplication : public QObject {
    Q_OBJECT
public:
    // The one instance; uses the host's QApplication when there is one, else creates one.
    // Throws base::Error ("no display: ...") when the host's Qt application is not a
    // QApplication, or when there is none and no display can be opened.
    static ModuleApplication *instance();
    // True when the QApplication is the module's own: the host runs no Qt event loop.
    static bool ownsApplication();
    static bool exists();
    // Deletes every owned object (unload), and the QApplication when this module created it.
    static void destroyInstance();

    // Exception event. Unset: a plain message box with the exception's text.
    std::function<void(const std::exception &)> OnException;
    void handleException(const std::exception &e) noexcept;
    // What the exception event is told of a failure that carries no text (not a
    // std::exception); the module words it in its own language at load.
    QString UnknownErrorText = QStringLiteral("Unexpected error");

    // Hidden top-level widget that parents the module's windows.
    QWidget *mainWindow();
    void createHandle() { mainWindow(); }

    // Form factory. Forms build their widgets in the constructor and run their creation
    // code in FormCreate(Sender); ref names the new form before that code runs.
    template <class T> T *CreateForm(T *&ref, QWidget *owner = nullptr) {
        T *form = new T(owner ? owner : mainWindow());
        ref = form;
        form->FormCreate(form);
        return form;
    }

private:
    ModuleApplication();
    ~ModuleApplication() override;
    QWidget *m_mainWindow = nullptr;
};

// Kinds of the platform's message dialog; each has its icon and its title.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

// Title and button captions of the message dialogs in the interface language: keys "Warning",
// "Error", "Information", "Confirm", "Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore",
// "All", "NoToAll", "YesToAll", "Help". An unknown key comes back as it is.
QString MsgDlgCaption(const QString &key);

// The module's message box: the kind's icon, its title in the interface language (or
// `caption` when given) and buttons captioned in that language. Returns the button pressed.
QMessageBox::StandardButton MessageDlg(const QString &text, TMsgDlgType type, QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                       const QString &caption = QString());

// Shows `text` in a message box with a warning icon and an OK button.
void warningBox(const QString &text, const QString &caption = QString());

// Replaces the message box of warningBox (and of handleException without OnException) by a
// call of `hook`: for hosts that show messages their own way, and for tests. Empty: the box.
// The hook gets the box's text and its title.
void setWarningBoxHook(std::function<void(const QString &text, const QString &caption)> hook);

}  // namespace app
