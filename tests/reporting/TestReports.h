#pragma once
// Small reports and row sources shared by the reporting tests.
#include <QDate>
#include <QStringList>
#include <memory>
#include <ostream>

#include "reporting/Generator.h"
#include "reporting/Report.h"

// Readable failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) {
    *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace testrpt {

// Counts how many rows the generator has pulled.
class CountingSource : public rpt::MemoryRowSource {
public:
    using rpt::MemoryRowSource::MemoryRowSource;
    void next() override {
        ++read;
        rpt::MemoryRowSource::next();
    }
    int read = 0;
};

inline std::vector<const rpt::TextCmd *> texts(const rpt::Page &p) {
    std::vector<const rpt::TextCmd *> out;
    for (const auto &c : p.commands)
        if (auto *t = std::get_if<rpt::TextCmd>(&c)) out.push_back(t);
    return out;
}

inline QStringList lines(const rpt::Page &p) { return p.text().split(u'\n'); }

// A4 portrait, margins 10 mm, header 20 mm ("Title" + page number), footer 10 mm, detail
// 10 mm: 24 detail lines fit on a page (247 mm of body).
inline void basicLayout(rpt::Report &r) {
    r.page.marginTop = r.page.marginBottom = r.page.marginLeft = r.page.marginRight = 10;
    r.pageHeader.height = 20;
    r.pageHeader.label("ppTitle", "Title", {0, 2, 100, 6}, {"Arial", 12, true});
    r.pageHeader.hline("ppRule", 0, 19, 190);
    r.pageFooter.height = 10;
    r.pageFooter.label("ppPag", "Pag.:", {150, 2, 15, 4});
    r.pageFooter.sysVar("ppPageNo", rpt::SysVarKind::PageNumber, {165, 2, 20, 4}, {},
                        rpt::Align::Right);
    r.detail.height = 10;
}

}  // namespace testrpt
