#pragma once
// The ERP database as this project ships it for SQLite and PostgreSQL: its schema, the
// routines the module calls, and a generator of demo data.
//
// A target names a database: a directory (SQLite: one <schema>.db file per schema) or a
// libpq connection string / URI (PostgreSQL).

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;

namespace erpdb {

enum class TargetKind { Invalid, SQLite, PostgreSQL };

// PostgreSQL for postgresql:// / postgres:// URIs and key=value strings, else a directory path
// (which need not exist yet). Invalid for an empty text.
TargetKind targetKind(const QString &target);
// The target as it may be shown: any password is masked.
QString displayTarget(const QString &target);

// The ERP schemas, in creation order.
QStringList schemaNames();

// Creates whatever tables, indexes and routines are missing; existing objects and rows are
// kept. A SQLite directory is created when absent (its parent must exist). Throws db::Error, or
// files::FileError when a file cannot be made, whose text names the target.
void createSchema(const QString &target);

// SQLite: registers the ERP routines (get_empresa, set_empresa, set_nls_parameters,
// permissao_empresa, mensagem_erro, peso_vivo_lote, peso_carcaca_lote,
// aliquta_funrural_pecuarista, valor_fundesa_cabeca, db_user) on every connection the db layer
// opens or adopts, and has directory connections attach the ERP schemas (schemaNames()).
// Safe to call more than once.
void installSqliteRoutines();
// The same registration on a connection opened by someone else. `user` is the connection's
// database user; empty keeps the user of an earlier registration, else the OS user. Registering
// again keeps the connection's current company.
void registerSqliteRoutines(sqlite3 *conn, const QString &user);
// Takes the routines off every connection that still holds them (a host's, adopted): a library
// about to be unloaded leaves no function of its own on a connection someone else closes later.
void withdrawSqliteRoutines();

// The session hand-over rows (orvel.orvel_session) are private. On SQLite each row carries
// its owner, this process (orvel_session_owner() in SQL, the same for every copy of these
// routines in one process): the view orvel.orvel_session shows, and its triggers write and
// delete, only this process's rows. registerSqliteRoutines registers the function too.
void registerSessionOwner(sqlite3 *conn);
// Registers orvel_session_owner on every SQLite connection opened from now on in this process
// (a host's too), so that rows a host writes before DBSync carry their owner; for the plug-in,
// from its load. withdrawSessionOwner undoes it and takes the function off every connection
// that holds it (before the code that implements it is unloaded).
void installSessionOwnerForNewConnections();
void withdrawSessionOwner();

// Readable Portuguese wording of a database error text (what mensagem_erro returns), told by
// the code in front of it (db::Error::codedMessage) or an Oracle-style code inside it; any text
// without a known code comes back unchanged.
QString mensagemErro(const QString &text);

// ---- demo data ----

// Demo lots are slaughtered in the two months ending on `until` (today when null): one seed and
// one end date always give the same data. The first order of each company ends on `until`.
QDate demoPeriodFirst(QDate until = {});  // 2026-10-01 for 2026-11-30
QDate demoPeriodLast(QDate until = {});
constexpr int kDefaultDemoOrders = 400;
constexpr quint64 kDefaultDemoSeed = 1;

struct DemoSummary {
    QString target;            // as displayTarget() shows it
    qint64 companies = 0;
    qint64 productionLines = 0;
    qint64 orders = 0;         // cattle purchase orders
    qint64 lots = 0;
    qint64 freightInvoices = 0;        // incoming freight invoices, complementary ones included
    qint64 complementaryInvoices = 0;
    qint64 rows = 0;           // every row written, all tables
    QDate first, last;         // slaughter dates covered
};

// step: table being written; done/total: rows of that step (total 0 when unknown).
using DemoProgress = std::function<void(const QString &step, qint64 done, qint64 total)>;

// Creates the schema and fills it with a deterministic data set of `orders` purchase orders
// (about 2.5 freight invoices each). The database must not hold ERP rows yet. SQLite: written
// into a temporary sibling directory that replaces the target only when complete; PostgreSQL:
// one transaction. On failure nothing is left behind. Throws db::Error, or files::FileError when
// a file cannot be made.
DemoSummary generateDemo(const QString &target, int orders, quint64 seed = kDefaultDemoSeed, QDate until = {},
                         const DemoProgress &progress = {});

// The SQLite demo database used wherever no database is named: $FREIGHT_DEMO_DB, else
// $XDG_DATA_HOME/freight/demo-db, else ~/.local/share/freight/demo-db. Generated with the
// default size and seed, ending today, when missing or when it ends before today. A database
// there that is not a demo made here (generateDemo marks its own) is never rebuilt or used:
// db::Error says so in one line. A demo that cannot be made fails as generateDemo does.
QString defaultDemoDatabase();

}  // namespace erpdb
