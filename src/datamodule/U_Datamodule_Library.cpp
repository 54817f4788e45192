/*
 * Builds the module's shared connection and language dispatcher, and prepares each session the
 * connection opens. The constructor fills the connection parameters from the stored connection
 * settings and hooks Database1AfterConnect as the AfterConnect callback. After each connect, that
 * callback enables the role, sets the NLS parameters and makes the DEFAULT COMPANY parameter the
 * current company. SetEmpresa can later change the company on the same database name.
 */
#include "datamodule/U_Datamodule_Library.h"

#include "app/ModuleSettings.h"
#include "datamodule/ConnectionSettings.h"
#include "datamodule/DataBaseName.h"
#include "datamodule/SessionStatements.h"
#include "db/Dialect.h"
#include "db/Query.h"
#include "i18n/ControlsText.h"

TDataModule_Library *DataModule_Library = nullptr;

TDataModule_Library::TDataModule_Library(QObject *owner) : QObject(owner) {
    setObjectName(QStringLiteral("DataModule_Library"));

    siLangDispatcher_Main = new i18n::LangDispatcher(this);
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));

    Database1 = new db::Database(this);
    Database1->setObjectName(QStringLiteral("Database1"));
    Database1->setDatabaseName(DataBaseName());
    Database1->setDriverName(QStringLiteral("ORACLE"));
    Database1->setLoginPrompt(false);

    const datamodule::ConnectionSettings settings = datamodule::loadConnectionSettings();
    // Each entry is one NAME=value line: the server, login and lock timeout come from the stored
    // connection settings, and the rest is fixed.
    Database1->Params().Assign({
        QStringLiteral("SERVER NAME=") + settings.database,
        QStringLiteral("USER NAME=") + settings.user,
        QStringLiteral("PASSWORD=") + settings.password,
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("DEFAULT COMPANY=1"),
        QStringLiteral("LOCK TIMEOUT=") + settings.lockTimeout,
    });
    // The lambda captures this, which is why the destructor clears it before closing the
    // connection.
    Database1->AfterConnect = [this](db::Database *sender) { Database1AfterConnect(sender); };

    i18n::setMainDispatcher(siLangDispatcher_Main);
    DataModuleCreate(this);
}

TDataModule_Library::~TDataModule_Library() {
    // Clears the main dispatcher only while it is still this module's, so one installed later by
    // another owner stays in place.
    if (i18n::mainDispatcher() == siLangDispatcher_Main) i18n::setMainDispatcher(nullptr);
    // Lets go of an adopted connection, closes an own one.
    Database1->AfterConnect = nullptr;
    Database1->Close();
}

void TDataModule_Library::DataModuleCreate(QObject *) {
    i18n::loadControlsTranslationBesideExecutable();
}

void TDataModule_Library::Database1AfterConnect(db::Database *Sender) {
    db::Query q;
    q.setDatabaseName(DataBaseName());
    // The role is a matter of membership on the servers we run on: its password stays unused.
    if (db::setStatement(q, session_sql::kEnableRole)) q.ExecSQL();
    if (db::setStatement(q, session_sql::kSetNlsParameters)) q.ExecSQL();
    // Unlike the two statements above, the company statement has a spelling for every dialect, so
    // its result is not checked.
    db::setStatement(q, session_sql::kSetEmpresa);
    bool ok = false;
    // The constructor's list sets this parameter to 1; text that does not read as a number also
    // falls back to company 1.
    double empresa = app::textToFloat(Sender->Params().Values(QStringLiteral("DEFAULT COMPANY")), &ok);
    if (!ok) empresa = 1;
    q.ParamByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.ExecSQL();
}

// Uses a fresh query on the module's database name, so it reaches the connection the after-connect
// step prepared; the code is bound as a float there too.
void TDataModule_Library::SetEmpresa(double codigo_empresa) {
    db::Query q;
    q.setDatabaseName(DataBaseName());
    db::setStatement(q, session_sql::kSetEmpresa);
    q.ParamByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    q.ExecSQL();
}
