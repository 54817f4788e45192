// A host with Qt of its own, loading the plug-in with dlopen:
//
//   qt_host PLUGIN SQLITE_DIR loop|core
//
// loop: a QApplication whose event loop the host runs; a modeless report window must be shown
//       and painted by that loop while the entry has long returned.
// core: a QCoreApplication, which cannot carry windows; the entries refuse and the host goes on.
// Exit status 0 when every check held.

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <sqlite3.h>
#include <string>

#include "erp_plugin.h"

namespace {

int failures = 0;

void check(bool ok, const std::string &what) {
    if (ok) return;
    std::fprintf(stderr, "check failed: %s\n", what.c_str());
    ++failures;
}

struct Entries {
    void (*dbsync)(int32_t, const ErpDatabaseHandle *, int32_t) ERP_CALL;
    void (*report)(int32_t, bool) ERP_CALL;
    void (*libexit)() ERP_CALL;
    const char *(*lastError)() ERP_CALL;
};

sqlite3 *openDatabase(const char *dir) {
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    for (const char *schema : {"orvel", "orvel_fis", "orvel_pec", "orvel_ven", "orvel_mat", "orvel_fin", "orvel_pcp"}) {
        char *sql = sqlite3_mprintf("ATTACH '%q/%q.db' AS %s", dir, schema, schema);
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        sqlite3_free(sql);
    }
    sqlite3_exec(db, "INSERT INTO orvel.orvel_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '3', 1)",
                 nullptr, nullptr, nullptr);
    return db;
}

// Counts the paint events that reach the widgets of the module's windows.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) ++paints;
        return false;
    }
};

void runLoop(const Entries &e, const ErpDatabaseHandle &handle) {
    e.dbsync(0, &handle, 0);
    check(std::strcmp(e.lastError(), "") == 0, std::string("DBSync: ") + e.lastError());
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    e.report(0, false);
    check(std::strcmp(e.lastError(), "") == 0, std::string("modeless report: ") + e.lastError());
    QWidget *window = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible()) window = w;
    check(window != nullptr, "no window of the module is shown");
    check(counter.paints == 0, "painted before the host's loop ran");
    // The host's own loop: it serves the module's window like any of its own.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (counter.paints > 0) QCoreApplication::quit();
    });
    poll.start(20);
    QTimer::singleShot(20000, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    check(counter.paints > 0, "the host's event loop never painted the modeless window");
    if (window) window->close();
    qApp->removeEventFilter(&counter);
}

void runCore(const Entries &e, const ErpDatabaseHandle &handle) {
    const std::string expected = "no display: the host's Qt application is a QCoreApplication";
    e.dbsync(0, &handle, 0);
    check(std::string(e.lastError()).rfind(expected, 0) == 0, std::string("DBSync: ") + e.lastError());
    e.report(0, true);
    check(std::string(e.lastError()).rfind(expected, 0) == 0, std::string("report: ") + e.lastError());
    std::printf("host still running after: %s\n", e.lastError());
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PLUGIN SQLITE_DIR loop|core\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[3];
    std::unique_ptr<QCoreApplication> app;
    if (mode == "loop") app = std::make_unique<QApplication>(argc, argv);
    else app = std::make_unique<QCoreApplication>(argc, argv);

    sqlite3 *db = openDatabase(argv[2]);
    void *lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "dlopen: %s\n", dlerror());
        return 2;
    }
    Entries e{};
    e.dbsync = reinterpret_cast<decltype(e.dbsync)>(dlsym(lib, "DBSync"));
    e.report = reinterpret_cast<decltype(e.report)>(dlsym(lib, "Ex_F_RDemonstrativoFreteCompraMateriaPrima"));
    e.libexit = reinterpret_cast<decltype(e.libexit)>(dlsym(lib, "LibExit"));
    e.lastError = reinterpret_cast<decltype(e.lastError)>(dlsym(lib, "LibLastError"));
    if (!e.dbsync || !e.report || !e.libexit || !e.lastError) {
        std::fprintf(stderr, "missing entry\n");
        return 2;
    }
    const ErpDatabaseHandle handle{sizeof(ErpDatabaseHandle), ERP_DRIVER_SQLITE, db};
    if (mode == "loop") runLoop(e, handle);
    else runCore(e, handle);
    e.libexit();
    check(std::strcmp(e.lastError(), "") == 0, std::string("LibExit: ") + e.lastError());
    dlclose(lib);
    sqlite3_close(db);
    app.reset();
    if (failures) std::fprintf(stderr, "%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}
