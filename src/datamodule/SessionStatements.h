#pragma once
// The statements of the data module and the session helpers whose text differs per dialect,
// each with both spellings side by side, for db::setStatement. Lines are separated by '\n'.

#include "db/Dialect.h"

namespace session_sql {

// Enables the module's database role when the server has it and the user may take it.
inline constexpr db::PerDialect kEnableRole{
    .sqlite = "",  // no roles
    .postgresql = "SELECT orvel.enable_role()"};

inline constexpr db::PerDialect kSetNlsParameters{
    .sqlite = "SELECT set_nls_parameters()",
    .postgresql = "SELECT orvel.set_nls_parameters()"};

inline constexpr db::PerDialect kSetEmpresa{
    .sqlite = "SELECT set_empresa(:empresa)",
    .postgresql = "SELECT pkg_orvel.set_empresa(:empresa)"};

inline constexpr db::PerDialect kGetEmpresa{
    .sqlite = "select get_empresa() EMPRESA",
    .postgresql = "select pkg_orvel.get_empresa() \"EMPRESA\""};

inline constexpr db::PerDialect kNomeDaEmpresa{
    .sqlite = "select RAZAO_SOCIAL NOME from ORVEL_FIS.EMPRESA WHERE Codigo_Empresa=:empresa",
    .postgresql = "select RAZAO_SOCIAL NOME from ORVEL_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"};

inline constexpr db::PerDialect kLogotipo{
    .sqlite = "SELECT LOGOTIPO FROM ORVEL_FIS.EMPRESA\n"
              " WHERE CODIGO_EMPRESA = get_empresa()",
    .postgresql = "SELECT LOGOTIPO FROM ORVEL_FIS.EMPRESA\n"
                  " WHERE CODIGO_EMPRESA = pkg_orvel.get_empresa()"};

inline constexpr db::PerDialect kUsuario{
    .sqlite = "select db_user() \"USER\"",
    .postgresql = "select session_user \"USER\""};  // the login user, also after SET ROLE

inline constexpr db::PerDialect kServerClock{
    .sqlite = "SELECT datetime('now','localtime') \"Data\"",
    .postgresql = "SELECT LOCALTIMESTAMP(0) \"Data\""};

// Rows whose name begins with the five characters *BDE*, letter case included (SQLite's LIKE
// ignores case, its GLOB does not); rows without a number come last on both.
inline constexpr db::PerDialect kSessionRows{
    .sqlite = "select * from orvel.orvel_session where name GLOB '[*]BDE[*]*' order by n_value is null, n_value",
    .postgresql = "select * from orvel.orvel_session where name like '*BDE*%' order by n_value"};

inline constexpr db::PerDialect kSessionRowsDelete{
    .sqlite = "delete from orvel.orvel_session where name GLOB '[*]BDE[*]*'",
    .postgresql = "delete from orvel.orvel_session where name like '*BDE*%'"};

// Asks a key column's type without reading a row (%1 the column, %2 the table). PostgreSQL
// refuses text its key column's type cannot hold with an error where the lookup must simply
// find no row, so the value is checked against the type first; SQLite compares mismatched
// values as unequal and needs no check.
inline constexpr db::PerDialect kKeyColumnType{
    .sqlite = "",
    .postgresql = "SELECT %1 FROM %2 WHERE 1=0"};

}  // namespace session_sql
