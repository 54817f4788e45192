#include "module/Lifecycle.h"

#include "app/ModuleApplication.h"
#include "app/ModuleSettings.h"
#include "datamodule/U_Datamodule_Library.h"
#include "erpdb/ErpDb.h"
#include "i18n/LangDispatcher.h"
#include "errors/U_Erro.h"
#include "search/C_PesquisaGlobal.h"
#include "search/C_PesquisaGlobal2.h"
#include "search/C_PesquisaGlobal5.h"

namespace module {

namespace {

State g_state = State::NotLoaded;

template <class T> void releaseRef(T *&ref) {
    T *instance = ref;
    ref = nullptr;
    delete instance;
}

// The shared single instances, in creation order; release frees them in the same order.
struct SharedInstance {
    void (*create)();
    void (*release)();
};

const SharedInstance kSharedInstances[] = {
    {[] { CreateF_PesquisaGlobal(); }, [] { FreeF_PesquisaGlobal(); }},
    {[] { CreateF_PesquisaGlobal2(); }, [] { FreeF_PesquisaGlobal2(); }},
    {[] { CreateF_PesquisaGlobal5(); }, [] { FreeF_PesquisaGlobal5(); }},
    {[] { CreateF_Erro(); }, [] { FreeF_Erro(); }},
    {[] { DataModule_Library = new TDataModule_Library(app::ModuleApplication::instance()); },
     [] { releaseRef(DataModule_Library); }},
};

}  // namespace

State state() { return g_state; }

void load() {
    if (g_state != State::NotLoaded) return;
    // First, so that a process without a display is refused before anything is made.
    app::ModuleApplication *application = app::ModuleApplication::instance();
    // Own and adopted SQLite connections both get the ERP routines.
    erpdb::installSqliteRoutines();
    application->UnknownErrorText = QStringLiteral("Erro inesperado no módulo.");
    size_t created = 0;
    try {
        for (const auto &shared : kSharedInstances) {
            shared.create();
            ++created;
        }
    } catch (...) {
        for (size_t i = 0; i < created; ++i) kSharedInstances[i].release();
        throw;
    }
    app::setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
    g_state = State::Loaded;
}

void release() {
    if (g_state == State::Loaded) {
        for (const auto &shared : kSharedInstances) shared.release();
    }
    if (app::ModuleApplication::exists()) app::ModuleApplication::destroyInstance();
    i18n::releaseDispatchers();
    // The host may unload the library and close its connection afterwards.
    erpdb::withdrawSqliteRoutines();
    g_state = State::Released;
}

void installExceptionEvent() {
    app::ModuleApplication::instance()->OnException = TranslateToF_Erro;
}

int activeLanguage() {
    if (g_state != State::Loaded || !DataModule_Library) return 0;
    return DataModule_Library->siLangDispatcher_Main->ActiveLanguage();
}

}  // namespace module
