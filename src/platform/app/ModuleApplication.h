#pragma once
// The module's application object: owns the shared instances and modeless report forms,
// carries the exception event, and creates forms into their global reference before their
// own creation code runs.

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
    static ModuleApplication *instance();
    static bool exists();
    // Deletes every owned object (unload), and the QApplication when this module created it.
    static void destroyInstance();

    // Exception event. Unset: a plain message box with the exception's text.
    std::function<void(const std::exception &)> OnException;
    void handleException(const std::exception &e) noexcept;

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

// Shows `text` in a message box with a warning icon and an OK button (caption as given).
void warningBox(const QString &text, const QString &caption = QString());

// Replaces the message box of warningBox (and of handleException without OnException) by a
// call of `hook`: for hosts that show messages their own way, and for tests. Empty: the box.
void setWarningBoxHook(std::function<void(const QString &text, const QString &caption)> hook);

}  // namespace app
