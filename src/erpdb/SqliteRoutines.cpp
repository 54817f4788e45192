// The ERP routines on SQLite, as application-defined SQL functions.
//
// Each connection gets one state object (user, current company, prepared statements), shared by
// its functions as user data and freed when the last of them is destroyed. The report query
// calls the table-reading functions once per lot row, so their statements are prepared once per
// connection. Prepared statements would keep sqlite3_close from closing the connection, so they
// are finalized when the connection starts to close (the trace CLOSE event).

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <unistd.h>
#include <sqlite3.h>
#include <unordered_map>
#include <vector>

#include "db/Database.h"
#include "db/SqliteHook.h"
#include "db/Types.h"
#include "erpdb/ErpDb.h"

namespace erpdb {
namespace {

enum Stmt { PesoVivo, PesoCarcaca, Funrural, Fundesa, Permissao, StmtCount };

const char *const kStmtSql[StmtCount] = {
    "SELECT sum(peso_vivo) FROM orvel_pec.animal_lote_abate WHERE id_lote_abate = ?1 AND sexo = ?2",
    "SELECT sum(peso_carcaca) FROM orvel_pec.animal_lote_abate WHERE id_lote_abate = ?1 AND sexo = ?2",
    "SELECT p.aliquota_funrural FROM orvel_pec.ordem_compra_gado o "
    "JOIN orvel_pec.parametros p ON p.codigo_empresa = o.codigo_empresa WHERE o.id_ordem_compra_gado = ?1",
    "SELECT f.valor_cabeca FROM orvel_pec.ordem_compra_gado o "
    "JOIN orvel_pec.fundesa_especie f ON f.codigo_empresa = o.codigo_empresa "
    "WHERE o.id_ordem_compra_gado = ?1 AND f.id_especie_gado = ?2",
    // usuario compares without regard to case (declared COLLATE NOCASE)
    "SELECT CASE WHEN EXISTS (SELECT 1 FROM orvel.permissao_empresa WHERE usuario = ?1 AND codigo_empresa = ?2) THEN 1 "
    "            WHEN EXISTS (SELECT 1 FROM orvel.permissao_empresa WHERE usuario = ?1) THEN 0 ELSE 1 END",
};

struct ConnState {
    sqlite3 *db = nullptr;
    QByteArray user;  // UTF-8
    bool hasCompany = false;
    sqlite3_int64 company = 0;
    sqlite3_stmt *stmts[StmtCount] = {};
    std::atomic<int> refs{0};

    void finalizeAll() {
        for (auto &s : stmts) {
            sqlite3_finalize(s);
            s = nullptr;
        }
    }
};

std::mutex &registryMutex() {
    static std::mutex m;
    return m;
}
std::unordered_map<sqlite3 *, ConnState *> &registry() {
    static std::unordered_map<sqlite3 *, ConnState *> r;
    return r;
}

void releaseState(void *p) {
    auto *s = static_cast<ConnState *>(p);
    if (--s->refs > 0) return;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        auto it = registry().find(s->db);
        if (it != registry().end() && it->second == s) registry().erase(it);
    }
    s->finalizeAll();
    delete s;
}

int traceClose(unsigned type, void *ctx, void *, void *) {
    if (type == SQLITE_TRACE_CLOSE) static_cast<ConnState *>(ctx)->finalizeAll();
    return 0;
}

ConnState *state(sqlite3_context *ctx) { return static_cast<ConnState *>(sqlite3_user_data(ctx)); }

// Runs one cached statement with the function's arguments bound in order and returns its
// single value. Null arguments give null without a lookup.
void lookup(sqlite3_context *ctx, Stmt which, int argc, sqlite3_value **argv, int firstBind = 1) {
    ConnState *s = state(ctx);
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    sqlite3_stmt *&st = s->stmts[which];
    if (!st && sqlite3_prepare_v3(s->db, kStmtSql[which], -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        sqlite3_result_error(ctx, sqlite3_errmsg(s->db), -1);
        st = nullptr;
        return;
    }
    for (int i = 0; i < argc; ++i) sqlite3_bind_value(st, firstBind + i, argv[i]);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        sqlite3_result_value(ctx, sqlite3_column_value(st, 0));
    else if (rc == SQLITE_DONE)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_error(ctx, sqlite3_errmsg(s->db), -1);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

void fnGetEmpresa(sqlite3_context *ctx, int, sqlite3_value **) {
    ConnState *s = state(ctx);
    if (s->hasCompany) sqlite3_result_int64(ctx, s->company);
    else sqlite3_result_null(ctx);
}

void fnSetEmpresa(sqlite3_context *ctx, int, sqlite3_value **argv) {
    ConnState *s = state(ctx);
    sqlite3_value *v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_NULL ||
        (sqlite3_value_type(v) == SQLITE_TEXT && sqlite3_value_bytes(v) == 0)) {
        s->hasCompany = false;
    } else {
        const int t = sqlite3_value_numeric_type(v);
        if (t != SQLITE_INTEGER && t != SQLITE_FLOAT) {
            sqlite3_result_error(ctx, "set_empresa: the company code must be a number", -1);
            return;
        }
        // Codes bound as floating-point numbers (1.0) name the same company.
        s->company = t == SQLITE_INTEGER ? sqlite3_value_int64(v) : sqlite3_int64(std::llround(sqlite3_value_double(v)));
        s->hasCompany = true;
    }
    fnGetEmpresa(ctx, 0, nullptr);
}

void fnNls(sqlite3_context *ctx, int, sqlite3_value **) { sqlite3_result_null(ctx); }

void fnDbUser(sqlite3_context *ctx, int, sqlite3_value **) {
    ConnState *s = state(ctx);
    sqlite3_result_text(ctx, s->user.constData(), int(s->user.size()), SQLITE_TRANSIENT);
}

void fnPermissao(sqlite3_context *ctx, int, sqlite3_value **argv) {
    ConnState *s = state(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    sqlite3_stmt *&st = s->stmts[Permissao];
    if (!st && sqlite3_prepare_v3(s->db, kStmtSql[Permissao], -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        sqlite3_result_error(ctx, sqlite3_errmsg(s->db), -1);
        st = nullptr;
        return;
    }
    sqlite3_bind_text(st, 1, s->user.constData(), int(s->user.size()), SQLITE_STATIC);
    sqlite3_bind_value(st, 2, argv[0]);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) sqlite3_result_int(ctx, sqlite3_column_int(st, 0));
    else sqlite3_result_error(ctx, sqlite3_errmsg(s->db), -1);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

void fnMensagemErro(sqlite3_context *ctx, int, sqlite3_value **argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *txt = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QByteArray out = mensagemErro(QString::fromUtf8(txt, sqlite3_value_bytes(argv[0]))).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void fnPesoVivo(sqlite3_context *ctx, int argc, sqlite3_value **argv) { lookup(ctx, PesoVivo, argc, argv); }
void fnPesoCarcaca(sqlite3_context *ctx, int argc, sqlite3_value **argv) { lookup(ctx, PesoCarcaca, argc, argv); }
void fnFunrural(sqlite3_context *ctx, int argc, sqlite3_value **argv) { lookup(ctx, Funrural, argc, argv); }
void fnFundesa(sqlite3_context *ctx, int argc, sqlite3_value **argv) { lookup(ctx, Fundesa, argc, argv); }

struct FnDef {
    const char *name;
    int nArg;
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
    bool deterministic;
};

const FnDef kFunctions[] = {
    {"get_empresa", 0, fnGetEmpresa, false},
    {"set_empresa", 1, fnSetEmpresa, false},
    {"set_nls_parameters", 0, fnNls, false},
    {"db_user", 0, fnDbUser, false},
    {"permissao_empresa", 1, fnPermissao, false},
    {"mensagem_erro", 1, fnMensagemErro, true},
    {"peso_vivo_lote", 2, fnPesoVivo, false},
    {"peso_carcaca_lote", 2, fnPesoCarcaca, false},
    {"aliquta_funrural_pecuarista", 1, fnFunrural, false},
    {"valor_fundesa_cabeca", 2, fnFundesa, false},
};

// A host and the plug-in each carry their own copy of these routines: when the other copy has
// registered them on this connection already, its company (and user, unless one is named)
// carry over to ours instead of being lost.
void inheritSession(sqlite3 *conn, ConnState &s, bool takeUser) {
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(conn, "SELECT get_empresa(), db_user()", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return;  // not registered by anyone yet
    }
    if (sqlite3_step(st) == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) != SQLITE_NULL) {
            s.company = sqlite3_column_int64(st, 0);
            s.hasCompany = true;
        }
        if (takeUser && sqlite3_column_type(st, 1) == SQLITE_TEXT)
            s.user = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)), sqlite3_column_bytes(st, 1));
    }
    sqlite3_finalize(st);
}

// The statement report reads some hundred megabytes of lots, animals and invoices in index
// order, going back to the same pages many times; SQLite's default page cache (2 MB per
// attached file) would read most of them from the file again. The cache grows only as it is used.
void sizePageCaches(sqlite3 *conn) {
    for (const QString &schema : schemaNames()) {
        const QByteArray sql = "PRAGMA " + schema.toLatin1() + ".cache_size = -32768";
        sqlite3_exec(conn, sql.constData(), nullptr, nullptr, nullptr);  // absent schema: nothing to size
    }
}

// ---- the owner of the session hand-over rows ----
//
// One process, one owner: the host and the plug-in share one connection in one process, and
// both copies of these routines must name the same owner. Boot, process id and start time
// together never name another process, alive or dead.

QByteArray readFile(const char *path) {
    QByteArray out;
    if (FILE *f = std::fopen(path, "rb")) {
        char buf[1024];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, qsizetype(n));
        std::fclose(f);
    }
    return out;
}

QByteArray computeSessionOwner() {
    const QByteArray boot = readFile("/proc/sys/kernel/random/boot_id").trimmed();
    // Field 22 of /proc/self/stat, counted after the command name (which may hold spaces).
    const QByteArray stat = readFile("/proc/self/stat");
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const QByteArray started = fields.size() > 19 ? fields.at(19) : QByteArray("?");
    return boot + '/' + QByteArray::number(qint64(getpid())) + '/' + started;
}

const QByteArray &sessionOwnerValue() {
    static const QByteArray v = computeSessionOwner();
    return v;
}

void fnSessionOwner(sqlite3_context *ctx, int, sqlite3_value **) {
    const QByteArray &v = sessionOwnerValue();
    sqlite3_result_text(ctx, v.constData(), int(v.size()), SQLITE_STATIC);
}

std::mutex &ownerMutex() {
    static std::mutex m;
    return m;
}
// Connections holding our orvel_session_owner; each leaves when its function is destroyed.
std::unordered_map<sqlite3 *, int> &ownerHolders() {
    static std::unordered_map<sqlite3 *, int> h;
    return h;
}

void ownerReleased(void *conn) {
    std::lock_guard<std::mutex> lock(ownerMutex());
    ownerHolders().erase(static_cast<sqlite3 *>(conn));
}

constexpr int kOwnerFlags = SQLITE_UTF8 | SQLITE_INNOCUOUS;

int registerOwnerOn(sqlite3 *conn) {
    const int rc =
        sqlite3_create_function_v2(conn, "orvel_session_owner", 0, kOwnerFlags, conn, fnSessionOwner, nullptr, nullptr, ownerReleased);
    if (rc == SQLITE_OK) {
        std::lock_guard<std::mutex> lock(ownerMutex());
        ownerHolders()[conn] = 1;
    }
    return rc;
}

int ownerAutoExtension(sqlite3 *conn, char **, const sqlite3_api_routines *) {
    registerOwnerOn(conn);
    return SQLITE_OK;
}

}  // namespace

void registerSessionOwner(sqlite3 *conn) {
    if (conn && registerOwnerOn(conn) != SQLITE_OK)
        throw db::Error(QStringLiteral("cannot register the SQL function orvel_session_owner: %1")
                            .arg(QString::fromUtf8(sqlite3_errmsg(conn))));
}

void installSessionOwnerForNewConnections() {
    // Made now, before the caller's own static object is complete, so that they outlive it
    // and its destructor may still call withdrawSessionOwner.
    (void)ownerMutex();
    (void)ownerHolders();
    (void)sessionOwnerValue();
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&ownerAutoExtension));
}

void withdrawSessionOwner() {
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&ownerAutoExtension));
    std::vector<sqlite3 *> conns;
    {
        std::lock_guard<std::mutex> lock(ownerMutex());
        for (const auto &entry : ownerHolders()) conns.push_back(entry.first);
    }
    for (sqlite3 *conn : conns)
        sqlite3_create_function_v2(conn, "orvel_session_owner", 0, kOwnerFlags, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void registerSqliteRoutines(sqlite3 *conn, const QString &user) {
    if (!conn) return;
    registerSessionOwner(conn);
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        auto it = registry().find(conn);
        if (it != registry().end()) {
            // Already registered (a host did it before the db layer adopted the connection):
            // keep the company, take a named user.
            if (!user.isEmpty()) it->second->user = user.toUtf8();
            return;
        }
    }
    auto *s = new ConnState;
    s->db = conn;
    s->user = (user.isEmpty() ? db::osUserName() : user).toUtf8();
    inheritSession(conn, *s, user.isEmpty());
    s->refs = 1;  // held until every function is registered
    for (const FnDef &f : kFunctions) {
        ++s->refs;
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function_v2(conn, f.name, f.nArg, flags, s, f.fn, nullptr, nullptr, releaseState) != SQLITE_OK) {
            // sqlite3_create_function_v2 calls the destructor itself on failure.
            releaseState(s);
            throw db::Error(QStringLiteral("cannot register the SQL function %1: %2")
                                .arg(QString::fromLatin1(f.name), QString::fromUtf8(sqlite3_errmsg(conn))));
        }
    }
    sqlite3_trace_v2(conn, SQLITE_TRACE_CLOSE, traceClose, s);
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        registry()[conn] = s;
    }
    releaseState(s);  // from now on the functions hold it
    // A host's own connection keeps the host's settings.
    if (!user.isEmpty()) sizePageCaches(conn);
}

void withdrawSqliteRoutines() {
    std::vector<sqlite3 *> conns;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        for (const auto &entry : registry()) conns.push_back(entry.first);
    }
    for (sqlite3 *conn : conns) {
        sqlite3_trace_v2(conn, 0, nullptr, nullptr);
        // Deleting each function runs its destructor: the last one finalizes the statements.
        for (const FnDef &f : kFunctions) {
            const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
            sqlite3_create_function_v2(conn, f.name, f.nArg, flags, nullptr, nullptr, nullptr, nullptr, nullptr);
        }
    }
}

void installSqliteRoutines() {
    db::setSqliteConnectionHook(&registerSqliteRoutines);
    db::setSqliteDirectorySchemas(
        schemaNames(), QStringLiteral("\"%1\" is not an ERP database: %2 is missing (freight db init creates one)"));
}

}  // namespace erpdb
