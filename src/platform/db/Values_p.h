#pragma once
// Internal: text forms of dates and date-times shared by the backends and fields.

#include <QDate>
#include <QDateTime>
#include <QString>

#include "db/Types.h"

namespace db::detail {

QString isoDate(const QDate &d);              // yyyy-MM-dd
QString isoDateTime(const QDateTime &dt);     // yyyy-MM-dd HH:mm:ss[.zzz]
QDate parseDate(const QString &s);            // yyyy-MM-dd (a time part is ignored); invalid otherwise
QDateTime parseDateTime(const QString &s);    // yyyy-MM-dd[ T]HH:mm:ss[.f][zone] or a plain date
bool looksLikeDate(const QString &s);         // exactly yyyy-MM-dd
bool looksLikeDateTime(const QString &s);     // yyyy-MM-dd HH:MM:SS (fraction allowed)
QString plainNumber(double v);                // 1.5, 100, no exponent for ordinary magnitudes

}  // namespace db::detail
