#pragma once
// The printer as a device that consumes pages.

#include <QPainter>
#include <limits>
#include <memory>
#include <vector>

#include "reporting/Page.h"

class QPrinter;

namespace rpt {

class Generator;
class Report;

// Sends pages to a printer already set up (dialog, copies ...): paper and orientation are set
// from the first page; each page is drawn at the printer's resolution. Throws rpt::Error when
// the printer cannot be started.
// A CUPS queue that does not accept jobs, or refuses this one, throws rpt::Error with the reason.
void printPages(QPrinter &printer, const std::vector<PagePtr> &pages);

// The same, one page per call, so that a window's event loop can run between pages (progress,
// a Cancel button); a report is generated while printing, only the pages of the printer's range
// (fromPage..toPage) when it has one. The printer is started by the first page.
class PrintJob {
public:
    // The report's pages, generated as they are printed.
    PrintJob(QPrinter &printer, Report &report);
    // Pages made already (a preview's).
    PrintJob(QPrinter &printer, std::vector<PagePtr> pages);
    ~PrintJob();
    PrintJob(const PrintJob &) = delete;
    PrintJob &operator=(const PrintJob &) = delete;

    // Prints the next page: of a report, the next of the printer's range (fromPage..toPage when
    // it has one); of given pages, the next of them all. False when there is none left (the run
    // is then complete). Throws rpt::Error when the printer fails, or a CUPS queue does not
    // accept the job or refuses it.
    bool printNextPage();
    // Stops the run: what the printer holds is thrown away.
    void abort();
    int pagesPrinted() const { return m_printed; }
    bool done() const { return m_done; }

private:
    PagePtr nextPage();
    void finish();

    QPrinter &m_printer;
    std::unique_ptr<Generator> m_generator;
    std::vector<PagePtr> m_pages;
    QPainter m_painter;
    int m_from = 1, m_to = std::numeric_limits<int>::max();  // the printer's range, 1-based
    int m_page = 0;     // pages laid out so far
    int m_printed = 0;
    bool m_done = false;
};

}  // namespace rpt
