#pragma once
// Test helpers for exported files and the message boxes on the way: a workbook's parts read back
// with unzip, a PDF's text with pdftotext, and an answerer for the module's message boxes.

#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <optional>

#include "app/BoxAnswer.h"
#include "app/ModuleApplication.h"

namespace exportchecks {

inline QString run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One part of a workbook ("xl/worksheets/sheet1.xml"); empty when missing.
inline QString part(const QString &xlsx, const QString &member) {
    return run(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, member});
}

inline QStringList sheetNames(const QString &xlsx) {
    QStringList names;
    const QRegularExpression re(QStringLiteral("<sheet name=\"([^\"]*)\""));
    for (auto it = re.globalMatch(part(xlsx, QStringLiteral("xl/workbook.xml"))); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

// A cell as the sheet holds it: kind "n" (number), "d" (number with a style: the dates here),
// "s" (text) or "" when the sheet has no such cell; value is the number or the text.
struct Cell {
    QString kind, value;
    bool operator==(const Cell &o) const { return kind == o.kind && value == o.value; }
};
inline Cell cell(const QString &sheetXml, const QString &ref) {
    const QRegularExpression re(QStringLiteral("<c r=\"%1\"([^>]*?)(/>|>(.*?)</c>)").arg(ref),
                                QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(sheetXml);
    if (!m.hasMatch()) return {};
    const QString attrs = m.captured(1), body = m.captured(3);
    if (attrs.contains(QStringLiteral("t=\"inlineStr\"")) || attrs.contains(QStringLiteral("t=\"str\""))) {
        const auto t = QRegularExpression(QStringLiteral("<t[^>]*>(.*?)</t>")).match(body);
        return {QStringLiteral("s"), t.captured(1)};
    }
    const auto v = QRegularExpression(QStringLiteral("<v>(.*?)</v>")).match(body);
    const bool styled = attrs.contains(QRegularExpression(QStringLiteral("s=\"[1-9]")));
    return {styled ? QStringLiteral("d") : QStringLiteral("n"), v.captured(1)};
}

// Width of a 1-based column as the workbook stores it, when it sets one.
inline std::optional<double> columnWidth(const QString &sheetXml, int column) {
    const QRegularExpression re(QStringLiteral("<col min=\"(\\d+)\" max=\"(\\d+)\" width=\"([0-9.]+)\""));
    for (auto it = re.globalMatch(sheetXml); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1).toInt() <= column && column <= m.captured(2).toInt()) return m.captured(3).toDouble();
    }
    return std::nullopt;
}

inline QString pdfText(const QString &pdf) {
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

inline QByteArray read(const QString &file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers every message box of the module while it lives, without showing it: a box with
// Yes/No takes the next answer of `answers` (No when none is left), any other OK.
class BoxAnswerer {
public:
    struct Seen {
        QString caption, text;
        QMessageBox::Icon icon;
    };
    QList<QMessageBox::StandardButton> answers;
    QList<Seen> seen;

    BoxAnswerer() {
        app::setMessageBoxHook([this](QMessageBox &box) {
            seen.append({box.windowTitle(), box.text(), box.icon()});
            if (!box.button(QMessageBox::Yes)) return QMessageBox::Ok;
            return answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
        });
    }
    ~BoxAnswerer() { app::setMessageBoxHook({}); }
    BoxAnswerer(const BoxAnswerer &) = delete;
    BoxAnswerer &operator=(const BoxAnswerer &) = delete;

    QStringList texts() const {
        QStringList t;
        for (const Seen &s : seen) t << s.text;
        return t;
    }
};

}  // namespace exportchecks
