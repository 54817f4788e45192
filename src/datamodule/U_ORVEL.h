#pragma once
// Session helpers: small questions to the database about the current connection. Each runs
// its statement on a query of its own on "Data_Base" and releases it before returning;
// nothing is cached. Database errors reach the caller unchanged (LogotipoDaEmpresa excepted).

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

// The company's legal name with a-z upper-cased (other letters as stored); "<Todas>" for a
// code <= 0 without asking the database; empty when there is no such company.
QString NomeDaEmpresa(double codigo_empresa);

// The current company's logo; a null image when there is none or anything goes wrong.
QImage LogotipoDaEmpresa();

// The database user of the connection.
QString UsuarioConectado();

// First column of the first row of `tabela` whose `chave` equals `valor` (and `condicao`, when
// given); null when no row matches. Table, field, key column and condition are pasted into the
// statement, so callers pass only fixed names of their own; the key value is always bound (as
// text, the database converting it to the key column's type). A key the key column cannot
// hold (letters, or 20 digits against an integer column) matches no row: null, no error.
QVariant ValorDoCampo(const QString &tabela, const QString &campo, const QString &chave,
                      const QString &condicao, const QVariant &valor);

// The current company code of the connection (0 while none is set).
QVariant EmpresaCorrente();

// The database server's current local date and time.
QDateTime DataHoraDoServidor();

// The connection parameters the host left in the session table ("name=value" lines, each
// ended by a line break), consumed: the rows are deleted, so a second call returns "".
QString ParametrosDaSessao();
