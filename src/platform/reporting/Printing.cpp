// The printer: pages drawn through QPainter at the printer's resolution, CUPS asked whether the
// queue takes the job.
#include "reporting/Printing.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include "reporting/Devices.h"
#include "reporting/Generator.h"
#include "reporting/PrintQueue.h"
#include "reporting/Report.h"

namespace rpt {

namespace {
void setupPrinter(QPrinter &printer, const QSizeF &sizeMM) {
    printer.setFullPage(true);
    const bool landscape = sizeMM.width() > sizeMM.height();
    const QSizeF portrait = landscape ? sizeMM.transposed() : sizeMM;
    QPageSize ps(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    printer.setPageLayout(QPageLayout(ps, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}
}  // namespace

void printPages(QPrinter &printer, const std::vector<PagePtr> &pages) {
    PrintJob job(printer, pages);
    while (job.printNextPage()) {
    }
}

PrintJob::PrintJob(QPrinter &printer, Report &report)
    : m_printer(printer), m_generator(std::make_unique<Generator>(report)) {
    // The pages chosen in the print dialog (1-based; 0: all).
    if (printer.fromPage() > 0) {
        m_from = printer.fromPage();
        if (printer.toPage() >= m_from) m_to = printer.toPage();
    }
}

PrintJob::PrintJob(QPrinter &printer, std::vector<PagePtr> pages) : m_printer(printer), m_pages(std::move(pages)) {}

PagePtr PrintJob::nextPage() {
    if (m_generator) return m_generator->nextPage();
    return size_t(m_printed) < m_pages.size() ? m_pages[size_t(m_printed)] : PagePtr();
}

PrintJob::~PrintJob() {
    if (m_painter.isActive()) m_painter.end();
}

// The job is complete: handed to the printer, and for a queue, CUPS's answer heard.
void PrintJob::finish() {
    m_done = true;
    if (!m_painter.isActive()) return;
    if (!m_painter.end()) throw Error(QStringLiteral("The printer could not finish the job"));
    checkJobTaken(m_printer);
}

bool PrintJob::printNextPage() {
    if (m_done) return false;
    // The pages before the range are laid out (the run needs them) and not printed.
    PagePtr p = nextPage();
    for (; p && m_page + 1 < m_from; p = nextPage()) ++m_page;
    if (!p || m_page + 1 > m_to) {
        finish();
        return false;
    }
    ++m_page;
    if (m_printed == 0) {
        setupPrinter(m_printer, p->sizeMM);
        checkQueueAccepts(m_printer);
        if (!m_painter.begin(&m_printer)) throw Error(QStringLiteral("The printer could not be started"));
    } else if (!m_printer.newPage()) {
        m_painter.end();
        m_done = true;
        throw Error(QStringLiteral("The printer refused a new page"));
    }
    renderPage(m_painter, *p, m_printer.resolution() / 25.4);
    ++m_printed;
    if (m_page >= m_to) finish();
    return true;
}

void PrintJob::abort() {
    if (m_done) return;
    m_done = true;
    if (m_painter.isActive()) {
        m_printer.abort();
        m_painter.end();
    }
}

}  // namespace rpt
