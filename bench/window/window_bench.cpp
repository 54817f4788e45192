// The report window's first page: from a click on "&Visualiza" to page 1 painted in the preview,
// query included, through the real path (filter window, report, preview), on a demo database.
//   window_bench TARGET FROM TO [LINE] [--runs N] [--all]
// TARGET: a SQLite database folder or a PostgreSQL conninfo; FROM/TO: yyyy-MM-dd. --all also
// waits for the last page. Offscreen unless QT_QPA_PLATFORM says otherwise (xcb under Xvfb).
// Prints each run and the median; CPU is this process's (the PostgreSQL server's is not in it).
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <vector>

#include "app/ModuleApplication.h"
#include "controls/DateEdit.h"
#include "controls/SpeedButton.h"
#include "datamodule/U_Datamodule_Library.h"
#include "db/Database.h"
#include "erpdb/ErpDb.h"
#include "framework/PageViewer.h"
#include "framework/U_Preview.h"
#include "report/U_RDemonstrativoFreteCompraMateriaPrima.h"

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long peakRssMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

struct Run {
    qint64 firstPageMs = -1, lastPageMs = -1;
    double firstPageCpu = 0;
    int pages = 0;
};

// Watches for the preview: hooks its viewer as soon as it is shown, before anything is painted.
class PreviewWatch : public QObject {
public:
    QElapsedTimer clock;
    double cpuStart = 0;
    bool all = false;
    Run run;

    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Show && o == F_Preview && F_Preview) {
            TF_Preview *p = F_Preview;
            p->ppViewer1->OnPagePainted = [this, p](QObject *) {
                if (run.firstPageMs >= 0) return;
                run.firstPageMs = clock.elapsed();
                run.firstPageCpu = cpuSeconds() - cpuStart;
                QTimer::singleShot(0, p, [this, p] { finish(p); });
            };
        }
        return false;
    }

    void finish(TF_Preview *p) {
        if (all) {
            p->ppViewer1->Complete();  // the rest of the layout, as the window would go on with it
            run.lastPageMs = clock.elapsed();
        }
        run.pages = p->ppViewer1->PageCount();
        p->close();
    }
};

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    std::vector<const char *> args;
    int runs = 3;
    bool all = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--all") == 0) all = true;
        else args.push_back(argv[i]);
    }
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: window_bench TARGET FROM TO [LINE] [--runs N] [--all]\n");
        return 2;
    }
    const QString target = QString::fromLocal8Bit(args[0]);
    const QDate from = QDate::fromString(QString::fromLatin1(args[1]), Qt::ISODate);
    const QDate to = QDate::fromString(QString::fromLatin1(args[2]), Qt::ISODate);
    const double line = args.size() > 3 ? std::atof(args[3]) : 1;

    erpdb::installSqliteRoutines();
    DataModule_Library = new TDataModule_Library(app::ModuleApplication::instance());
    DataModule_Library->Database1->Params().setValues(QStringLiteral("SERVER NAME"), target);
    DataModule_Library->Database1->Open();
    QString failure;
    app::ModuleApplication::instance()->OnException = [&](const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    };

    app::ModuleApplication::instance()->CreateForm(F_RDemonstrativoFreteCompraMateriaPrima);
    TF_RDemonstrativoFreteCompraMateriaPrima *form = F_RDemonstrativoFreteCompraMateriaPrima;
    form->show();
    if (!QTest::qWaitForWindowExposed(form)) QApplication::setActiveWindow(form);
    form->setLinhaProducaoKey(line);
    form->cxDateEdit1->setDate(from);
    form->cxDateEdit2->setDate(to);

    std::printf("target %s, %s to %s, line %g, platform %s\n", args[0], args[1], args[2], line,
                qPrintable(QGuiApplication::platformName()));
    std::vector<qint64> first, last;
    for (int r = 1; r <= runs; ++r) {
        PreviewWatch watch;
        watch.all = all;
        qapp.installEventFilter(&watch);
        QApplication::processEvents();
        watch.cpuStart = cpuSeconds();
        watch.clock.start();
        form->B_Visualiza->click();
        qapp.removeEventFilter(&watch);
        if (!failure.isEmpty() || watch.run.firstPageMs < 0) {
            std::fprintf(stderr, "window_bench: no page shown%s%s\n", failure.isEmpty() ? "" : ": ",
                         qPrintable(failure));
            return 1;
        }
        first.push_back(watch.run.firstPageMs);
        std::printf("run %d: Visualiza -> page 1 painted %lld ms (CPU %.3f s)", r, watch.run.firstPageMs,
                    watch.run.firstPageCpu);
        if (all) {
            last.push_back(watch.run.lastPageMs);
            std::printf(", last page %lld ms, %d pages", watch.run.lastPageMs, watch.run.pages);
        }
        std::printf("\n");
    }
    std::sort(first.begin(), first.end());
    std::printf("median Visualiza -> page 1: %lld ms", first[first.size() / 2]);
    if (all) {
        std::sort(last.begin(), last.end());
        std::printf(", -> last page: %lld ms", last[last.size() / 2]);
    }
    std::printf("; peak RSS %ld MB\n", peakRssMB());
    delete form;
    return 0;
}
