// "&Imprime" prints the pages chosen in the print dialog, to a file and through a real print
// queue: a CUPS scheduler of the test's own (cups-server.sh) with a queue that captures each
// job's data, and one that rejects every job. The queue cases are skipped, and ctest shows the
// test as skipped, where the machine cannot run the scheduler.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "app/ModuleApplication.h"
#include "controls/DateEdit.h"
#include "controls/SpeedButton.h"
#include "datamodule/U_Datamodule_Library.h"
#include "db/Database.h"
#include "erpdb/ErpDb.h"
#include "report/U_RDemonstrativoFreteCompraMateriaPrima.h"
#include "search/C_PesquisaGlobal5.h"

namespace {

const QDate kDemoUntil(2026, 11, 30);
const QString kScript = QStringLiteral(FREIGHT_SOURCE_DIR "/tests/reportwindow/cups-server.sh");

QStringList g_warnings;

int pdfPages(const QString &pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput())).captured(1).toInt();
}

class PrintQueueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir();
        cups = dir->filePath(QStringLiteral("cups"));
        QProcess start;
        start.start(QStringLiteral("bash"), {kScript, QStringLiteral("start"), cups});
        start.waitForFinished(60000);
        if (start.exitStatus() != QProcess::NormalExit || start.exitCode() != 0) {
            skipped = QStringLiteral("no CUPS scheduler of our own could start here: ") +
                      QString::fromUtf8(start.readAllStandardError()).simplified();
        } else {
            const auto read = [](const QString &file) {
                QFile f(file);
                return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
            };
            jobs = read(cups + QStringLiteral("/jobs"));
            // Before anything here talks to CUPS: libcups reads the server once.
            qputenv("CUPS_SERVER", QFile::encodeName(read(cups + QStringLiteral("/server"))));
        }

        const QString target = dir->filePath(QStringLiteral("erp"));
        erpdb::installSqliteRoutines();
        erpdb::generateDemo(target, 80, erpdb::kDefaultDemoSeed, kDemoUntil);
        DataModule_Library = new TDataModule_Library(app::ModuleApplication::instance());
        DataModule_Library->Database1->Params().setValues(QStringLiteral("SERVER NAME"), target);
        DataModule_Library->Database1->Open();
        app::setWarningBoxHook([](const QString &text, const QString &) { g_warnings << text; });
        CreateF_PesquisaGlobal5();
    }
    static void TearDownTestSuite() {
        FreeF_PesquisaGlobal5();
        app::setWarningBoxHook({});
        delete DataModule_Library;
        DataModule_Library = nullptr;
        QProcess stop;
        stop.start(QStringLiteral("bash"), {kScript, QStringLiteral("stop"), cups});
        stop.waitForFinished(60000);
        delete dir;
    }

    void SetUp() override {
        g_warnings.clear();
        app::ModuleApplication::instance()->CreateForm(F_RDemonstrativoFreteCompraMateriaPrima);
        f = F_RDemonstrativoFreteCompraMateriaPrima;
        f->show();
        f->cxDateEdit1->setDate(erpdb::demoPeriodFirst(kDemoUntil));
        f->cxDateEdit2->setDate(erpdb::demoPeriodLast(kDemoUntil));
    }
    void TearDown() override { delete f; }

    // Prints to the queue (or, for a name ending in .pdf, the file) and with the range given, as
    // the print dialog would set them; 0: all pages.
    void print(const QString &queue, int from, int to) {
        f->PrinterSetup = [=](QPrinter &printer) {
            if (queue.endsWith(QLatin1String(".pdf"))) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(queue);
            } else {
                printer.setPrinterName(queue);
            }
            if (from > 0) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(from, to);
            }
            return true;
        };
        f->B_Imprime->click();
    }

    // The jobs the capture queue wrote, waiting a while for the scheduler.
    static QStringList capturedJobs(int atLeast) {
        QElapsedTimer clock;
        clock.start();
        QStringList files;
        do {
            files = QDir(jobs).entryList({QStringLiteral("job-*.prn")}, QDir::Files, QDir::Name);
            if (files.size() >= atLeast) break;
            QTest::qWait(100);
        } while (clock.elapsed() < 30000);
        return files;
    }

    static inline QTemporaryDir *dir = nullptr;
    static inline QString cups, jobs, skipped;
    TF_RDemonstrativoFreteCompraMateriaPrima *f = nullptr;
};

TEST_F(PrintQueueTest, ImprimePrintsThePagesChosen) {
    const QString pdf = dir->filePath(QStringLiteral("all.pdf"));
    print(pdf, 0, 0);
    const int all = pdfPages(pdf);
    ASSERT_GE(all, 4);
    // A range past the end stops at the last page; one before the first prints nothing.
    const struct {
        int from, to, pages;
    } ranges[] = {{2, 3, 2}, {1, 1, 1}, {all - 1, all + 5, 2}, {all, all, 1}};
    for (const auto &r : ranges) {
        SCOPED_TRACE(QStringLiteral("%1-%2").arg(r.from).arg(r.to).toStdString());
        QFile::remove(pdf);
        print(pdf, r.from, r.to);
        EXPECT_EQ(pdfPages(pdf), r.pages);
    }
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PrintQueueTest, ImprimeSendsThePagesChosenToTheQueue) {
    if (!skipped.isEmpty()) GTEST_SKIP() << skipped.toStdString();
    print(QStringLiteral("freight_capture"), 2, 3);
    ASSERT_TRUE(g_warnings.isEmpty()) << g_warnings.join(QLatin1Char('\n')).toStdString();
    const QStringList files = capturedJobs(1);
    ASSERT_EQ(files.size(), 1);
    const QString job = QDir(jobs).filePath(files.first());
    QFile data(job);
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    EXPECT_TRUE(data.read(5).startsWith("%PDF-"));
    EXPECT_EQ(pdfPages(job), 2);
}

TEST_F(PrintQueueTest, AQueueThatRejectsJobsIsToldToTheUser) {
    if (!skipped.isEmpty()) GTEST_SKIP() << skipped.toStdString();
    const int before = int(capturedJobs(0).size());
    print(QStringLiteral("freight_reject"), 0, 0);
    ASSERT_EQ(g_warnings.size(), 1);
    EXPECT_TRUE(g_warnings.first().startsWith(QStringLiteral("Não foi possível imprimir: the printer \"freight_reject\" ")))
        << g_warnings.first().toStdString();
    QTest::qWait(500);
    EXPECT_EQ(capturedJobs(0).size(), before) << "nothing printed";
    EXPECT_FALSE(f->BotaoClicado());
}

}  // namespace
