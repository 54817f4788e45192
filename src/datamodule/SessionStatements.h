#pragma once
// The statements of the data module and the session helpers whose text differs per backend,
// each with both spellings side by side. Lines are separated by '\n'.

#include <QString>

#include "db/Types.h"

namespace db { class Query; }

namespace session_sql {

struct PerBackend {
    const char *sqlite;      // nullptr: nothing to run on this backend
    const char *postgresql;
};

// Enables the module's database role when the server has it and the user may take it.
inline constexpr PerBackend kEnableRole{
    nullptr,
    "SELECT orvel.enable_role()"};

inline constexpr PerBackend kSetNlsParameters{
    "SELECT set_nls_parameters()",
    "SELECT orvel.set_nls_parameters()"};

inline constexpr PerBackend kSetEmpresa{
    "SELECT set_empresa(:empresa)",
    "SELECT pkg_orvel.set_empresa(:empresa)"};

inline constexpr PerBackend kGetEmpresa{
    "select get_empresa() EMPRESA",
    "select pkg_orvel.get_empresa() \"EMPRESA\""};

inline constexpr PerBackend kNomeDaEmpresa{
    "select RAZAO_SOCIAL NOME from ORVEL_FIS.EMPRESA WHERE Codigo_Empresa=:empresa",
    "select RAZAO_SOCIAL NOME from ORVEL_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"};

inline constexpr PerBackend kLogotipo{
    "SELECT LOGOTIPO FROM ORVEL_FIS.EMPRESA\n"
    " WHERE CODIGO_EMPRESA = get_empresa()",
    "SELECT LOGOTIPO FROM ORVEL_FIS.EMPRESA\n"
    " WHERE CODIGO_EMPRESA = pkg_orvel.get_empresa()"};

inline constexpr PerBackend kUsuario{
    "select db_user() \"USER\"",
    "select session_user \"USER\""};  // the login user, also after SET ROLE

inline constexpr PerBackend kServerClock{
    "SELECT datetime('now','localtime') \"Data\"",
    "SELECT LOCALTIMESTAMP(0) \"Data\""};

// Rows whose name begins with the five characters *BDE*, letter case included (SQLite's LIKE
// ignores case, its GLOB does not); rows without a number come last on both.
inline constexpr PerBackend kSessionRows{
    "select * from orvel.orvel_session where name GLOB '[*]BDE[*]*' order by n_value is null, n_value",
    "select * from orvel.orvel_session where name like '*BDE*%' order by n_value"};

inline constexpr PerBackend kSessionRowsDelete{
    "delete from orvel.orvel_session where name GLOB '[*]BDE[*]*'",
    "delete from orvel.orvel_session where name like '*BDE*%'"};

// The text for the backend; empty when the statement has nothing to run there.
QString text(const PerBackend &statement, db::Driver driver);

// The backend of the query's database, connecting it when needed.
db::Driver driverOf(db::Query &query);

// Replaces the query's statement by the text for its backend. False when there is none.
bool setStatement(db::Query &query, const PerBackend &statement);

}  // namespace session_sql
