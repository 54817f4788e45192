#pragma once
// Devices that consume pages: screen (any QPainter), PNG files and PDF files (the printer:
// reporting/Printing.h).

#include <QPainter>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "reporting/Page.h"

namespace rpt {

class Generator;
class Report;

// Draws one page with `pxPerMM` device pixels per millimetre, the page's top-left corner at
// the painter's current origin. Text is drawn as scaled outlines, so it stays sharp on
// high-DPI screens and printers. The page background is not painted.
void renderPage(QPainter &painter, const Page &page, double pxPerMM);

// One PNG per page: white background, `dpi` resolution.
QImage pageImage(const Page &page, int dpi);
// Staged beside <file> and renamed over it; throws files::FileError when it cannot be written.
void writePng(const Page &page, const QString &file, int dpi);
// Writes `image` to `path` as PNG; a failed write (full disk, file-size limit) throws rpt::Error
// "cannot write <shownAs>: <reason>".
void savePng(const QImage &image, const QString &path, const QString &shownAs);
// Whole report: files named by `pattern` with %1 = 1-based page number ("out/page-%1.png").
// Returns the number of pages written.
int exportPng(Report &report, const QString &pattern, int dpi);

// Direct PDF writer: fonts embedded as subsets (CIDFontType2, Identity-H, ToUnicode, so text is
// selectable and searchable), content streams compressed, images as Flate (lossless) or DCT
// (JPEG, when imageQuality > 0) XObjects. Outline entries become bookmarks.
// Pages are streamed to a private staging file beside <file> (files::AtomicFile), renamed to
// <file> by finish(); a failed or abandoned writer removes it. Throws files::FileError (with the
// errno) when the file cannot be written.
class PdfWriter {
public:
    struct Options {
        QString title = QStringLiteral("Report");
        QString author;
        QString creator;           // empty: the running program, as QCoreApplication names it
        QString language;          // BCP 47 tag of the texts ("pt-BR"); empty: not stated
        int imageQuality = 0;      // 1..100: JPEG at that quality; <= 0: lossless Flate
        int compressionLevel = 1;  // zlib level for content streams: page text compresses well at 1, at half the cost of 6
        bool bookmarks = true;     // write the outline given to finish() as PDF bookmarks
    };
    PdfWriter(const QString &file, const Options &options);
    ~PdfWriter();
    PdfWriter(const PdfWriter &) = delete;
    PdfWriter &operator=(const PdfWriter &) = delete;

    void addPage(const Page &page);
    // Takes the report's title and language where it states them (call it once the report is
    // laid out: its handlers may set them).
    void describe(const Report &report);
    // outline: optional bookmarks (levels as produced by the generator).
    void finish(const std::vector<OutlineEntry> &outline = {});

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Generates `report` straight into a PDF file; returns the page count. The report's title and
// language, where it states them, win over the options'.
int exportPdf(Report &report, const QString &file);
int exportPdf(Report &report, const QString &file, const PdfWriter::Options &options);

}  // namespace rpt
