// `freight pick` as a shell script meets it: what it prints and its exit status for a chosen
// row, an empty list, a null column and a cancel, in each variant.

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "erpdb/ErpDb.h"

namespace {

struct Outcome {
    int code = -1;
    QString out, err;
};

class PickCommand : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir();
        target = dir->filePath(QStringLiteral("erp"));
        erpdb::installSqliteRoutines();
        erpdb::generateDemo(target, 12);
    }
    static void TearDownTestSuite() { delete dir; }

    static Outcome pick(const char *answer, const QString &variant, const QString &sql) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("FREIGHT_PICK_ANSWER"), QString::fromLatin1(answer));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(FREIGHT_PICK_AUTORUN_EXE),
                {QStringLiteral("pick"), QStringLiteral("--database"), target, QStringLiteral("--variant"), variant,
                 QStringLiteral("--sql"), sql});
        EXPECT_TRUE(p.waitForFinished(120000)) << "freight pick did not end";
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    static QTemporaryDir *dir;
    static QString target;
};
QTemporaryDir *PickCommand::dir = nullptr;
QString PickCommand::target;

TEST_F(PickCommand, NullIsNoAnswerLikeACancel) {
    const QString cities = QStringLiteral("SELECT id_cidade AS Codigo, descricao AS Nome FROM orvel_fin.cidade WHERE id_cidade = 1");
    const QString none = QStringLiteral("SELECT id_cidade AS Codigo, descricao AS Nome FROM orvel_fin.cidade WHERE id_cidade < 0");
    const QString nullColumn = QStringLiteral("SELECT NULL AS Codigo, descricao AS Nome FROM orvel_fin.cidade WHERE id_cidade = 1");
    struct Case {
        const char *what, *answer;
        QString sql;
        int code;
        const char *out;
    } cases[] = {
        {"a row", "ok", cities, 0, "1\n"},
        {"an empty list", "ok", none, 1, ""},
        {"a null column", "ok", nullColumn, 1, ""},
        {"cancelled", "cancel", cities, 1, ""},
    };
    for (const char *variant : {"5", "2", "1"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string("variant ") + variant + ": " + c.what);
            const Outcome r = pick(c.answer, QString::fromLatin1(variant), c.sql);
            EXPECT_EQ(r.code, c.code) << r.err.toStdString();
            EXPECT_EQ(r.out, QString::fromLatin1(c.out));
            EXPECT_FALSE(r.err.contains(QStringLiteral("freight pick:"))) << r.err.toStdString();  // no failure line
        }
    }
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
