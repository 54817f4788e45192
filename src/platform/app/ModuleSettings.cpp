/*
 * Keeps module-wide settings in statics: the short date format, the interface language with its
 * locale, and a number locale plus a parser that reads numbers the way that locale writes them.
 */
#include "app/ModuleSettings.h"

namespace app {

namespace {
QString &dateFormat() {
    static QString f = QStringLiteral("dd/MM/yyyy");
    return f;
}
}  // namespace

QString shortDateFormat() { return dateFormat(); }

void setShortDateFormat(const QString &format) { dateFormat() = format; }

QLocale numberLocale() {
    QLocale system = QLocale::system();
    // The C locale means the environment named none; Brazilian Portuguese is used, so ',' is the
    // decimal separator.
    if (system.language() == QLocale::C) return QLocale(QLocale::Portuguese, QLocale::Brazil);
    return system;
}

namespace {
int g_language = 1;
}  // namespace

int interfaceLanguage() { return g_language; }

void setInterfaceLanguage(int language) {
    // A value outside 1..3, e.g. 0, leaves the previous language in place.
    if (language >= 1 && language <= 3) g_language = language;
}

QLocale interfaceLocale() {
    switch (g_language) {
    case 2: return QLocale(QLocale::Spanish, QLocale::Spain);
    case 3: return QLocale(QLocale::English, QLocale::UnitedStates);
    default: return QLocale(QLocale::Portuguese, QLocale::Brazil);
    }
}

double textToFloat(const QString &text, bool *ok) {
    QLocale l = numberLocale();
    // RejectGroupSeparator makes "1.234,5" fail under Brazilian Portuguese rather than read as
    // 1234.5.
    l.setNumberOptions(QLocale::RejectGroupSeparator);
    bool good = false;
    const double v = l.toDouble(text.trimmed(), &good);
    if (ok) *ok = good;
    // Failure returns 0.0, so a caller has to check ok to tell it from a real zero.
    return good ? v : 0.0;
}

}  // namespace app
