/*
 * Creates the module's single application object on first request and tears it down, making a
 * QApplication only when the host has none and a display can be opened. The object owns a hidden
 * top-level widget, made on first use, that the module's windows hang below; its destructor
 * deletes that widget. Exceptions from event handlers arrive at handleException, which drops
 * SilentAbort, hands the rest to OnException, or else falls back to warningBox. MessageDlg and
 * warningBox build message boxes whose title and button captions MsgDlgCaption picks by the
 * interface language, and warningBox can be diverted to a hook.
 */
#include "app/ModuleApplication.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include "app/BoxRun.h"
#include "app/DisplayProbe.h"
#include "app/Guard.h"
#include "app/ModalKeys.h"
#include "app/ModuleSettings.h"
#include "base/Error.h"

namespace app {

namespace {

// Set by instance() and cleared by destroyInstance(); exists() reads it without creating anything.
ModuleApplication *g_instance = nullptr;
QApplication *g_ownApp = nullptr;  // created here because the host had none
// Empty until setWarningBoxHook; while it is set, warningBox builds no box at all.
std::function<void(const QString &, const QString &)> g_warningHook;

// Captions of the platform's message dialogs: Portuguese and English in English, Spanish in
// Spanish, as the print-form base's translator carries them.
struct DialogCaption {
    const char *key;
    const char *english;
    const char *spanish;
};
// Searched in order by key, and a key that is not here comes back unchanged. The ampersand marks
// the Alt accelerator QMessageBox shows, e.g. "&Sí" answers Alt+S.
const DialogCaption kDialogCaptions[] = {
    {"Warning", "Warning", "Advertencia"},
    {"Error", "Error", "Error"},
    {"Information", "Information", "Información"},
    {"Confirm", "Confirm", "Confirmar"},
    {"Yes", "&Yes", "&Sí"},
    {"No", "&No", "&No"},
    {"OK", "OK", "OK"},
    {"Cancel", "Cancel", "Cancelar"},
    {"Abort", "&Abort", "&Abortar"},
    {"Retry", "&Retry", "&Reintente"},
    {"Ignore", "&Ignore", "&Pasar por alto"},
    {"All", "&All", "&Todo"},
    {"NoToAll", "N&o to All", "N&o a todo"},
    {"YesToAll", "Yes to &All", "Sí &a todo"},
    {"Help", "&Help", "&Ayudar"},
};

// Each standard button MessageDlg may show, with its caption key; buttons the box lacks are
// skipped.
const struct {
    QMessageBox::StandardButton button;
    const char *key;
} kButtonCaptions[] = {
    {QMessageBox::Yes, "Yes"},         {QMessageBox::No, "No"},           {QMessageBox::Ok, "OK"},
    {QMessageBox::Cancel, "Cancel"},   {QMessageBox::Abort, "Abort"},     {QMessageBox::Retry, "Retry"},
    {QMessageBox::Ignore, "Ignore"},   {QMessageBox::YesToAll, "YesToAll"}, {QMessageBox::NoToAll, "NoToAll"},
    {QMessageBox::Help, "Help"},
};

// A library has no command line; QApplication keeps references to these for its lifetime.
int g_argc = 0;
// A writable array, because QApplication takes char**; with g_argc at 0, Qt reads no arguments
// from it.
char g_arg0[] = "freightplugin";
char *g_argv[] = {g_arg0, nullptr};

}  // namespace

ModuleApplication *ModuleApplication::instance() {
    // Only the first call runs the checks below; every later call returns the same object.
    if (!g_instance) {
        // Qt would end the host's process where it cannot open a display or the host's
        // application cannot carry widgets: refuse instead, and leave the host running.
        if (QCoreApplication *host = QCoreApplication::instance()) {
            // A QCoreApplication or QGuiApplication cannot carry widgets; the error names the
            // class the host actually runs.
            if (!qobject_cast<QApplication *>(host))
                throw base::Error(QStringLiteral("no display: the host's Qt application is a %1, and the module's "
                                                 "windows need a QApplication")
                                      .arg(QLatin1String(host->metaObject()->className())));
        } else {
            // Any non-empty reason stops here, before QApplication is constructed.
            const QString problem = displayUnavailableReason();
            if (!problem.isEmpty()) throw base::Error(problem);
            g_ownApp = new QApplication(g_argc, g_argv);
        }
        g_instance = new ModuleApplication();
    }
    return g_instance;
}

bool ModuleApplication::ownsApplication() { return g_ownApp != nullptr; }

bool ModuleApplication::exists() { return g_instance != nullptr; }

void ModuleApplication::destroyInstance() {
    // Deleted before the QApplication, so the hidden window and its children go while their
    // application still exists.
    delete g_instance;
    g_instance = nullptr;
    if (g_ownApp) {
        delete g_ownApp;
        g_ownApp = nullptr;
    }
}

// Parentless, so it lives until destroyInstance whatever the host's object tree does.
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
        // Created on first request, not in the constructor; WA_DontShowOnScreen keeps it off
        // screen even when shown.
        m_mainWindow = new QWidget(nullptr);
        m_mainWindow->setObjectName(QStringLiteral("ApplicationWindow"));
        m_mainWindow->setAttribute(Qt::WA_DontShowOnScreen);
    }
    return m_mainWindow;
}

void ModuleApplication::handleException(const std::exception &e) noexcept {
    // The try makes noexcept hold: whatever OnException or the box throws ends in the catch below.
    try {
        // Tested before OnException, so a handler that is set never receives a SilentAbort.
        if (dynamic_cast<const SilentAbort *>(&e)) return;
        if (OnException) {
            OnException(e);
            return;
        }
        // warningBox may in turn go to the hook set by setWarningBoxHook instead of a box.
        warningBox(QString::fromUtf8(e.what()));
    } catch (...) {
        // The exception event itself failed: nothing sensible is left to show.
    }
}

QString MsgDlgCaption(const QString &key) {
    for (const auto &c : kDialogCaptions) {
        if (key == QLatin1String(c.key))
            return QString::fromUtf8(interfaceLanguage() == 2 ? c.spanish : c.english);
    }
    return key;
}

QMessageBox::StandardButton MessageDlg(const QString &text, TMsgDlgType type, QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton, const QString &caption) {
    // Called only so that a QApplication exists before the box is built; throws base::Error when
    // none can be made.
    ModuleApplication::instance();
    static const struct {
        QMessageBox::Icon icon;
        const char *title;
    } kinds[] = {{QMessageBox::Warning, "Warning"},
                 {QMessageBox::Critical, "Error"},
                 {QMessageBox::Information, "Information"},
                 {QMessageBox::Question, "Confirm"}};
    // Indexed in the enum's order: mtConfirmation (3) gives the Question icon and the "Confirm"
    // title.
    const auto &kind = kinds[type];
    const QString title = caption.isEmpty() ? MsgDlgCaption(QLatin1String(kind.title)) : caption;
    // Parented to the active window, or to nothing when no window is active.
    QMessageBox box(kind.icon, title, text, buttons, QApplication::activeWindow());
    // box.button returns null for a button the box does not show, so only the present ones are
    // recaptioned.
    for (const auto &b : kButtonCaptions)
        if (QAbstractButton *button = box.button(b.button)) button->setText(MsgDlgCaption(QLatin1String(b.key)));
    // NoButton leaves the default choice to QMessageBox.
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    return runMessageBox(box);
}

void warningBox(const QString &text, const QString &caption) {
    if (g_warningHook) {
        // With no caption, the hook gets the same localized "Warning" title the box would show.
        g_warningHook(text, caption.isEmpty() ? MsgDlgCaption(QStringLiteral("Warning")) : caption);
        return;
    }
    // An empty caption lets MessageDlg choose the localized title.
    MessageDlg(text, mtWarning, QMessageBox::Ok, QMessageBox::Ok, caption);
}

void setWarningBoxHook(std::function<void(const QString &, const QString &)> hook) {
    g_warningHook = std::move(hook);
}

}  // namespace app
