// Runs the C host's scenarios against the plug-in on both backends.

#include <gtest/gtest.h>

#include "TestRun.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>
#include <csignal>
#include <sys/wait.h>

#include "../pg/PgTestDb.h"
#include "NoDisplay.h"
#include "erpdb/ErpDb.h"

namespace {

// Result of one shell command. status stays -1 when popen cannot start the shell. Otherwise it
// holds the exit code, or 128 plus the signal number when a signal ended the command, as a shell
// reports it. output holds stdout, and stderr as well, because callers append 2>&1.
struct Outcome {
    int status = -1;
    std::string output;
};

// Wraps s in single quotes for /bin/sh. Each quote inside becomes '\'' (close, escaped quote,
// reopen), so it's/erp becomes 'it'\''s/erp' and reaches the host as one argument.
std::string quoted(const QString &s) {
    QString q = s;
    q.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return "'" + q.toStdString() + "'";
}

// Runs cmd through the shell with popen and reads all its output before pclose, so the child
// cannot block on a full pipe while the test waits for it.
Outcome runCommand(const std::string &cmd) {
    Outcome o;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return o;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) o.output.append(buf, n);
    // pclose returns a wait status, not an exit code. It is decoded here so that a host killed by
    // SIGKILL reads as 128 + SIGKILL, the value the dead-host test compares against.
    const int raw = pclose(p);
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return o;
}

// env: an `env` argument list put in front of the host (unset or set variables).
Outcome runHost(const QString &kind, const QString &target, const char *scenario, const std::string &env = {}) {
    // Builds "env ARGS host plugin kind target scenario 2>&1". The env prefix appears only when
    // ARGS is given, so variables are set or unset (-u) for that one run without touching this
    // process's environment.
    return runCommand((env.empty() ? std::string() : "env " + env + " ") + FREIGHT_TEST_HOST + " " +
                      quoted(FREIGHT_PLUGIN) + " " + quoted(kind) + " " + quoted(target) + " " + scenario + " 2>&1");
}

// The parameter "sqlite" or "pg" picks the backend. Each test gets its own target: a path inside
// its own temporary directory for SQLite, or a freshly created database for PostgreSQL.
class Plugin : public ::testing::TestWithParam<const char *> {
protected:
    QTemporaryDir dir;
    std::unique_ptr<PgTestDb> pg;
    QString kind, target;

    void SetUp() override {
        kind = QString::fromLatin1(GetParam());
        if (kind == "pg") {
            pg = std::make_unique<PgTestDb>();
            // Skipping from SetUp ends the test before createSchema and the body run, so a missing
            // cluster reports a skip, not a failure.
            if (!pg->available()) GTEST_SKIP() << pg->skipReason().toStdString();
            target = pg->conninfo();
        } else {
            target = dir.filePath("erp");
        }
        // The schema is created by the test process before any host starts, so every scenario
        // finds it already in place on its target.
        erpdb::createSchema(target);
    }
    // The host makes its own checks. Here only exit status 0 is required, and the host's combined
    // output is printed when it differs.
    void expectScenario(const char *scenario) {
        const Outcome o = runHost(kind, target, scenario);
        EXPECT_EQ(o.status, 0) << scenario << ":\n" << o.output;
    }
};

}  // namespace

// Each test name maps to one scenario word that the host interprets. Both backends run every
// scenario through the parameterised fixture.
TEST_P(Plugin, DocumentedOrderThenReleased) { expectScenario("flow"); }
TEST_P(Plugin, LanguageFromTheSessionParameters) { expectScenario("languages"); }
TEST_P(Plugin, BadHandlesAreRefusedAndChangeNothing) { expectScenario("refused"); }
TEST_P(Plugin, ConnectionThatCannotAnswerIsReported) { expectScenario("broken"); }
TEST_P(Plugin, LibExitWithoutAnythingElse) { expectScenario("exit-only"); }
TEST_P(Plugin, LoadedAndUnloadedAgain) { expectScenario("reload"); }
TEST_P(Plugin, ModelessWithoutEventLoopIsRefused) { expectScenario("modeless"); }

// The session hand-over is private: two hosts at once each read and consume only their own rows.
TEST_P(Plugin, TwoHostsAtOnceEachTakeTheirOwnRows) {
    // SYNC_DIR is shared by the two hosts. ME and OTHER give each host its own id and its
    // partner's: 2 and 3 in one, 3 and 2 in the other.
    QTemporaryDir sync;
    auto host = [&](const char *me, const char *other) {
        return std::string("env SYNC_DIR=") + quoted(sync.path()) + " ME=" + me + " OTHER=" + other + " " +
               FREIGHT_TEST_HOST + " " + quoted(FREIGHT_PLUGIN) + " " + quoted(kind) + " " + quoted(target) + " pair 2>&1";
    };
    // Both hosts start in the background. The shell waits for each one and exits with the sum of
    // their statuses, so 0 means both succeeded.
    const Outcome o = runCommand(host("2", "3") + " & a=$!; " + host("3", "2") +
                                 " & b=$!; wait $a; ra=$?; wait $b; rb=$?; exit $((ra + rb))");
    EXPECT_EQ(o.status, 0) << o.output;
}

// Rows of a host killed before its DBSync are never read by the next one.
TEST_P(Plugin, StaleRowsOfADeadHostAreNotRead) {
    // The die scenario ends by SIGKILL, which the decoding in runCommand turns into 128 + SIGKILL.
    // after-dead then runs on the same target that holds the dead host's rows.
    const Outcome dead = runHost(kind, target, "die");
    EXPECT_EQ(dead.status, 128 + SIGKILL) << dead.output;
    expectScenario("after-dead");
}

// Without a display, Qt would end the host (abort, status 134): the host gets a refusal instead.
TEST_P(Plugin, NoDisplayIsRefusedAndTheHostGoesOn) {
    // env -u removes all four variables that can point Qt at a display or platform. Each case then
    // adds back only the ones it names.
    const std::string bare = "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE";
    const std::string dead = ":" + std::to_string(unusedDisplay());
    const struct {
        std::string env;
        std::string expected;
    } cases[] = {
        {bare, "DISPLAY is not set"},
        {bare + " DISPLAY=" + dead, "cannot connect to the X display \"" + dead + "\""},
        {bare + " QT_QPA_PLATFORM=xcb", "DISPLAY is not set"},
        {bare + " QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=freight-none", "Wayland"},
        {bare + " XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=freight-none", "DISPLAY is not set"},
    };
    for (const auto &c : cases) {
        // EXPECT is quoted so that its spaces and embedded double quotes reach the host as one
        // value. The host compares the refusal text itself.
        const Outcome o = runHost(kind, target, "no-display", c.env + " EXPECT=" + quoted(QString::fromStdString(c.expected)));
        EXPECT_EQ(o.status, 0) << c.env << ":\n" << o.output;
        // The host's line after the refusal shows that it kept running. An abort would fail both
        // this check and the status check.
        EXPECT_NE(o.output.find("host still running after: no display: "), std::string::npos) << c.env << ":\n" << o.output;
    }
}

// The name generator gives readable suffixes, for example
// Backends/Plugin.DocumentedOrderThenReleased/SQLite.
INSTANTIATE_TEST_SUITE_P(Backends, Plugin, ::testing::Values("sqlite", "pg"),
                         [](const auto &info) { return std::string(info.param == std::string("pg") ? "PostgreSQL" : "SQLite"); });

// A host with Qt: its own event loop serves a modeless window; a QCoreApplication carries none.
TEST(QtHost, ModelessWindowIsPaintedByTheHostsLoop) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("erp"));
    // target becomes qt_host's SQLITE_DIR, from which it attaches the schema files.
    erpdb::createSchema(target);
    for (const char *mode : {"loop", "core"}) {
        const Outcome o = runCommand(std::string(FREIGHT_TEST_QT_HOST) + " " + quoted(FREIGHT_PLUGIN) + " " +
                                     quoted(target) + " " + mode + " 2>&1");
        EXPECT_EQ(o.status, 0) << mode << ":\n" << o.output;
    }
}

// nm -D --defined-only lists the plug-in's dynamic symbols. awk keeps only those whose type letter
// is in [TDBVWRu], that is global code, data, weak and unique symbols, and prints their names.
TEST(PluginExports, OnlyTheEntriesAreExported) {
    const std::string cmd = std::string("nm -D --defined-only ") + quoted(FREIGHT_PLUGIN) + " | awk '$2 ~ /^[TDBVWRu]$/ {print $3}'";
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    std::vector<std::string> names;
    size_t start = 0, nl;
    while ((nl = out.find('\n', start)) != std::string::npos) {
        const std::string name = out.substr(start, nl - start);
        // Names starting with an underscore are dropped before the comparison.
        if (name.rfind("_", 0) != 0) names.push_back(name);  // _init/_fini and the like
        start = nl + 1;
    }
    // Sorting makes the check independent of nm's order. The expected list is already
    // alphabetical.
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected{"DBSync", "Ex_F_RDemonstrativoFreteCompraMateriaPrima", "LibActiveLanguage",
                                            "LibExit", "LibLastError", "LibVersion"};
    EXPECT_EQ(names, expected) << out;
}

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return freight_test::runAllTests();
}
