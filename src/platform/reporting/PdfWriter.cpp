#include "reporting/Devices.h"
#include "reporting/Report.h"

namespace rpt {
struct PdfWriter::Impl {};
PdfWriter::PdfWriter(const QString &file) : PdfWriter(file, Options{}) {}
PdfWriter::PdfWriter(const QString &, const Options &) {}
PdfWriter::~PdfWriter() = default;
void PdfWriter::addPage(const Page &) {}
void PdfWriter::finish(const std::vector<OutlineEntry> &) {}
int exportPdf(Report &r, const QString &f) { return exportPdf(r, f, PdfWriter::Options{}); }
int exportPdf(Report &, const QString &, const PdfWriter::Options &) { return 0; }
}  // namespace rpt
