#pragma once
// An X display number that no server answers on this machine: neither its socket file nor its
// lock file exists, nor the abstract socket the client library tries first.

#include <QFile>
#include <QFileInfo>
#include <QString>

inline int unusedDisplay() {
    QFile unixSockets(QStringLiteral("/proc/net/unix"));
    const QByteArray listening = unixSockets.open(QIODevice::ReadOnly) ? unixSockets.readAll() : QByteArray();
    for (int n = 97; n < 200; ++n) {
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
        if (!QFileInfo::exists(socket) && !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) &&
            !listening.contains(('@' + socket + '\n').toLatin1()))
            return n;
    }
    return 199;
}
