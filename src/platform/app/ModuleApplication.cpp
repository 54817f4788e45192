#include "app/ModuleApplication.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include "app/Guard.h"

namespace app {

namespace {

ModuleApplication *g_instance = nullptr;
QApplication *g_ownApp = nullptr;  // created here because the host had none
std::function<void(const QString &, const QString &)> g_warningHook;

// A library has no command line; QApplication keeps references to these for its lifetime.
int g_argc = 0;
char g_arg0[] = "freightplugin";
char *g_argv[] = {g_arg0, nullptr};

}  // namespace

ModuleApplication *ModuleApplication::instance() {
    if (!g_instance) {
        if (!QCoreApplication::instance()) g_ownApp = new QApplication(g_argc, g_argv);
        g_instance = new ModuleApplication();
    }
    return g_instance;
}

bool ModuleApplication::exists() { return g_instance != nullptr; }

void ModuleApplication::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
    if (g_ownApp) {
        delete g_ownApp;
        g_ownApp = nullptr;
    }
}

ModuleApplication::ModuleApplication() : QObject(nullptr) {
    setObjectName(QStringLiteral("Application"));
}

ModuleApplication::~ModuleApplication() {
    // Modeless forms and dialogs hang below the hidden window; take them down first.
    delete m_mainWindow;
    m_mainWindow = nullptr;
}

QWidget *ModuleApplication::mainWindow() {
    if (!m_mainWindow) {
        m_mainWindow = new QWidget(nullptr);
        m_mainWindow->setObjectName(QStringLiteral("ApplicationWindow"));
        m_mainWindow->setAttribute(Qt::WA_DontShowOnScreen);
    }
    return m_mainWindow;
}

void ModuleApplication::handleException(const std::exception &e) noexcept {
    try {
        if (dynamic_cast<const SilentAbort *>(&e)) return;
        if (OnException) {
            OnException(e);
            return;
        }
        warningBox(QString::fromUtf8(e.what()));
    } catch (...) {
        // The exception event itself failed: nothing sensible is left to show.
    }
}

void warningBox(const QString &text, const QString &caption) {
    if (g_warningHook) {
        g_warningHook(text, caption);
        return;
    }
    ModuleApplication::instance();
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void setWarningBoxHook(std::function<void(const QString &, const QString &)> hook) {
    g_warningHook = std::move(hook);
}

}  // namespace app
