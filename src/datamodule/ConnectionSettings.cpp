/*
 * Reads the module's connection settings from an INI-like file and from the environment; for each
 * field a non-empty environment variable overrides the file's value. connectionSettingsPath picks
 * the file, readSection collects the key/value lines of one section, and loadConnectionSettings
 * combines the two field by field.
 */
#include "datamodule/ConnectionSettings.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace datamodule {

namespace {

QString env(const char *name) { return qEnvironmentVariable(name); }

// [connection] key=value lines; a value may be wrapped in double quotes. QSettings is not used
// because it splits values at commas, and passwords may contain them.
QHash<QString, QString> readSection(const QString &path, const QString &section) {
    QHash<QString, QString> values;
    QFile f(path);
    // A missing or unreadable file yields no values, so each field then comes from the environment
    // or stays empty.
    if (!f.open(QIODevice::ReadOnly)) return values;
    bool inSection = false;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        // Lines starting with ';' or '#' are comments.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Section names match case-insensitively, and each header resets membership, so a
            // later repeated [connection] section is read too.
            inSection = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without '=', or with nothing before it, are skipped.
        if (!inSection || eq <= 0) continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        // Keys are lowercased, so 'Password=' and 'password=' match; a repeated key keeps its last
        // value.
        values.insert(line.left(eq).trimmed().toLower(), value);
    }
    return values;
}

}  // namespace

QString connectionSettingsPath() {
    const QString explicitPath = env("FREIGHT_CONFIG");
    if (!explicitPath.isEmpty()) return explicitPath;
    QString base = env("XDG_CONFIG_HOME");
    // Without XDG_CONFIG_HOME the base is ~/.config in the home directory.
    if (base.isEmpty()) base = QDir::home().filePath(QStringLiteral(".config"));
    return QDir(base).filePath(QStringLiteral("freight/connection.ini"));
}

ConnectionSettings loadConnectionSettings() {
    const auto file = readSection(connectionSettingsPath(), QStringLiteral("connection"));
    auto pick = [&](const char *envName, const char *key) {
        const QString fromEnv = env(envName);
        return fromEnv.isEmpty() ? file.value(QString::fromLatin1(key)) : fromEnv;
    };
    ConnectionSettings s;
    s.database = pick("FREIGHT_DATABASE", "database");
    s.user = pick("FREIGHT_DB_USER", "user");
    s.password = pick("FREIGHT_DB_PASSWORD", "password");
    s.rolePassword = pick("FREIGHT_ROLE_PASSWORD", "role_password");
    s.lockTimeout = pick("FREIGHT_LOCK_TIMEOUT", "lock_timeout");
    return s;
}

}  // namespace datamodule
