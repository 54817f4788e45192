#pragma once
// The module's own connection settings, used only while it opens a connection of its own
// (before the host hands over its connection). They come from the settings file
// ($FREIGHT_CONFIG, else $XDG_CONFIG_HOME/freight/connection.ini, else
// ~/.config/freight/connection.ini; section [connection], keys database, user, password,
// role_password, lock_timeout) and from the environment (FREIGHT_DATABASE, FREIGHT_DB_USER,
// FREIGHT_DB_PASSWORD, FREIGHT_ROLE_PASSWORD, FREIGHT_LOCK_TIMEOUT), the environment winning. Nothing is built in;
// the passwords are never logged or shown.

#include <QString>

namespace datamodule {

struct ConnectionSettings {
    QString database;      // SERVER NAME: a database directory or a PostgreSQL connection string
    QString user;          // USER NAME
    QString password;      // PASSWORD
    QString rolePassword;  // of the module's database role
    QString lockTimeout;   // LOCK TIMEOUT: seconds a PostgreSQL statement waits for a lock (empty: 30)
};

QString connectionSettingsPath();
ConnectionSettings loadConnectionSettings();

}  // namespace datamodule
