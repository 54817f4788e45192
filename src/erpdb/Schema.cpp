// Tables, indexes and PostgreSQL routines of the ERP database, one description for both backends.

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <memory>

#include "db/DirectConnection.h"
#include "db/Targets.h"
#include "db/Types.h"
#include "erpdb/ErpDb.h"
#include "erpdb/Internal.h"
#include "files/OutputFile.h"

namespace erpdb {
namespace detail {

namespace {
using C = ColType;

// The schema names, in the order schemaNames() returns them. PostgreSQL creates each one as a
// schema. On SQLite each name becomes a file named after it with ".db" appended, and
// openSqliteFiles expects the files in this same order.
const char *const kSchemas[] = {"orvel", "orvel_fis", "orvel_pec", "orvel_ven", "orvel_mat", "orvel_fin", "orvel_pcp"};

// Both orvel_fis.inconsistencia_contabilizacao and orvel_fis.inconsistencia_pendente use this one
// column list. That lets grava_inconsistencia copy pending rows column for column with a single
// INSERT … SELECT.
const std::vector<ColumnDef> kInconsistencia = {
    {"codigo_empresa", C::Int}, {"data", C::Date}, {"chave", C::Text, 100},
    {"especie", C::Text, 20}, {"documento", C::Text, 60}, {"descricao_erro", C::Text, 4000}};

// One index, described once for both backends. The columns string is pasted into the DDL as it
// stands, so it may hold several comma-separated columns.
struct IndexDef {
    const char *schema;
    const char *table;
    const char *name;
    const char *columns;
    bool unique;
};

// What the report query, the lookups and the routines search by; where the report reads many
// rows per key, also the columns it reads, so that the index alone answers.
const IndexDef kIndexes[] = {
    {"orvel", "orvel_session_rows", "ix_orvel_session_rows_owner", "owner, name", false},
    {"orvel_ven", "entidade", "ux_entidade_codigo", "codigo_entidade", true},
    {"orvel_pec", "ordem_compra_gado", "ix_ordem_compra_gado_prop", "id_entidade_proprietario", false},
    {"orvel_pec", "ordem_compra_gado", "ix_ordem_compra_gado_linha", "id_linha_producao", false},
    {"orvel_pec", "lote_abate", "ix_lote_abate_data", "data, id_ordem_compra_gado", false},
    {"orvel_pec", "lote_abate", "ix_lote_abate_ordem", "id_ordem_compra_gado", false},
    {"orvel_pec", "lote_abate_preco", "ix_lote_abate_preco_lote", "id_lote_abate", false},
    {"orvel_pec", "animal_lote_abate", "ix_animal_lote_abate_lote", "id_lote_abate, sexo, peso_vivo, peso_carcaca", false},
    {"orvel_pec", "nota_fiscal_produtor", "ix_nota_fiscal_produtor_ordem", "id_ordem_compra_gado", false},
    {"orvel_pec", "item_nota_fiscal_produtor", "ix_item_nota_fiscal_produtor_nota", "id_nota_fiscal_produtor, quantidade", false},
    {"orvel_mat", "nota_entrada", "ix_nota_entrada_complemento", "nota_complemento, serie_complemento, codigo_fornecedor", false},
    {"orvel_mat", "nota_entrada", "ix_nota_entrada_fornecedor", "codigo_fornecedor, nota_entrada", false},
    {"orvel_mat", "nota_entrada_documentos", "ix_nota_entrada_documentos_nfp", "id_nota_fiscal_produtor, sequencial_nota_entrada", false},
};

// The declared type names set SQLite's column affinity. VARCHAR(n) and TEXT both get text
// affinity, and SQLite does not enforce the length n.
QString sqliteType(const ColumnDef &c) {
    switch (c.type) {
    case C::Int: return QStringLiteral("INTEGER");
    case C::Num: return QStringLiteral("REAL");  // REAL affinity keeps 450.0 a float, as numeric reads on the server
    case C::Text: return c.length > 0 ? QStringLiteral("VARCHAR(%1)").arg(c.length) : QStringLiteral("TEXT");
    case C::Date: return QStringLiteral("DATE");
    case C::Stamp: return QStringLiteral("TIMESTAMP");
    case C::Blob: return QStringLiteral("BLOB");
    }
    // Reached only for a value outside the enumerators. The column is then declared with its name
    // and no type.
    return {};
}

// Unlike SQLite, the server enforces varchar(n). An over-long value fails with SQLSTATE 22001,
// which mensagem_erro words as "Valor muito grande". timestamp(0) keeps whole seconds only.
QString postgresType(const ColumnDef &c) {
    switch (c.type) {
    case C::Int: return QStringLiteral("integer");
    case C::Num: return QStringLiteral("numeric");
    case C::Text: return c.length > 0 ? QStringLiteral("varchar(%1)").arg(c.length) : QStringLiteral("text");
    case C::Date: return QStringLiteral("date");
    case C::Stamp: return QStringLiteral("timestamp(0)");
    case C::Blob: return QStringLiteral("bytea");
    }
    return {};
}

// A database made before the hand-over was private holds orvel.orvel_session as a table: it
// becomes the table of rows; its rows have no owner and go with the next clean-up.
QString postgresSessionMigrationDdl() {
    // Acts only when orvel holds a plain table (relkind 'r') named orvel_session.
    // postgresSchemaDdl runs this before its CREATE TABLE loop. Otherwise orvel_session_rows would
    // already exist and the rename would fail on the name. Renamed rows get a NULL owner, which
    // never equals session_owner(), so the view never shows them.
    return QStringLiteral(
        "DO $m$ BEGIN "
        "IF EXISTS (SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "           WHERE n.nspname = 'orvel' AND c.relname = 'orvel_session' AND c.relkind = 'r') THEN "
        "  ALTER TABLE orvel.orvel_session RENAME TO orvel_session_rows; "
        "  ALTER TABLE orvel.orvel_session_rows ADD COLUMN owner text; "
        "END IF; END $m$");
}

// orvel.orvel_session is a view of the rows of this session, as a per-session table would be:
// a row belongs to the session that wrote it (its backend and that backend's start, which
// no later session repeats), and only that session reads, changes or deletes it. Rows of
// sessions that have ended are dropped whenever rows are written.
QStringList postgresSessionDdl() {
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION orvel.session_owner() RETURNS text LANGUAGE sql STABLE AS $f$ "
                       "SELECT pg_backend_pid()::text || '@' || extract(epoch FROM backend_start)::text "
                       "FROM pg_stat_activity WHERE pid = pg_backend_pid() $f$"),
        QStringLiteral("ALTER TABLE orvel.orvel_session_rows ALTER COLUMN owner SET DEFAULT orvel.session_owner()"),
        QStringLiteral("ALTER TABLE orvel.orvel_session_rows ADD COLUMN IF NOT EXISTS backend_pid integer DEFAULT pg_backend_pid()"),
        QStringLiteral("CREATE OR REPLACE VIEW orvel.orvel_session AS SELECT name, c_value, n_value "
                       "FROM orvel.orvel_session_rows WHERE owner = orvel.session_owner()"),
        // Runs with its owner's rights: the writer may not see other sessions' rows at all.
        QStringLiteral("CREATE OR REPLACE FUNCTION orvel.drop_ended_session_rows() RETURNS trigger LANGUAGE plpgsql "
                       "SECURITY DEFINER SET search_path = pg_catalog AS $f$ BEGIN "
                       "DELETE FROM orvel.orvel_session_rows r WHERE r.backend_pid IS NULL "
                       "OR NOT EXISTS (SELECT 1 FROM pg_stat_activity a WHERE a.pid = r.backend_pid); "
                       "RETURN NULL; END $f$"),
        QStringLiteral("CREATE OR REPLACE TRIGGER orvel_session_rows_ended AFTER INSERT ON orvel.orvel_session_rows "
                       "FOR EACH STATEMENT EXECUTE FUNCTION orvel.drop_ended_session_rows()"),
    };
}

// Wraps the text in single quotes and doubles any quote inside it. For example, O'Brien becomes
// 'O''Brien'. This keeps the rule patterns and messages intact inside the generated mensagem_erro
// body.
QString sqlLiteral(const char *text) {
    QString s = QString::fromUtf8(text);
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

}  // namespace

// Built once on first call. Vector order is the order of CREATE TABLE on both backends. On SQLite,
// a table whose only key column is its first column and is Int gets that column as the rowid alias
// (see sqliteTableDdl). orvel_session_rows has no key, and its owner column is unbounded text.
const std::vector<TableDef> &tables() {
    static const std::vector<TableDef> t = {
        // The rows behind the view orvel.orvel_session (see sqliteSessionDdl / postgresSessionDdl).
        {"orvel", "orvel_session_rows",
         {{"name", C::Text, 100}, {"c_value", C::Text, 4000}, {"n_value", C::Num}, {"owner", C::Text}}, {}},
        {"orvel", "permissao_empresa", {{"usuario", C::Text, 30, true}, {"codigo_empresa", C::Int}}, {"usuario", "codigo_empresa"}},
        {"orvel_fis", "empresa", {{"codigo_empresa", C::Int}, {"razao_social", C::Text, 100}, {"logotipo", C::Blob}}, {"codigo_empresa"}},
        {"orvel_fis", "inconsistencia_contabilizacao", kInconsistencia, {}},
        {"orvel_fis", "inconsistencia_pendente", kInconsistencia, {}},
        {"orvel_pcp", "linha_producao",
         {{"id_linha_producao", C::Int}, {"codigo_empresa", C::Int}, {"descricao", C::Text, 60}, {"ativa", C::Int},
          {"tipo_processo", C::Text, 1}},
         {"id_linha_producao"}},
        {"orvel_ven", "entidade",
         {{"id_entidade", C::Int}, {"codigo_entidade", C::Int}, {"nome", C::Text, 100}, {"id_cidade", C::Int}},
         {"id_entidade"}},
        {"orvel_mat", "fornecedor", {{"codigo_fornecedor", C::Int}, {"razao_social", C::Text, 100}}, {"codigo_fornecedor"}},
        {"orvel_fin", "cidade", {{"id_cidade", C::Int}, {"descricao", C::Text, 60}, {"uf", C::Text, 2}}, {"id_cidade"}},
        {"orvel_pec", "ordem_compra_gado",
         {{"id_ordem_compra_gado", C::Int}, {"codigo_empresa", C::Int}, {"id_linha_producao", C::Int},
          {"id_entidade_proprietario", C::Int}, {"id_entidade_acessor", C::Int}, {"tipo_abate", C::Text, 1},
          {"peso_morto", C::Int}, {"tipo_frete", C::Text, 1}},
         {"id_ordem_compra_gado"}},
        {"orvel_pec", "lote_abate",
         {{"id_lote_abate", C::Int}, {"id_ordem_compra_gado", C::Int}, {"data", C::Date}, {"sequencia", C::Int},
          {"data_liberacao_fat", C::Date}},
         {"id_lote_abate"}},
        {"orvel_pec", "especie_gado", {{"id_especie_gado", C::Int}, {"descricao", C::Text, 60}, {"sexo", C::Text, 1}}, {"id_especie_gado"}},
        {"orvel_pec", "tipificacao_gado", {{"id_tipificacao_gado", C::Int}, {"descricao", C::Text, 60}}, {"id_tipificacao_gado"}},
        {"orvel_pec", "lote_abate_preco",
         {{"id_lote_abate_preco", C::Int}, {"id_lote_abate", C::Int}, {"id_tipificacao_gado", C::Int},
          {"id_especie_gado_nota", C::Int}, {"tipo_peso", C::Text, 1}, {"quantidade", C::Num}, {"peso", C::Num},
          {"peso_liquido", C::Num}, {"valor_unitario", C::Num}},
         {"id_lote_abate_preco"}},
        {"orvel_pec", "animal_lote_abate",
         {{"id_animal", C::Int}, {"id_lote_abate", C::Int}, {"sexo", C::Text, 1}, {"peso_vivo", C::Num}, {"peso_carcaca", C::Num}},
         {"id_animal"}},
        {"orvel_pec", "parametros", {{"codigo_empresa", C::Int}, {"aliquota_funrural", C::Num}}, {"codigo_empresa"}},
        {"orvel_pec", "fundesa_especie", {{"codigo_empresa", C::Int}, {"id_especie_gado", C::Int}, {"valor_cabeca", C::Num}},
         {"codigo_empresa", "id_especie_gado"}},
        {"orvel_pec", "parametro_ordem_compra_gado", {{"codigo_empresa", C::Int}, {"unidade_compra", C::Text, 10}}, {"codigo_empresa"}},
        {"orvel_pec", "nota_fiscal_produtor", {{"id_nota_fiscal_produtor", C::Int}, {"id_ordem_compra_gado", C::Int}}, {"id_nota_fiscal_produtor"}},
        {"orvel_pec", "item_nota_fiscal_produtor",
         {{"id_item_nota_fiscal_produtor", C::Int}, {"id_nota_fiscal_produtor", C::Int}, {"quantidade", C::Num}},
         {"id_item_nota_fiscal_produtor"}},
        {"orvel_mat", "nota_entrada",
         {{"sequencial_nota_entrada", C::Int}, {"nota_entrada", C::Int}, {"especie", C::Text, 5}, {"serie", C::Text, 3},
          {"codigo_fornecedor", C::Int}, {"origem_frete", C::Int}, {"id_modalidade_transporte", C::Int},
          {"valor_total", C::Num}, {"nota_complemento", C::Int}, {"serie_complemento", C::Text, 3}},
         {"sequencial_nota_entrada"}},
        {"orvel_mat", "nota_entrada_documentos", {{"sequencial_nota_entrada", C::Int}, {"id_nota_fiscal_produtor", C::Int}},
         {"sequencial_nota_entrada", "id_nota_fiscal_produtor"}},
    };
    return t;
}

// A linear, case-sensitive search over the qualified names. An unknown name such as
// "orvel_pec.lote" throws db::Error rather than returning anything.
const TableDef &table(const char *qualifiedName) {
    const QString name = QString::fromLatin1(qualifiedName);
    for (const auto &t : tables())
        if (t.qualified() == name) return t;
    throw db::Error(QStringLiteral("unknown ERP table %1").arg(name));
}

// The schema part of each qualified name is the attached database that holds the table. Tables
// come first, then the session view and triggers, which read orvel_session_rows.
QStringList sqliteTableDdl() {
    QStringList out;
    for (const auto &t : tables()) {
        QStringList cols;
        // Example: lote_abate has key {id_lote_abate}, and that is its first column, typed Int. It
        // gets "id_lote_abate INTEGER PRIMARY KEY", making the column the rowid. permissao_empresa
        // has two key columns, so it takes the table-level form below.
        const bool rowidKey = t.key.size() == 1 && t.columns.front().type == C::Int &&
                              qstrcmp(t.key.front(), t.columns.front().name) == 0;
        for (const auto &c : t.columns) {
            QString def = QString::fromLatin1(c.name) + QLatin1Char(' ') + sqliteType(c);
            if (c.nocase) def += QLatin1String(" COLLATE NOCASE");
            // Compares addresses, so only the first element of the column vector can receive the
            // inline PRIMARY KEY.
            if (rowidKey && &c == &t.columns.front()) def += QLatin1String(" PRIMARY KEY");
            cols << def;
        }
        // Composite keys, and single keys that do not qualify as the rowid, become a table-level
        // PRIMARY KEY (…) clause.
        if (!t.key.empty() && !rowidKey) {
            QStringList k;
            for (const char *c : t.key) k << QString::fromLatin1(c);
            cols << QStringLiteral("PRIMARY KEY (%1)").arg(k.join(QLatin1String(", ")));
        }
        out << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(t.qualified(), cols.join(QLatin1String(", ")));
    }
    out << sqliteSessionDdl();
    return out;
}

// orvel.orvel_session, where a host leaves its connection parameters for DBSync, is a view of
// the rows of this process: the host and the module share one connection in one process, and
// rows another process wrote (still running, or killed before its DBSync) are neither read nor
// deleted. Writes through the view stamp the row with orvel_session_owner().
QStringList sqliteSessionDdl() {
    // SQLite views are read-only, so INSTEAD OF triggers carry the writes. Delete and update find
    // the old row by all three values using IS, so NULL matches NULL. Several identical rows of
    // this process are all affected together. orvel_session_owner is not a built-in. It must be
    // registered on every connection that writes through the view or compiles these triggers.
    return {
        QStringLiteral("CREATE VIEW IF NOT EXISTS orvel.orvel_session AS SELECT name, c_value, n_value "
                       "FROM orvel_session_rows WHERE owner = orvel_session_owner()"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS orvel.orvel_session_insert INSTEAD OF INSERT ON orvel_session BEGIN "
                       "INSERT INTO orvel_session_rows (name, c_value, n_value, owner) "
                       "VALUES (new.name, new.c_value, new.n_value, orvel_session_owner()); END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS orvel.orvel_session_delete INSTEAD OF DELETE ON orvel_session BEGIN "
                       "DELETE FROM orvel_session_rows WHERE owner = orvel_session_owner() "
                       "AND name IS old.name AND c_value IS old.c_value AND n_value IS old.n_value; END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS orvel.orvel_session_update INSTEAD OF UPDATE ON orvel_session BEGIN "
                       "UPDATE orvel_session_rows SET name = new.name, c_value = new.c_value, n_value = new.n_value "
                       "WHERE owner = orvel_session_owner() "
                       "AND name IS old.name AND c_value IS old.c_value AND n_value IS old.n_value; END"),
    };
}

// A database made before the hand-over was private holds orvel.orvel_session as a table:
// it becomes the table of rows, its rows without an owner (nobody's, never read again).
void migrateSqliteSession(db::DirectConnection &conn) {
    // Looks in orvel's own sqlite_master for a table, not the view, named orvel_session. This must
    // run before sqliteTableDdl. Otherwise CREATE TABLE IF NOT EXISTS would make
    // orvel_session_rows and the rename would clash, and CREATE VIEW IF NOT EXISTS would be
    // skipped because the name is already taken.
    if (conn.rows(QStringLiteral("SELECT 1 FROM orvel.sqlite_master WHERE type = 'table' AND name = 'orvel_session'")).empty())
        return;
    conn.exec(QStringLiteral("ALTER TABLE orvel.orvel_session RENAME TO orvel_session_rows"));
    // Old rows get a NULL owner. The comparison owner = orvel_session_owner() is never true for
    // NULL, so the view and its triggers never touch them.
    conn.exec(QStringLiteral("ALTER TABLE orvel.orvel_session_rows ADD COLUMN owner TEXT"));
}

// SQLite qualifies the index name with its database, and the table must live in that same
// database. For example, this yields "CREATE UNIQUE INDEX IF NOT EXISTS
// orvel_ven.ux_entidade_codigo ON entidade (codigo_entidade)".
QStringList sqliteIndexDdl() {
    QStringList out;
    for (const auto &i : kIndexes)
        out << QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2.%3 ON %4 (%5)")
                   .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(), QString::fromLatin1(i.schema),
                        QString::fromLatin1(i.name), QString::fromLatin1(i.table), QString::fromLatin1(i.columns));
    return out;
}

// PostgreSQL puts an index in its table's schema. So here the index name stays bare and the table
// is qualified: "… ux_entidade_codigo ON orvel_ven.entidade (codigo_entidade)".
QStringList postgresIndexDdl() {
    QStringList out;
    for (const auto &i : kIndexes)
        out << QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3.%4 (%5)")
                   .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(), QString::fromLatin1(i.name),
                        QString::fromLatin1(i.schema), QString::fromLatin1(i.table), QString::fromLatin1(i.columns));
    // Users are compared without regard to case, as on SQLite.
    out << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_permissao_empresa_usuario ON orvel.permissao_empresa (lower(usuario), codigo_empresa)");
    return out;
}

// Order of the output: data schemas and routine schemas, the grant, the session-table migration,
// the tables, the routines, and last the session DDL. The session DDL alters orvel_session_rows,
// so it needs that table to exist already.
QStringList postgresSchemaDdl() {
    QStringList out;
    for (const char *s : kSchemas) out << QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(QString::fromLatin1(s));
    for (const char *s : {"pkg_orvel", "pkg_erro", "pkg_lote_abate", "pkg_parametros", "pkg_inconsistencia_contabil"})
        out << QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(QString::fromLatin1(s));
    // Every user must reach orvel.enable_role, which gives the privileges of orvel_user.
    out << QStringLiteral("GRANT USAGE ON SCHEMA orvel TO PUBLIC");
    out << postgresSessionMigrationDdl();

    for (const auto &t : tables()) {
        QStringList cols;
        for (const auto &c : t.columns) cols << QString::fromLatin1(c.name) + QLatin1Char(' ') + postgresType(c);
        if (!t.key.empty()) {
            QStringList k;
            for (const char *c : t.key) k << QString::fromLatin1(c);
            cols << QStringLiteral("PRIMARY KEY (%1)").arg(k.join(QLatin1String(", ")));
        }
        out << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(t.qualified(), cols.join(QLatin1String(", ")));
    }

    // Routines. Numeric arguments are double precision: the db layer binds numbers as float8,
    // which the server does not convert to numeric implicitly (integer and numeric arguments
    // convert to double precision). Keys are converted back to bigint so lookups use the indexes.
    out << QStringLiteral(
        "CREATE OR REPLACE FUNCTION pkg_orvel.get_empresa() RETURNS integer LANGUAGE sql STABLE AS "
        "$f$ SELECT nullif(current_setting('orvel.empresa', true), '')::integer $f$");
    // Rounds and stores the company as a session-wide setting (is_local false). For example, 12.6
    // is stored as "13" and 13 is returned. A NULL argument stores an empty string, which
    // get_empresa and this function both read back as NULL.
    out << QStringLiteral(
        "CREATE OR REPLACE FUNCTION pkg_orvel.set_empresa(c double precision) RETURNS integer LANGUAGE sql VOLATILE AS "
        "$f$ SELECT nullif(set_config('orvel.empresa', coalesce(round(c)::bigint::text, ''), false), '')::integer $f$");
    // An empty SELECT list, so calling it does nothing and returns void.
    out << QStringLiteral(
        "CREATE OR REPLACE FUNCTION orvel.set_nls_parameters() RETURNS void LANGUAGE sql AS $f$ SELECT $f$");
    // Returns 1 when the current user has a row for the company. It returns 0 when the user has
    // rows but none for this company, for example rows for 1 and 2 while asking for 3. It returns
    // 1 when the user has no rows at all.
    out << QStringLiteral(
        "CREATE OR REPLACE FUNCTION orvel.permissao_empresa(c double precision) RETURNS integer LANGUAGE sql STABLE AS $f$ "
        "SELECT CASE WHEN EXISTS (SELECT 1 FROM orvel.permissao_empresa p "
        "                         WHERE lower(p.usuario) = lower(current_user::text) AND p.codigo_empresa = c::bigint) THEN 1 "
        "            WHEN EXISTS (SELECT 1 FROM orvel.permissao_empresa p "
        "                         WHERE lower(p.usuario) = lower(current_user::text)) THEN 0 "
        "            ELSE 1 END $f$");
    // Switches to orvel_user only when that role exists and session_user is a member of it.
    // Otherwise the function returns without error.
    out << QStringLiteral(
        "CREATE OR REPLACE FUNCTION orvel.enable_role() RETURNS void LANGUAGE plpgsql AS $f$ BEGIN "
        "IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'orvel_user') "
        "   AND pg_has_role(session_user, 'orvel_user', 'MEMBER') THEN SET ROLE orvel_user; END IF; END $f$");
    {
        // Each rule becomes one WHEN … ~* … branch in table order. ~* is a case-insensitive match,
        // and CASE stops at the first branch that matches, as the C++ loop does. Text that matches
        // no rule is returned unchanged.
        QString body = QStringLiteral("SELECT CASE");
        for (const auto &r : errorRules())
            body += QStringLiteral(" WHEN t ~* %1 THEN %2").arg(sqlLiteral(r.pattern), sqlLiteral(r.message));
        body += QStringLiteral(" ELSE t END");
        out << QStringLiteral(
                   "CREATE OR REPLACE FUNCTION pkg_erro.mensagem_erro(t text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$ %1 $f$")
                   .arg(body);
    }
    // Generates peso_vivo_lote and peso_carcaca_lote. The sexo argument is referred to as $2.
    // sum() gives NULL when no animal of the lot has that sexo.
    for (const char *fn : {"peso_vivo", "peso_carcaca"})
        out << QStringLiteral(
                   "CREATE OR REPLACE FUNCTION pkg_lote_abate.%1_lote(lote double precision, sexo text) RETURNS numeric "
                   "LANGUAGE sql STABLE AS $f$ SELECT sum(a.%1) FROM orvel_pec.animal_lote_abate a "
                   "WHERE a.id_lote_abate = lote::bigint AND a.sexo = $2 $f$")
                   .arg(QString::fromLatin1(fn));
    // Yields NULL when the order or its company's parametros row does not exist.
    out << QStringLiteral(
        "CREATE OR REPLACE FUNCTION pkg_parametros.aliquta_funrural_pecuarista(ordem double precision) RETURNS numeric "
        "LANGUAGE sql STABLE AS $f$ SELECT p.aliquota_funrural FROM orvel_pec.ordem_compra_gado o "
        "JOIN orvel_pec.parametros p ON p.codigo_empresa = o.codigo_empresa "
        "WHERE o.id_ordem_compra_gado = ordem::bigint $f$");
    out << QStringLiteral(
        "CREATE OR REPLACE FUNCTION pkg_parametros.valor_fundesa_cabeca(ordem double precision, especie double precision) "
        "RETURNS numeric LANGUAGE sql STABLE AS $f$ SELECT f.valor_cabeca FROM orvel_pec.ordem_compra_gado o "
        "JOIN orvel_pec.fundesa_especie f ON f.codigo_empresa = o.codigo_empresa "
        "WHERE o.id_ordem_compra_gado = ordem::bigint AND f.id_especie_gado = especie::bigint $f$");
    // Copies every pending row into inconsistencia_contabilizacao. The pending rows stay until
    // zera_inconsistencia deletes them.
    out << QStringLiteral(
        "CREATE OR REPLACE FUNCTION pkg_inconsistencia_contabil.grava_inconsistencia() RETURNS void LANGUAGE sql AS $f$ "
        "INSERT INTO orvel_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, documento, descricao_erro) "
        "SELECT codigo_empresa, data, chave, especie, documento, descricao_erro FROM orvel_fis.inconsistencia_pendente $f$");
    out << QStringLiteral(
        "CREATE OR REPLACE FUNCTION pkg_inconsistencia_contabil.zera_inconsistencia() RETURNS void LANGUAGE sql AS $f$ "
        "DELETE FROM orvel_fis.inconsistencia_pendente $f$");
    // Last, because it adds a default to and alters orvel_session_rows, which the table loop above
    // created.
    out << postgresSessionDdl();
    return out;
}

}  // namespace detail

QStringList schemaNames() {
    QStringList out;
    for (const char *s : detail::kSchemas) out << QString::fromLatin1(s);
    return out;
}

TargetKind targetKind(const QString &target) {
    const QString t = target.trimmed();
    if (!db::targetRefusal(t).isEmpty()) return TargetKind::Invalid;  // empty, or a mistyped URI
    if (t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
        t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return TargetKind::PostgreSQL;
    if (QFileInfo(t).isDir()) return TargetKind::SQLite;
    static const QRegularExpression kv(QStringLiteral("^[A-Za-z_]+\\s*="));
    if (kv.match(t).hasMatch()) return TargetKind::PostgreSQL;
    return TargetKind::SQLite;
}

// Non-PostgreSQL targets, Invalid ones included, pass through db::maskSecrets. PostgreSQL targets
// go through db::displayTarget.
QString displayTarget(const QString &target) {
    if (targetKind(target) != TargetKind::PostgreSQL) return db::maskSecrets(target.trimmed(), target);
    return db::displayTarget(target);
}

namespace {

// The whole schema in one transaction: nothing of it is left when a statement fails.
void createSchemaOn(db::DirectConnection &conn) {
    // The explicit BEGIN lets every statement, migration included, commit or roll back together.
    // On SQLite the transaction spans all the attached schema files.
    conn.exec(QStringLiteral("BEGIN"));
    try {
        if (conn.driver() == db::Driver::SQLite) {
            // The migration must precede the table DDL (see migrateSqliteSession).
            detail::migrateSqliteSession(conn);
            conn.exec(detail::sqliteTableDdl());
            conn.exec(detail::sqliteIndexDdl());
        } else {
            conn.exec(detail::postgresSchemaDdl());
            conn.exec(detail::postgresIndexDdl());
        }
        conn.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // Rolls back before rethrowing, so the connection is not left inside an open transaction.
        conn.rollback();
        throw;
    }
}

// The schema files a folder lacks are made in a staging folder and moved in only once the whole
// schema is there; a new folder is made whole beside its place and moved there. A failure, a
// signal or a kill leaves the place as it was (a killed run's staging folder is removed by the
// next run).
void createSchemaInFolder(const QString &given) {
    // A dangling link is refused. A valid link is followed to its canonical target. An existing
    // non-directory is refused, and a missing folder needs an existing parent. The read-only check
    // applies to the folder when it exists, and otherwise to its parent.
    const QFileInfo link(given);
    if (link.isSymLink() && !link.exists()) throw db::Error(QStringLiteral("\"%1\" is a link to nothing").arg(given));
    const QFileInfo info(link.isSymLink() ? link.canonicalFilePath() : link.absoluteFilePath());
    if (info.exists() && !info.isDir()) throw db::Error(QStringLiteral("\"%1\" is not a directory").arg(given));
    if (!info.exists() && !QFileInfo(info.absolutePath()).isDir())
        throw db::Error(QStringLiteral("the directory \"%1\" does not exist").arg(info.absolutePath()));
    const QString place = info.exists() ? info.absoluteFilePath() : info.absolutePath();
    if (files::isReadOnly(place)) throw db::Error(QStringLiteral("\"%1\" is read-only").arg(place));

    const QDir dir(info.absoluteFilePath());
    const auto staging =
        std::make_unique<files::StagingDir>(info.exists() ? dir.filePath(QStringLiteral("schema")) : info.absoluteFilePath());
    QStringList paths, made;
    // Files already present are opened in place, so their tables and migration are written
    // directly within the transaction. Missing ones are created in staging. For example, a folder
    // holding only orvel.db and orvel_pec.db gets the other five files created in staging and
    // listed in made.
    for (const QString &schema : schemaNames()) {
        const QString name = schema + QStringLiteral(".db");
        if (info.exists() && QFileInfo::exists(dir.filePath(name))) {
            paths << dir.filePath(name);
        } else {
            paths << staging->filePath(name);
            made << name;
        }
    }
    // The session view's triggers call orvel_session_owner: renaming an older database's
    // table checks them.
    const auto conn = detail::openSqliteFiles(paths, [](sqlite3 *c, const QString &) { registerSessionOwner(c); });
    createSchemaOn(*conn);
    // Closed before any file is moved. A close failure throws, and the new files stay in staging
    // instead of reaching the folder.
    if (!conn->close()) throw db::Error(QStringLiteral("cannot close the schema files"));
    if (!info.exists()) {
        // A folder that did not exist is published whole, with mode 0755.
        staging->publishAs(info.absoluteFilePath(), 0755);
    } else {
        // Moves in only the files this run created. Files that were already there are not touched
        // here.
        for (const QString &name : made) staging->commitNew(name, dir.filePath(name));
    }
}

}  // namespace

void createSchema(const QString &target) {
    // Built from displayTarget, so error messages show that form of the target rather than the raw
    // text.
    const QString lead = QStringLiteral("Cannot create the ERP schema in \"%1\": ").arg(displayTarget(target));
    switch (targetKind(target)) {
    // A refused target gets the refusal text alone, without the lead.
    case TargetKind::Invalid: throw db::Error(QStringLiteral("Cannot create the ERP schema: %1").arg(db::targetRefusal(target)));
    // withLead prefixes any db::Error or FileError with the lead and keeps the error's kind and
    // code.
    case TargetKind::SQLite: detail::withLead(lead, [&] { createSchemaInFolder(target.trimmed()); }); return;
    case TargetKind::PostgreSQL:
        detail::withLead(lead, [&] { createSchemaOn(*db::DirectConnection::connectPostgres(target.trimmed())); });
        return;
    }
}

}  // namespace erpdb
