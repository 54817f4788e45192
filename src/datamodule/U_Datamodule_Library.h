#pragma once
// The module's shared non-visual services: the one database connection "Data_Base" that
// every query runs on, and the language dispatcher every window follows.

#include <QObject>

#include "db/Database.h"
#include "i18n/LangDispatcher.h"

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject *owner = nullptr);
    ~TDataModule_Library() override;

    i18n::LangDispatcher *siLangDispatcher_Main = nullptr;
    db::Database *Database1 = nullptr;

    // Makes the company current on the connection.
    void SetEmpresa(double codigo_empresa);

    void DataModuleCreate(QObject *Sender);
    // Runs after Database1 opened a connection of its own (not when it adopts the host's).
    void Database1AfterConnect(db::Database *Sender);
};

extern TDataModule_Library *DataModule_Library;
