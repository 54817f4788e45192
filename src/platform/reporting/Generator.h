#pragma once
// Incremental layout: pages come out one at a time, so a viewer can show page 1 while the rest
// of a large report is still being laid out.
//
//   rpt::Generator gen(report);
//   while (rpt::PagePtr page = gen.nextPage()) { ... }
//
// The report's BeforePrint runs on the first nextPage(). The generator reads the report's row
// source forward only; it keeps no pages (the caller keeps what it needs), only the outline.

#include <memory>
#include <vector>

#include "reporting/Page.h"

namespace rpt {

class Report;
class Layout;

class Generator {
public:
    explicit Generator(Report &report);
    ~Generator();
    Generator(const Generator &) = delete;
    Generator &operator=(const Generator &) = delete;

    // The next finished page, or nullptr when the report is complete.
    PagePtr nextPage();
    bool finished() const;
    int pageCount() const;  // pages handed out so far (the total once finished())

    const std::vector<OutlineEntry> &outline() const;

private:
    std::unique_ptr<Layout> m_layout;
};

// Lays out the whole report at once (small reports, tests).
struct GeneratedReport {
    std::vector<PagePtr> pages;
    std::vector<OutlineEntry> outline;
};
GeneratedReport generateAll(Report &report);

}  // namespace rpt
