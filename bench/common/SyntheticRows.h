#pragma once
// Synthetic freight statement rows for the benchmarks: 14 printed columns, three freight
// lines per order, forty orders per slaughter day.
#include <QDate>
#include <QStringList>
#include <QVariant>

#include "reporting/Report.h"

namespace bench {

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
        const long long order = i / 3;        // three freight invoices per order
        const long long day = order / 40;     // forty orders per slaughter day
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

}  // namespace bench
