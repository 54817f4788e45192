// Preview of the freight statement over N synthetic lines: time from Execute to page 1 on the
// screen, and to the last page counted (layout finished while the window stays live).
//   preview_bench [lines]          (offscreen unless QT_QPA_PLATFORM says otherwise)
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

#include "framework/PageViewer.h"
#include "framework/U_Preview.h"
#include "report/FreightStatementLayout.h"
#include "SyntheticRows.h"

namespace {

using bench::SyntheticRows;


long peakRssMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const long long lines = argc > 1 ? std::atoll(argv[1]) : 100000;

    SyntheticRows rows(lines);
    report::FreightStatementReport statement;
    statement.logoSource = [] { return QImage(); };
    statement.filters.companyName = QStringLiteral("Frigorífico Demonstração");
    statement.setRowSource(&rows);

    TF_Preview window;
    QElapsedTimer clock;
    qint64 firstPaint = -1, done = -1, longestGap = 0, lastTick = 0;
    int pages = 0;
    double cpuStart = cpuSeconds();
    window.ppViewer1->OnPagePainted = [&](QObject *) {
        if (firstPaint < 0) firstPaint = clock.elapsed();
    };
    // The event loop's longest stall while the rest is laid out: how responsive the window is.
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (firstPaint >= 0 && lastTick > 0) longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
        if (done < 0 && window.ppViewer1->Finished() && window.Executed()) {
            done = now;
            pages = window.ppViewer1->PageCount();
            window.close();
        }
    });
    QTimer::singleShot(0, [&] { tick.start(); });
    clock.start();
    window.Execute(&statement.ppReport());

    std::printf("lines %lld  pages %d\n", lines, pages);
    std::printf("Execute -> page 1 painted   %lld ms\n", firstPaint);
    std::printf("Execute -> last page counted %lld ms\n", done);
    std::printf("longest event-loop stall after page 1: %lld ms\n", longestGap);
    std::printf("CPU %.2f s  peak RSS %ld MB\n", cpuSeconds() - cpuStart, peakRssMB());
    return 0;
}
