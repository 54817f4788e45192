/*
 * Reads one translation file into a single process-wide State and answers text lookups from it.
 * loadControlsTranslation clears the State, parses into a local one, and moves it in only when at
 * least one numeric section was found, so a failed load leaves the module inactive. controlsText
 * looks in the selected language's table, then in the custom section, then returns the caller's
 * fallback. The remaining functions only report what the last successful load stored.
 */
#include "i18n/ControlsText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <algorithm>
#include <vector>

namespace i18n {

namespace {

// One numeric section: its name as written and its key-to-text pairs.
struct Section {
    QString name;
    QHash<QString, QString> texts;
};

// `index` points into `languages`; `active` is set only by a load that found at least one
// language, so while active, `index` is valid.
struct State {
    bool active = false;
    std::vector<Section> languages;
    QHash<QString, QString> custom;
    int index = -1;
};

// Created on first use and shared by every function here; clearing it means assigning a fresh
// default State.
State &state() {
    static State s;
    return s;
}

const QString kCustom = QStringLiteral("Custom Resource Strings");

// Files written on the other platform are often in the Windows Latin code page.
QString decode(const QByteArray &bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // Any invalid UTF-8 sequence anywhere makes the whole file decode as windows-1252 instead, not
    // just the bad line.
    if (!utf8.hasError()) return text;
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid()) return cp1252.decode(bytes);
    // Reached only when the windows-1252 codec is unavailable; Latin-1 accepts every byte, so
    // decoding never fails.
    return QString::fromLatin1(bytes);
}

// A section counts as a language only when its name is all digits; other names, except the custom
// section, have their lines ignored.
bool isLocaleNumber(const QString &name) {
    if (name.isEmpty()) return false;
    for (QChar c : name)
        if (!c.isDigit()) return false;
    return true;
}

}  // namespace

QString controlsTranslationFileName() { return QStringLiteral("traducaodevexpress.ini"); }

QString controlsTranslationPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(controlsTranslationFileName());
}

void clearControlsTranslation() { state() = State(); }

bool loadControlsTranslation(const QString &path) {
    // Clearing first means a missing file, or one without languages, leaves the module inactive
    // rather than keeping the earlier translation.
    clearControlsTranslation();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QString text = decode(f.readAll());

    State s;
    QHash<QString, QString> *current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Trimming also removes the '\r' left at the end of CRLF lines after splitting on '\n'.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // Reset on every header, so lines under an unrecognised section are dropped instead of
            // landing in the section before it.
            current = nullptr;
            if (name.compare(kCustom, Qt::CaseInsensitive) == 0) {
                current = &s.custom;
            } else if (isLocaleNumber(name)) {
                auto it = std::find_if(s.languages.begin(), s.languages.end(),
                                       [&](const Section &sec) { return sec.name == name; });
                // A repeated section name reuses the earlier Section, so the two merge, with later
                // keys overwriting earlier ones.
                if (it == s.languages.end()) {
                    s.languages.push_back(Section{name, {}});
                    it = s.languages.end() - 1;
                }
                current = &it->texts;
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines before any recognised section are skipped, as are lines without '=' and lines
        // starting with '=' (an empty key).
        if (!current || eq <= 0) continue;
        current->insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    if (s.languages.empty()) return false;
    // Sections [1046] and [1034] select index 1, [1034]; a file with only [1046] gives min(1, 0) =
    // 0.
    s.index = std::min<int>(1, int(s.languages.size()) - 1);
    s.active = true;
    state() = std::move(s);
    return true;
}

bool loadControlsTranslationBesideExecutable() {
    const QString path = controlsTranslationPath();
    if (!QFile::exists(path)) {
        clearControlsTranslation();
        return false;
    }
    return loadControlsTranslation(path);
}

bool controlsTranslationActive() { return state().active; }

QStringList controlsLanguages() {
    QStringList names;
    for (const auto &sec : state().languages) names << sec.name;
    return names;
}

int controlsLanguageIndex() { return state().active ? state().index : -1; }

QString controlsText(const QString &key, const QString &fallback) {
    const State &s = state();
    if (!s.active) return fallback;
    const auto &texts = s.languages[size_t(s.index)].texts;
    auto it = texts.find(key);
    // An empty translation ("Key=") counts as none, so the lookup falls through to the custom
    // section, then to the fallback.
    if (it != texts.end() && !it->isEmpty()) return *it;
    auto c = s.custom.find(key);
    if (c != s.custom.end() && !c->isEmpty()) return *c;
    return fallback;
}

}  // namespace i18n
