// Runs the C host's scenarios against the plug-in on both backends.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/wait.h>

#include "../pg/PgTestDb.h"
#include "erpdb/ErpDb.h"

namespace {

struct Outcome {
    int status = -1;
    std::string output;
};

std::string quoted(const QString &s) {
    QString q = s;
    q.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return "'" + q.toStdString() + "'";
}

Outcome runHost(const QString &kind, const QString &target, const char *scenario) {
    const std::string cmd = std::string(FREIGHT_TEST_HOST) + " " + quoted(FREIGHT_PLUGIN) + " " +
                            quoted(kind) + " " + quoted(target) + " " + scenario + " 2>&1";
    Outcome o;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return o;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) o.output.append(buf, n);
    const int raw = pclose(p);
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return o;
}

class Plugin : public ::testing::TestWithParam<const char *> {
protected:
    QTemporaryDir dir;
    std::unique_ptr<PgTestDb> pg;
    QString kind, target;

    void SetUp() override {
        kind = QString::fromLatin1(GetParam());
        if (kind == "pg") {
            pg = std::make_unique<PgTestDb>();
            if (!pg->available()) GTEST_SKIP() << pg->skipReason().toStdString();
            target = pg->conninfo();
        } else {
            target = dir.filePath("erp");
        }
        erpdb::createSchema(target);
    }
    void expectScenario(const char *scenario) {
        const Outcome o = runHost(kind, target, scenario);
        EXPECT_EQ(o.status, 0) << scenario << ":\n" << o.output;
    }
};

}  // namespace

TEST_P(Plugin, DocumentedOrderThenReleased) { expectScenario("flow"); }
TEST_P(Plugin, LanguageFromTheSessionParameters) { expectScenario("languages"); }
TEST_P(Plugin, BadHandlesAreRefusedAndChangeNothing) { expectScenario("refused"); }
TEST_P(Plugin, ConnectionThatCannotAnswerIsReported) { expectScenario("broken"); }
TEST_P(Plugin, LibExitWithoutAnythingElse) { expectScenario("exit-only"); }
TEST_P(Plugin, LoadedAndUnloadedAgain) { expectScenario("reload"); }

INSTANTIATE_TEST_SUITE_P(Backends, Plugin, ::testing::Values("sqlite", "pg"),
                         [](const auto &info) { return std::string(info.param == std::string("pg") ? "PostgreSQL" : "SQLite"); });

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
        if (name.rfind("_", 0) != 0) names.push_back(name);  // _init/_fini and the like
        start = nl + 1;
    }
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected{"DBSync", "Ex_F_RDemonstrativoFreteCompraMateriaPrima", "LibActiveLanguage",
                                            "LibExit", "LibLastError", "LibVersion"};
    EXPECT_EQ(names, expected) << out;
}

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
