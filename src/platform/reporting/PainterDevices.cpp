// Devices that draw through QPainter: screen preview, printer, PNG.
#include <QBuffer>
#include <algorithm>
#include <limits>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include "files/OutputFile.h"
#include "reporting/Devices.h"
#include "reporting/Fonts.h"
#include "reporting/Generator.h"
#include "reporting/PrintQueue.h"
#include "reporting/Report.h"

namespace rpt {

namespace {
// Drawing happens in hundredths of a millimetre, so integer font pixel sizes stay exact to
// within a fraction of a percent.
constexpr double kUnits = 100.0;

QFont fontFor(const FontFace *face, float sizePt) {
    static QHash<QPair<const FontFace *, int>, QFont> cache;
    const int px = qMax(1, qRound(sizePt * kMMPerPt * kUnits));
    const auto key = qMakePair(face, px);
    auto it = cache.find(key);
    if (it == cache.end()) {
        QFont f = face->qfont();
        f.setPixelSize(px);
        it = cache.insert(key, f);
    }
    return *it;
}

void setupPrinter(QPrinter &printer, const QSizeF &sizeMM) {
    printer.setFullPage(true);
    const bool landscape = sizeMM.width() > sizeMM.height();
    const QSizeF portrait = landscape ? sizeMM.transposed() : sizeMM;
    QPageSize ps(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    printer.setPageLayout(QPageLayout(ps, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}
}  // namespace

void renderPage(QPainter &painter, const Page &page, double pxPerMM) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.scale(pxPerMM / kUnits, pxPerMM / kUnits);
    auto r = [](const QRectF &mm) {
        return QRectF(mm.x() * kUnits, mm.y() * kUnits, mm.width() * kUnits, mm.height() * kUnits);
    };
    const auto pen = [](QRgb color, float weightPt) { return QPen(QColor::fromRgba(color), weightPt * kMMPerPt * kUnits); };
    for (const Command &c : page.commands) {
        std::visit(Overloaded{
                       [&](const TextCmd &t) {
                           if (!t.face) return;
                           painter.setFont(fontFor(t.face, t.sizePt));
                           painter.setPen(QColor::fromRgba(t.color));
                           painter.drawText(QPointF(t.x * kUnits, t.baseline * kUnits), t.text);
                       },
                       [&](const LineCmd &l) {
                           QPen p = pen(l.color, l.weightPt);
                           p.setCapStyle(Qt::FlatCap);
                           painter.setPen(p);
                           painter.drawLine(QPointF(l.from.x() * kUnits, l.from.y() * kUnits),
                                            QPointF(l.to.x() * kUnits, l.to.y() * kUnits));
                       },
                       [&](const RectCmd &rc) {
                           if (rc.filled) painter.fillRect(r(rc.rect), QColor::fromRgba(rc.fill));
                           if (rc.penPt <= 0) return;
                           QPen p = pen(rc.pen, rc.penPt);
                           p.setJoinStyle(Qt::MiterJoin);
                           painter.setPen(p);
                           painter.setBrush(Qt::NoBrush);
                           painter.drawRect(r(rc.rect));
                       },
                       [&](const ImageCmd &im) { painter.drawImage(r(im.rect), im.image); },
                   },
                   c);
    }
    painter.restore();
}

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

void printReport(QPrinter &printer, Report &report) {
    PrintJob job(printer, report);
    while (job.printNextPage()) {
    }
}

QImage pageImage(const Page &page, int dpi) {
    const double pxPerMM = dpi / 25.4;
    QImage img(qMax(1, qRound(page.sizeMM.width() * pxPerMM)),
               qMax(1, qRound(page.sizeMM.height() * pxPerMM)), QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(pxPerMM * 1000));
    img.setDotsPerMeterY(qRound(pxPerMM * 1000));
    img.fill(Qt::white);
    QPainter painter(&img);
    renderPage(painter, page, pxPerMM);
    painter.end();
    return img;
}

void savePng(const QImage &image, const QString &path, const QString &shownAs) {
    // Encoded in memory and written here: the image library's own file write, when it fails,
    // leaves by longjmp past its row table and leaks it, and gives no reason.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw Error(QStringLiteral("cannot write %1: the image could not be encoded").arg(shownAs));
    QFile f(path);
    const auto failed = [&] { return Error(QStringLiteral("cannot write %1: %2").arg(shownAs, f.errorString())); };
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) throw failed();
    // A short write carries no reason; the next one fails with it (no space, file too large).
    for (qint64 done = 0; done < png.size();) {
        const qint64 n = f.write(png.constData() + done, png.size() - done);
        if (n <= 0) throw failed();
        done += n;
    }
}

void writePng(const Page &page, const QString &file, int dpi) {
    try {
        files::AtomicFile out(file);
        savePng(pageImage(page, dpi), out.path(), file);
        out.commit();
    } catch (const files::FileError &e) {
        throw Error(e.message());
    }
}

int exportPng(Report &report, const QString &pattern, int dpi) {
    Generator gen(report);
    int n = 0;
    while (PagePtr p = gen.nextPage()) {
        writePng(*p, pattern.arg(p->index + 1), dpi);
        ++n;
    }
    return n;
}

}  // namespace rpt
