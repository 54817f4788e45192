// The printer device: every page reaches a printer (one printing to a PDF file, read back).
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "DeviceTools.h"
#include "reporting/Generator.h"
#include "reporting/Printing.h"

using namespace testrpt;

namespace {

// Generates the statement-like report once, prints its pages to a QPrinter that writes a PDF file,
// and reads the page count back with pdfinfo. The size check accepts landscape as the word or as
// A4 landscape points, in either rounding.
TEST(Devices, PrinterGetsEveryPage) {
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    rpt::Report r;
    rpt::MemoryRowSource rows;
    statementLike(r, rows);
    auto out = rpt::generateAll(r);
    ASSERT_GT(out.pages.size(), 1u);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    rpt::printPages(printer, out.pages);
    ToolRun info = run("pdfinfo", {dir.filePath("printed.pdf")});
    EXPECT_TRUE(info.out.contains(QRegularExpression(QString("Pages:\\s+%1\n").arg(out.pages.size()))))
        << info.out.toStdString();
    EXPECT_TRUE(info.out.contains("landscape") || info.out.contains("841.89 x 595.28") ||
                info.out.contains("842 x 595"))
        << info.out.toStdString();
}

}  // namespace
