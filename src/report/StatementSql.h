#pragma once
// The spellings the report statements share (the freight statement and the yardstick the
// benchmarks measure it against): typed parameters, rounding, the hints SQLite's planner takes,
// the order sums. Each statement file adds its own per-dialect fragments beside these.

#include <QLatin1String>
#include <QString>

#include "db/Dialect.h"

namespace report::sql {

// PostgreSQL gets explicit types for the parameters: a bare placeholder compared with 0 would
// otherwise be typed integer and refuse a fractional value.
inline constexpr db::PerDialect kDateParam{.sqlite = ":%1", .postgresql = "cast(:%1 as date)"};
inline constexpr db::PerDialect kNumberParam{.sqlite = ":%1", .postgresql = "cast(:%1 as numeric)"};
// A condition that must not choose an index on SQLite (a unary plus hides the column from it).
inline constexpr db::PerDialect kNoIndex{.sqlite = "+%1", .postgresql = "%1"};
// A join SQLite must do after the tables before it (its planner keeps a cross join's order).
inline constexpr db::PerDialect kJoinAfter{.sqlite = "cross join", .postgresql = "join"};
// Rounding to cents: PostgreSQL rounds only numeric to a number of places.
inline constexpr db::PerDialect kRound2{.sqlite = "round(%1, 2)", .postgresql = "round(cast(%1 as numeric), 2)"};

// Purchase values of an order level row, summed over its lots.
inline constexpr const char *kOrderSums[] = {
    "       sum(t.quantidade_cabeca) quantidade_cabeca,",
    "       sum(t.peso_vivo) peso_vivo,",
    "       sum(t.peso_carcaca) peso_carcaca,",
    "       sum(t.valor_bruto) valor_bruto,",
    "       sum(t.valor_funrural) valor_funrural,",
    "       sum(t.valor_fundesa) valor_fundesa,",
    "       sum(t.valor_bruto) - sum(t.valor_funrural) - sum(t.valor_fundesa) valor_liquido",
};

// A statement being written for one dialect.
class Writer {
public:
    explicit Writer(db::Driver dialect) : m_dialect(dialect) {}

    QString spell(const db::PerDialect &s) const { return db::text(s, m_dialect); }
    QString date(const char *param) const { return spell(kDateParam).arg(QLatin1String(param)); }
    QString number(const char *param) const { return spell(kNumberParam).arg(QLatin1String(param)); }

private:
    db::Driver m_dialect;
};

}  // namespace report::sql
