// Devices that draw through QPainter: screen preview, PNG (the printer: Printing.cpp).
#include <QBuffer>
#include <algorithm>
#include <limits>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>

#include "files/OutputFile.h"
#include "reporting/Devices.h"
#include "reporting/Fonts.h"
#include "reporting/Generator.h"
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

}  // namespace

// Draws every command in hundredths of a millimetre by scaling the painter once; at 96 dpi pxPerMM
// is about 3.78, so the scale is 0.0378. save/restore leave the caller's painter state as it was.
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
                           // Text without a face is skipped because fontFor dereferences it.
                           if (!t.face) return;
                           painter.setFont(fontFor(t.face, t.sizePt));
                           painter.setPen(QColor::fromRgba(t.color));
                           // The run is drawn at its measured start and baseline; align and box
                           // are ignored here because the layout has already applied them to x.
                           painter.drawText(QPointF(t.x * kUnits, t.baseline * kUnits), t.text);
                       },
                       [&](const LineCmd &l) {
                           // Pen widths turn points into units: 0.75 pt gives 0.75 × 0.3528 × 100
                           // ≈ 26.5 units.
                           QPen p = pen(l.color, l.weightPt);
                           // A flat cap makes the stroke end exactly at its endpoints instead of
                           // extending half a pen width past them.
                           p.setCapStyle(Qt::FlatCap);
                           painter.setPen(p);
                           painter.drawLine(QPointF(l.from.x() * kUnits, l.from.y() * kUnits),
                                            QPointF(l.to.x() * kUnits, l.to.y() * kUnits));
                       },
                       [&](const RectCmd &rc) {
                           // Fill first, then outline, so the outline stays on top of the fill.
                           if (rc.filled) painter.fillRect(r(rc.rect), QColor::fromRgba(rc.fill));
                           if (rc.penPt <= 0) return;
                           QPen p = pen(rc.pen, rc.penPt);
                           p.setJoinStyle(Qt::MiterJoin);
                           painter.setPen(p);
                           // Without clearing the brush, drawRect would also fill with whatever
                           // brush the painter held.
                           painter.setBrush(Qt::NoBrush);
                           painter.drawRect(r(rc.rect));
                       },
                       [&](const ImageCmd &im) { painter.drawImage(r(im.rect), im.image); },
                   },
                   c);
    }
    painter.restore();
}

// Makes a white image of the page at the given resolution; an A4 width of 210 mm at 150 dpi is 210
// × 5.906 ≈ 1240 pixels, and qMax keeps degenerate sizes at one pixel.
QImage pageImage(const Page &page, int dpi) {
    const double pxPerMM = dpi / 25.4;
    QImage img(qMax(1, qRound(page.sizeMM.width() * pxPerMM)),
               qMax(1, qRound(page.sizeMM.height() * pxPerMM)), QImage::Format_RGB32);
    // Stores the resolution in the image (5.906 px/mm is 5906 dots per metre) so a saved PNG
    // carries its dpi.
    img.setDotsPerMeterX(qRound(pxPerMM * 1000));
    img.setDotsPerMeterY(qRound(pxPerMM * 1000));
    // RGB32 has no alpha channel and pages draw no background, so the paper colour must be filled
    // in first.
    img.fill(Qt::white);
    QPainter painter(&img);
    renderPage(painter, page, pxPerMM);
    // The painter is ended before the image is returned so that all drawing is done.
    painter.end();
    return img;
}

void savePng(const QImage &image, const QString &path, const QString &shownAs) {
    // Encoded in memory and written here: the image library's own file write, when it fails,
    // leaves by longjmp past its row table and leaks it, and gives no reason.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Encoding fails before the file is opened, so a failed encode creates no file.
    if (!image.save(&buffer, "PNG")) throw Error(QStringLiteral("cannot write %1: the image could not be encoded").arg(shownAs));
    QFile f(path);
    const auto failed = [&] { return Error(QStringLiteral("cannot write %1: %2").arg(shownAs, f.errorString())); };
    // Unbuffered makes each write reach the file at once, so errors surface inside this loop
    // rather than at close.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) throw failed();
    // A short write carries no reason; the next one fails with it (no space, file too large).
    for (qint64 done = 0; done < png.size();) {
        const qint64 n = f.write(png.constData() + done, png.size() - done);
        // A write of zero or fewer bytes ends the loop with the file's error string.
        if (n <= 0) throw failed();
        done += n;
    }
}

// Writes through the file's temporary path and commits only after savePng returns; a throw skips
// the commit.
void writePng(const Page &page, const QString &file, int dpi) {
    files::AtomicFile out(file);
    savePng(pageImage(page, dpi), out.path(), file);
    out.commit();
}

// Lays out and writes one PNG per page as pages arrive; the 1-based page number fills %1 in the
// pattern, so "page-%1.png" gives "page-1.png" first. Returns the number of pages written.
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
