/* A host program written in C, as an ERP host would call the plug-in: it opens its own
 * database connection, writes the session rows, loads the plug-in with dlopen and calls its
 * entries. One scenario per run:
 *
 *   host PLUGIN sqlite|pg TARGET SCENARIO
 *
 * TARGET is a SQLite database directory (one <schema>.db per schema) or a libpq conninfo.
 * Exit status 0 when every check held; each failed check is printed on stderr. */

#define _POSIX_C_SOURCE 200809L
#define _DEFAULT_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "erp_plugin.h"
#include "erp_plugin_diag.h"

typedef void (*DBSyncFn)(int32_t, const ErpDatabaseHandle *, int32_t);
typedef void (*ReportFn)(int32_t, bool);
typedef void (*ExitFn)(void);
typedef const char *(*LastErrorFn)(void);
typedef int32_t (*LanguageFn)(void);

static struct {
    void *lib;
    DBSyncFn dbsync;
    ReportFn report;
    ExitFn libexit;
    LastErrorFn lastError;
    LanguageFn language;
} plugin;

static int failures = 0;

#define CHECK(cond, ...)                                                       \
    do {                                                                       \
        if (!(cond)) {                                                         \
            fprintf(stderr, "%s:%d: check failed: %s: ", __FILE__, __LINE__, #cond); \
            fprintf(stderr, __VA_ARGS__);                                      \
            fprintf(stderr, "\n");                                             \
            ++failures;                                                        \
        }                                                                      \
    } while (0)

/* ---- the host's own database connection ---- */

typedef struct Conn {
    uint32_t driver;
    sqlite3 *lite;
    PGconn *pg;
} Conn;

static const char *const schemas[] = {"orvel", "orvel_fis", "orvel_pec", "orvel_ven", "orvel_mat", "orvel_fin", "orvel_pcp"};

static Conn open_conn(const char *kind, const char *target, int attach) {
    Conn c;
    memset(&c, 0, sizeof c);
    if (strcmp(kind, "sqlite") == 0) {
        c.driver = ERP_DRIVER_SQLITE;
        if (sqlite3_open(":memory:", &c.lite) != SQLITE_OK) {
            fprintf(stderr, "cannot open sqlite\n");
            exit(2);
        }
        sqlite3_busy_timeout(c.lite, 10000); /* other hosts write to the same files */
        for (size_t i = 0; attach && i < sizeof schemas / sizeof schemas[0]; ++i) {
            char *sql = sqlite3_mprintf("ATTACH '%q/%q.db' AS %s", target, schemas[i], schemas[i]);
            char *err = NULL;
            if (sqlite3_exec(c.lite, sql, NULL, NULL, &err) != SQLITE_OK) {
                fprintf(stderr, "attach failed: %s\n", err);
                exit(2);
            }
            sqlite3_free(sql);
        }
    } else {
        c.driver = ERP_DRIVER_POSTGRESQL;
        c.pg = PQconnectdb(target);
        if (PQstatus(c.pg) != CONNECTION_OK) {
            fprintf(stderr, "cannot connect: %s\n", PQerrorMessage(c.pg));
            exit(2);
        }
    }
    return c;
}

static void close_conn(Conn *c) {
    if (c->lite) sqlite3_close(c->lite);
    if (c->pg) PQfinish(c->pg);
    memset(c, 0, sizeof *c);
}

static ErpDatabaseHandle handle_of(const Conn *c) {
    ErpDatabaseHandle h;
    h.size = sizeof h;
    h.driver = c->driver;
    h.native = c->driver == ERP_DRIVER_SQLITE ? (void *)c->lite : (void *)c->pg;
    return h;
}

/* Runs a statement with up to three text parameters (NULL = SQL null); returns the first
 * column of the first row as an integer (0 when none), -1 on failure. */
static long run(const Conn *c, const char *sql, int n, const char *p1, const char *p2, const char *p3) {
    const char *params[3] = {p1, p2, p3};
    long result = 0;
    if (c->lite) {
        sqlite3_stmt *st = NULL;
        if (sqlite3_prepare_v2(c->lite, sql, -1, &st, NULL) != SQLITE_OK) return -1;
        for (int i = 0; i < n; ++i) {
            if (params[i]) sqlite3_bind_text(st, i + 1, params[i], -1, SQLITE_TRANSIENT);
            else sqlite3_bind_null(st, i + 1);
        }
        int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) result = (long)sqlite3_column_int64(st, 0);
        else if (rc != SQLITE_DONE) result = -1;
        sqlite3_finalize(st);
    } else {
        PGresult *r = PQexecParams(c->pg, sql, n, NULL, params, NULL, NULL, 0);
        ExecStatusType s = PQresultStatus(r);
        if (s == PGRES_TUPLES_OK && PQntuples(r) > 0) result = atol(PQgetvalue(r, 0, 0));
        else if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK) result = -1;
        PQclear(r);
    }
    return result;
}

static void write_session(const Conn *c, const char *name, const char *value, const char *order) {
    const char *sql = c->lite ? "INSERT INTO orvel.orvel_session (name, c_value, n_value) VALUES (?1, ?2, ?3)"
                              : "INSERT INTO orvel.orvel_session (name, c_value, n_value) VALUES ($1, $2, $3::numeric)";
    CHECK(run(c, sql, 3, name, value, order) == 0, "writing session row %s", name);
}

static long session_rows(const Conn *c, const char *pattern) {
    const char *sql = c->lite ? "SELECT count(*) FROM orvel.orvel_session WHERE name LIKE ?1"
                              : "SELECT count(*) FROM orvel.orvel_session WHERE name LIKE $1";
    return run(c, sql, 1, pattern, NULL, NULL);
}

/* Every session row, the other hosts' included: the table behind the view. */
static long all_rows(const Conn *c, const char *pattern) {
    const char *sql = c->lite ? "SELECT count(*) FROM orvel.orvel_session_rows WHERE name LIKE ?1"
                              : "SELECT count(*) FROM orvel.orvel_session_rows WHERE name LIKE $1";
    return run(c, sql, 1, pattern, NULL, NULL);
}

static void clear_session(const Conn *c) { run(c, "DELETE FROM orvel.orvel_session", 0, NULL, NULL, NULL); }

/* ---- the plug-in ---- */

static void load_plugin(const char *path) {
    plugin.lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!plugin.lib) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        exit(2);
    }
    plugin.dbsync = (DBSyncFn)dlsym(plugin.lib, "DBSync");
    plugin.report = (ReportFn)dlsym(plugin.lib, "Ex_F_RDemonstrativoFreteCompraMateriaPrima");
    plugin.libexit = (ExitFn)dlsym(plugin.lib, "LibExit");
    plugin.lastError = (LastErrorFn)dlsym(plugin.lib, "LibLastError");
    plugin.language = (LanguageFn)dlsym(plugin.lib, "LibActiveLanguage");
    if (!plugin.dbsync || !plugin.report || !plugin.libexit || !plugin.lastError || !plugin.language) {
        fprintf(stderr, "missing entry: %s\n", dlerror());
        exit(2);
    }
}

static const char *dbsync(const ErpDatabaseHandle *h) {
    plugin.dbsync(0, h, 0);
    return plugin.lastError();
}

static const char *dbsync_conn(const Conn *c) {
    ErpDatabaseHandle h = handle_of(c);
    return dbsync(&h);
}

static int contains(const char *text, const char *part) { return text && strstr(text, part) != NULL; }

/* ---- scenarios ---- */

/* The documented order: session rows, DBSync, (reports), LibExit; then nothing more works. */
static void scenario_flow(const char *kind, const char *target) {
    Conn c = open_conn(kind, target, 1);
    clear_session(&c);
    write_session(&c, "*BDE*SERVER NAME", "host database", "1");
    write_session(&c, "*BDE*USER NAME", "maria", "2");
    write_session(&c, "*BDE*LANGUAGE", "2", "3");
    write_session(&c, "OUTRA COISA", "fica", "4");

    const char *err = dbsync_conn(&c);
    CHECK(strcmp(err, "") == 0, "DBSync: %s", err);
    CHECK(session_rows(&c, "*BDE*%") == 0, "parameters consumed");
    CHECK(session_rows(&c, "OUTRA%") == 1, "other rows kept");
    CHECK(plugin.language() == 2, "language %d", plugin.language());

    /* A second DBSync finds no parameters: language back to Portuguese. */
    err = dbsync_conn(&c);
    CHECK(strcmp(err, "") == 0, "second DBSync: %s", err);
    CHECK(plugin.language() == 1, "language after empty DBSync %d", plugin.language());

    write_session(&c, "*BDE*LANGUAGE", "3", "1");
    err = dbsync_conn(&c);
    CHECK(strcmp(err, "") == 0 && plugin.language() == 3, "third DBSync: %s / %d", err, plugin.language());

    plugin.libexit();
    CHECK(strcmp(plugin.lastError(), "") == 0, "LibExit: %s", plugin.lastError());
    CHECK(plugin.language() == 0, "language after LibExit %d", plugin.language());
    plugin.libexit();
    CHECK(contains(plugin.lastError(), "module released"), "second LibExit: %s", plugin.lastError());
    write_session(&c, "*BDE*LANGUAGE", "2", "1");
    err = dbsync_conn(&c);
    CHECK(contains(err, "module released"), "DBSync after LibExit: %s", err);
    CHECK(session_rows(&c, "*BDE*%") == 1, "nothing read after LibExit");
    plugin.report(0, true);
    CHECK(contains(plugin.lastError(), "module released"), "report after LibExit: %s", plugin.lastError());

    /* The host's connection was only borrowed. */
    CHECK(run(&c, "SELECT 1", 0, NULL, NULL, NULL) == 1, "host connection still open");
    close_conn(&c);
}

static void scenario_languages(const char *kind, const char *target) {
    static const struct { const char *value; int expected; } cases[] = {
        {"2", 2}, {"", 1}, {"3", 3}, {"abc", 1}, {" 2 ", 2}, {"9", 2} /* out of range: kept */,
        {"2.5", 1}, {NULL, 1} /* no LANGUAGE row */, {"3", 3}, {"0", 3},
    };
    Conn c = open_conn(kind, target, 1);
    clear_session(&c);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        if (cases[i].value) write_session(&c, "*BDE*LANGUAGE", cases[i].value, "1");
        else write_session(&c, "*BDE*SERVER NAME", "x", "1");
        const char *err = dbsync_conn(&c);
        CHECK(strcmp(err, "") == 0, "DBSync: %s", err);
        CHECK(plugin.language() == cases[i].expected, "LANGUAGE '%s' gave %d, expected %d",
              cases[i].value ? cases[i].value : "(none)", plugin.language(), cases[i].expected);
    }
    plugin.libexit();
    close_conn(&c);
}

/* Bad handles are refused with a message and change nothing. */
static void scenario_refused(const char *kind, const char *target) {
    Conn c = open_conn(kind, target, 1);
    clear_session(&c);
    write_session(&c, "*BDE*LANGUAGE", "2", "1");
    CHECK(strcmp(dbsync_conn(&c), "") == 0, "first DBSync: %s", plugin.lastError());
    write_session(&c, "*BDE*LANGUAGE", "3", "1");

    ErpDatabaseHandle good = handle_of(&c);
    struct { ErpDatabaseHandle h; int null; const char *expected; } cases[6];
    memset(cases, 0, sizeof cases);
    cases[0].null = 1, cases[0].expected = "no database handle";
    cases[1].h = good, cases[1].h.size = 4, cases[1].expected = "expected";
    cases[2].h = good, cases[2].h.size = sizeof good + 8, cases[2].expected = "expected";
    cases[3].h = good, cases[3].h.driver = 0, cases[3].expected = "unknown database driver 0";
    cases[4].h = good, cases[4].h.driver = 99, cases[4].expected = "unknown database driver 99";
    cases[5].h = good, cases[5].h.native = NULL, cases[5].expected = "holds no connection";
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const char *err = dbsync(cases[i].null ? NULL : &cases[i].h);
        CHECK(contains(err, cases[i].expected), "case %zu: '%s'", i, err);
        CHECK(plugin.language() == 2, "case %zu changed the language to %d", i, plugin.language());
        CHECK(session_rows(&c, "*BDE*%") == 1, "case %zu read the session rows", i);
    }
    CHECK(strcmp(dbsync_conn(&c), "") == 0 && plugin.language() == 3, "DBSync after refusals: %s", plugin.lastError());
    plugin.libexit();
    CHECK(strcmp(plugin.lastError(), "") == 0, "LibExit: %s", plugin.lastError());
    close_conn(&c);
}

/* A host connection that cannot answer: the failure is reported, and a later good call works. */
static void scenario_broken(const char *kind, const char *target) {
    Conn good = open_conn(kind, target, 1);
    clear_session(&good);
    const char *err;
    if (good.lite) {
        Conn bare = open_conn(kind, target, 0); /* no schemas: no session table */
        err = dbsync_conn(&bare);
        CHECK(contains(err, "orvel_session"), "bare connection: '%s'", err);
        close_conn(&bare);
    } else {
        Conn doomed = open_conn(kind, target, 1);
        char pid[32];
        snprintf(pid, sizeof pid, "%d", PQbackendPID(doomed.pg));
        CHECK(run(&good, "SELECT pg_terminate_backend($1::int)::int", 1, pid, NULL, NULL) == 1, "terminate");
        err = dbsync_conn(&doomed);
        CHECK(strlen(err) > 0, "DBSync on a connection whose server went away reported nothing");
        close_conn(&doomed);
    }
    write_session(&good, "*BDE*LANGUAGE", "3", "1");
    err = dbsync_conn(&good);
    CHECK(strcmp(err, "") == 0 && plugin.language() == 3, "DBSync after the failure: '%s' %d", err, plugin.language());
    plugin.libexit();
    close_conn(&good);
}

static void scenario_exit_only(void) {
    CHECK(plugin.language() == 0, "language before load %d", plugin.language());
    plugin.libexit();
    CHECK(strcmp(plugin.lastError(), "") == 0, "LibExit: %s", plugin.lastError());
    plugin.libexit();
    CHECK(contains(plugin.lastError(), "module released"), "second LibExit: %s", plugin.lastError());
}

/* Loaded, used and unloaded again, as a host that opens the module for each use does: every
 * round must give back what it took (the leak checker of a sanitizer build sees it). */
static void scenario_reload(const char *kind, const char *target, const char *path) {
    enum { kRounds = 4 };
    for (int round = 0; round < kRounds; ++round) {
        if (round > 0) load_plugin(path);
        Conn c = open_conn(kind, target, 1);
        clear_session(&c);
        write_session(&c, "*BDE*LANGUAGE", "2", "1");
        const char *err = dbsync_conn(&c);
        CHECK(strcmp(err, "") == 0, "round %d DBSync: %s", round, err);
        plugin.report(0, false);
        CHECK(contains(plugin.lastError(), "no event loop"), "round %d modeless report: %s", round, plugin.lastError());
        plugin.libexit();
        CHECK(strcmp(plugin.lastError(), "") == 0, "round %d LibExit: %s", round, plugin.lastError());
        if (round < kRounds - 1) {
            dlclose(plugin.lib);
            /* Really gone: the next round starts from a fresh load, not the released module. */
            void *still = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
            CHECK(still == NULL, "round %d: the library stayed loaded after dlclose", round);
            if (still) dlclose(still);
        }
        /* The host's connection outlives the library: nothing of the module may be left on it. */
        CHECK(run(&c, "SELECT 1", 0, NULL, NULL, NULL) == 1, "round %d: host connection after unload", round);
        close_conn(&c);
    }
}

/* Run without a display: every entry that needs a window refuses, nothing is read, and this
 * process goes on to the end. EXPECT names what the message must say. */
static void scenario_no_display(const char *kind, const char *target) {
    Conn c = open_conn(kind, target, 1);
    clear_session(&c);
    write_session(&c, "*BDE*LANGUAGE", "2", "1");
    char err[1024];
    snprintf(err, sizeof err, "%s", dbsync_conn(&c));
    CHECK(strncmp(err, "no display: ", 12) == 0, "DBSync: '%s'", err);
    const char *expected = getenv("EXPECT");
    CHECK(expected && contains(err, expected), "DBSync: '%s' does not say '%s'", err, expected ? expected : "");
    CHECK(session_rows(&c, "*BDE*%") == 1, "the session rows were read without a display");
    CHECK(plugin.language() == 0, "language %d", plugin.language());
    plugin.report(0, true);
    CHECK(strncmp(plugin.lastError(), "no display: ", 12) == 0, "report: '%s'", plugin.lastError());
    plugin.report(0, false);
    CHECK(strncmp(plugin.lastError(), "no display: ", 12) == 0, "modeless report: '%s'", plugin.lastError());
    plugin.libexit();
    CHECK(strcmp(plugin.lastError(), "") == 0, "LibExit: %s", plugin.lastError());
    CHECK(run(&c, "SELECT 1", 0, NULL, NULL, NULL) == 1, "host connection after the refusals");
    close_conn(&c);
    printf("host still running after: %s\n", err);
}

/* A host without Qt runs no Qt event loop: a modeless window is refused, a modal one is not. */
static void scenario_modeless(const char *kind, const char *target) {
    Conn c = open_conn(kind, target, 1);
    clear_session(&c);
    write_session(&c, "*BDE*LANGUAGE", "3", "1");
    CHECK(strcmp(dbsync_conn(&c), "") == 0, "DBSync: %s", plugin.lastError());
    plugin.report(0, false);
    CHECK(strncmp(plugin.lastError(), "no event loop: ", 15) == 0, "modeless report: '%s'", plugin.lastError());
    plugin.report(0, false);
    CHECK(strncmp(plugin.lastError(), "no event loop: ", 15) == 0, "second modeless report: '%s'", plugin.lastError());
    CHECK(plugin.language() == 3, "the refusal changed the language to %d", plugin.language());
    plugin.libexit();
    CHECK(strcmp(plugin.lastError(), "") == 0, "LibExit: %s", plugin.lastError());
    close_conn(&c);
}

static void touch(const char *dir, const char *what, const char *who) {
    char path[4096];
    snprintf(path, sizeof path, "%s/%s-%s", dir, what, who);
    FILE *f = fopen(path, "w");
    if (f) fclose(f);
}

/* Waits (up to 20 s) until the other host has been there. */
static int wait_for(const char *dir, const char *what, const char *who) {
    char path[4096];
    snprintf(path, sizeof path, "%s/%s-%s", dir, what, who);
    for (int i = 0; i < 400; ++i) {
        if (access(path, F_OK) == 0) return 1;
        usleep(50000);
    }
    return 0;
}

/* One of two hosts at once on one database (ME and OTHER: their languages, SYNC_DIR: where
 * they meet). Both write their rows, then both hand them over: each reads only its own. */
static void scenario_pair(const char *kind, const char *target) {
    const char *dir = getenv("SYNC_DIR"), *me = getenv("ME"), *other = getenv("OTHER");
    if (!dir || !me || !other) {
        fprintf(stderr, "pair needs SYNC_DIR, ME and OTHER\n");
        exit(2);
    }
    Conn c = open_conn(kind, target, 1);
    write_session(&c, "*BDE*LANGUAGE", me, "1");
    write_session(&c, "*BDE*HOST", me, "2");
    touch(dir, "written", me);
    CHECK(wait_for(dir, "written", other), "host %s never wrote its rows", other);
    CHECK(session_rows(&c, "*BDE*%") == 2, "host %s sees %ld rows, its own are 2", me, session_rows(&c, "*BDE*%"));
    CHECK(all_rows(&c, "*BDE*%") == 4, "both hosts' rows are there: %ld", all_rows(&c, "*BDE*%"));
    touch(dir, "counted", me);
    CHECK(wait_for(dir, "counted", other), "host %s never counted the rows", other);
    const char *err = dbsync_conn(&c);
    CHECK(strcmp(err, "") == 0, "DBSync: %s", err);
    CHECK(plugin.language() == atoi(me), "host %s got language %d", me, plugin.language());
    CHECK(session_rows(&c, "*BDE*%") == 0, "host %s: own rows consumed", me);
    touch(dir, "synced", me);
    CHECK(wait_for(dir, "synced", other), "host %s never handed its rows over", other);
    CHECK(all_rows(&c, "*BDE*%") == 0, "rows left after both hand-overs: %ld", all_rows(&c, "*BDE*%"));
    plugin.libexit();
    close_conn(&c);
}

/* A host that writes its rows and is killed before DBSync. */
static void scenario_die(const char *kind, const char *target) {
    Conn c = open_conn(kind, target, 1);
    write_session(&c, "*BDE*LANGUAGE", "2", "1");
    write_session(&c, "*BDE*STALE", "dead host", "2");
    fflush(NULL);
    raise(SIGKILL);
}

/* The next host: the dead one's rows are neither read nor deleted by it. PostgreSQL drops the
 * rows of a session that has ended when rows are written; SQLite leaves them alone. */
static void scenario_after_dead(const char *kind, const char *target) {
    Conn c = open_conn(kind, target, 1);
    CHECK(all_rows(&c, "*BDE*STALE") == 1, "the dead host's row is not there");
    CHECK(session_rows(&c, "*BDE*%") == 0, "the dead host's rows are visible: %ld", session_rows(&c, "*BDE*%"));
    if (c.pg) {
        /* Its backend ends once it notices the client went away. */
        long alive = 1;
        for (int i = 0; i < 200 && alive != 0; ++i) {
            alive = run(&c, "SELECT count(*) FROM pg_stat_activity a JOIN orvel.orvel_session_rows r "
                            "ON a.pid = r.backend_pid WHERE r.name = '*BDE*STALE'", 0, NULL, NULL, NULL);
            if (alive) usleep(50000);
        }
        CHECK(alive == 0, "the dead host's backend is still there");
    }
    write_session(&c, "*BDE*SERVER NAME", "next host", "1");
    if (c.pg) CHECK(all_rows(&c, "*BDE*%") == 1, "the ended session's rows stayed: %ld", all_rows(&c, "*BDE*%"));
    else CHECK(all_rows(&c, "*BDE*%") == 3, "another process's rows were touched: %ld", all_rows(&c, "*BDE*%"));
    const char *err = dbsync_conn(&c);
    CHECK(strcmp(err, "") == 0, "DBSync: %s", err);
    CHECK(plugin.language() == 1, "the dead host's LANGUAGE was read: %d", plugin.language());
    CHECK(session_rows(&c, "*BDE*%") == 0, "own rows consumed");
    if (!c.pg) CHECK(all_rows(&c, "*BDE*%") == 2, "the dead host's rows were deleted: %ld", all_rows(&c, "*BDE*%"));
    plugin.libexit();
    close_conn(&c);
}

int main(int argc, char **argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: %s PLUGIN sqlite|pg TARGET SCENARIO\n", argv[0]);
        return 2;
    }
    const char *kind = argv[2], *target = argv[3], *scenario = argv[4];
    load_plugin(argv[1]);
    if (strcmp(scenario, "flow") == 0) scenario_flow(kind, target);
    else if (strcmp(scenario, "languages") == 0) scenario_languages(kind, target);
    else if (strcmp(scenario, "refused") == 0) scenario_refused(kind, target);
    else if (strcmp(scenario, "broken") == 0) scenario_broken(kind, target);
    else if (strcmp(scenario, "exit-only") == 0) scenario_exit_only();
    else if (strcmp(scenario, "reload") == 0) scenario_reload(kind, target, argv[1]);
    else if (strcmp(scenario, "no-display") == 0) scenario_no_display(kind, target);
    else if (strcmp(scenario, "modeless") == 0) scenario_modeless(kind, target);
    else if (strcmp(scenario, "pair") == 0) scenario_pair(kind, target);
    else if (strcmp(scenario, "die") == 0) scenario_die(kind, target);
    else if (strcmp(scenario, "after-dead") == 0) scenario_after_dead(kind, target);
    else {
        fprintf(stderr, "unknown scenario %s\n", scenario);
        return 2;
    }
    dlclose(plugin.lib);
    if (failures) fprintf(stderr, "%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}
