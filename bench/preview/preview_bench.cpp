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

namespace {

// Rows made on the fly, so the source itself takes no memory.
class SyntheticRows : public rpt::RowSource {
public:
    explicit SyntheticRows(long long n) : m_n(n) {}
    void first() override { m_i = 0; }
    bool eof() const override { return m_i >= m_n; }
    void next() override { ++m_i; }
    int fieldIndex(const QString &name) const override { return kFields.indexOf(name.toUpper()); }
    QVariant value(int index) const override {
        const long long i = m_i;
        const long long order = i / 3;
        const long long day = order / 40;
        const bool firstOfOrder = i % 3 == 0;
        switch (index) {
        case 0: return QDate(2024, 1, 1).addDays(day);
        case 1: return qlonglong(100000 + order);
        case 2: return QStringLiteral("Fornecedor Agropecuária %1 Ltda").arg(order % 997);
        case 3: return firstOfOrder ? QVariant(qlonglong(18 + order % 20)) : QVariant();
        case 4: return firstOfOrder ? QVariant(9000.0 + (order % 1000) * 3.37) : QVariant();
        case 5: return firstOfOrder ? QVariant(4800.0 + (order % 700) * 1.91) : QVariant();
        case 6: return firstOfOrder ? QVariant(52000.0 + (order % 900) * 41.13) : QVariant();
        case 7: return QStringLiteral("Transportes Rodoviários %1 S/A").arg(i % 113);
        case 8: return QStringLiteral("NF");
        case 9: return QString::number(500000 + i);
        case 10: return QStringLiteral("1");
        case 11: return QStringLiteral("Cidade de Origem %1 - MS").arg(i % 211);
        case 12: return 6.0 + i % 13;
        case 13: return 850.0 + (i % 5000) * 0.77;
        }
        return QVariant();
    }

private:
    static inline const QStringList kFields = {
        "DATA_ABATE", "ID_ORDEM_COMPRA_GADO", "NOME_FORNECEDOR", "QUANTIDADE_CABECA",
        "PESO_VIVO", "PESO_CARCACA", "VALOR_LIQUIDO", "NOME_TRANSPORTADOR", "ESPECIE",
        "NOTA_ENTRADA", "SERIE", "CIDADE_ORIGEM", "CABEAS_TRANSPORTE", "VALOR_NOTA_FRETE"};
    long long m_n, m_i = 0;
};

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
