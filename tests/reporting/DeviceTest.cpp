/*
 * Tests the output devices by writing real files and reading them back. PNG pixels are sampled
 * directly, while PDFs are checked with the poppler command-line tools through the shared run
 * helper, and those tests skip when poppler is absent. The failure tests check that no ".part"
 * file remains, that an existing target keeps its old contents when writing stops part-way, and
 * that write errors reach the caller as files::FileError carrying the errno. Most tests build the
 * landscape statement-like report; the PNG test uses the A4 basicLayout.
 */
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

#include "DeviceTools.h"
#include "TestReports.h"
#include "files/OutputFile.h"
#include "reporting/Devices.h"

using namespace testrpt;

namespace {

TEST(Devices, PngHasInkWhereTheTextIs) {
    rpt::Report r;
    basicLayout(r);
    r.detail.field("ppN", "N", {0, 0, 40, 6}, {"Arial", 14, true});
    rpt::MemoryRowSource rows({"N"}, {{QString("XXXXXXXX")}});
    r.setRowSource(&rows);
    QTemporaryDir dir;
    // exportPng takes a name pattern whose %1 is the page number and returns the page count. One
    // row gives one page, written as p-1.png.
    ASSERT_EQ(rpt::exportPng(r, dir.filePath("p-%1.png"), 96), 1);
    QImage img(dir.filePath("p-1.png"));
    ASSERT_FALSE(img.isNull());
    // A4 is 210 mm wide; at 96 dpi that is 210 / 25.4 * 96 ≈ 793.7, rounded to 794 pixels.
    EXPECT_EQ(img.width(), qRound(210 / 25.4 * 96));
    // The detail line starts 30 mm down, 10 mm in: there is dark ink in that box, none far
    // to the right of it.
    auto darkIn = [&](double x0, double y0, double x1, double y1) {
        // Counts pixels darker than gray 100 inside a box given in millimetres, at k = 96 / 25.4 ≈
        // 3.78 pixels per mm. The 10..50 mm box, for example, spans pixels 37..188 across.
        int n = 0;
        const double k = 96 / 25.4;
        for (int y = int(y0 * k); y < int(y1 * k); ++y)
            for (int x = int(x0 * k); x < int(x1 * k); ++x)
                if (qGray(img.pixel(x, y)) < 100) ++n;
        return n;
    };
    EXPECT_GT(darkIn(10, 30, 50, 36), 50);
    EXPECT_EQ(darkIn(120, 30, 190, 36), 0);
}

TEST(Pdf, FontsAreEmbeddedSubsetsAndTextComesBack) {
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    rpt::Report r;
    rpt::MemoryRowSource rows;
    statementLike(r, rows);
    QTemporaryDir dir;
    const QString file = dir.filePath("out.pdf");
    // exportPdf returns the page count. 120 rows of 2.6 mm, under a 25 mm header on a landscape
    // page with 6.35 mm margins, need two pages.
    const int pages = rpt::exportPdf(r, file);
    ASSERT_GT(pages, 1);
    // After a successful export no file with the ".part" suffix may be left beside the output.
    EXPECT_FALSE(QFile::exists(file + ".part"));

    ToolRun info = run("pdfinfo", {file});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_EQ(info.err, "");
    // The page count pdfinfo reads from the file must equal what exportPdf returned.
    EXPECT_TRUE(info.out.contains(QRegularExpression(QString("Pages:\\s+%1\n").arg(pages))));
    // 841.89 x 595.28 points is A4 landscape, 297 x 210 mm at 72 points per inch; the second form
    // accepts a longer rounding of the height.
    EXPECT_TRUE(info.out.contains("841.89 x 595.28") || info.out.contains("841.89 x 595.276"))
        << info.out.toStdString();

    ToolRun fonts = run("pdffonts", {file});
    EXPECT_EQ(fonts.err, "");
    // mid(2) drops the two heading lines pdffonts prints, the column titles and the dashes,
    // leaving one row per font.
    const QStringList rowsOut = fonts.out.split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(rowsOut.size(), 3) << fonts.out.toStdString();  // regular, bold, italic
    for (const QString &line : rowsOut) {
        const QStringList col = line.simplified().split(' ');
        // A subset font's name starts with six capital letters and a plus sign. The rest of the
        // name must show Liberation, the font the PDF carries for the Arial the report asks for.
        EXPECT_TRUE(QRegularExpression("^[A-Z]{6}\\+Liberation").match(col[0]).hasMatch())
            << line.toStdString();
        EXPECT_TRUE(line.contains("CID TrueType")) << line.toStdString();
        EXPECT_TRUE(line.contains("Identity-H")) << line.toStdString();
        EXPECT_TRUE(line.contains(" yes yes yes ")) << line.toStdString();  // emb sub uni
    }

    // Drawing the pages reads every glyph of the subsets: no complaint from the renderer.
    ToolRun draw = run("pdftoppm", {"-r", "20", "-png", file, dir.filePath("page")});
    EXPECT_EQ(draw.exitCode, 0);
    EXPECT_EQ(draw.err, "");

    ToolRun text = run("pdftotext", {file, "-"});
    EXPECT_EQ(text.err, "");
    EXPECT_TRUE(text.out.contains("Demonstrativo de Frete - Compra de Matéria-Prima"));
    EXPECT_TRUE(text.out.contains("Transportador:"));
    EXPECT_TRUE(text.out.contains("ABT051"));
    // Every one of the 120 rows must be extractable, so later pages and accented text ("Cabeças")
    // survive. The expected value is built with the report's own formatValue, so it follows the
    // report's locale.
    for (int i = 0; i < 120; ++i) {
        EXPECT_TRUE(text.out.contains(QString("Transportes Cabeças %1").arg(i))) << i;
        EXPECT_TRUE(text.out.contains(r.formatValue(1234.5 + i, "#,##0.00"))) << i;
    }
}

TEST(Pdf, ImagesAsJpegOrLossless) {
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    // Quality 0 is expected to store the logo losslessly, which pdfimages lists as "image";
    // quality 25 is expected to store it as JPEG. Either file must still render its first page
    // without complaint.
    for (int quality : {0, 25}) {
        rpt::Report r;
        rpt::MemoryRowSource rows;
        statementLike(r, rows);
        QTemporaryDir dir;
        rpt::PdfWriter::Options o;
        o.imageQuality = quality;
        rpt::exportPdf(r, dir.filePath("img.pdf"), o);
        ToolRun list = run("pdfimages", {"-list", dir.filePath("img.pdf")});
        EXPECT_EQ(list.err, "");
        EXPECT_TRUE(list.out.contains(quality ? " jpeg " : " image ")) << list.out.toStdString();
        EXPECT_EQ(run("pdftoppm", {"-r", "10", "-f", "1", "-l", "1", "-png", dir.filePath("img.pdf"),
                                   dir.filePath("p")}).err, "");
    }
}

TEST(Pdf, NoPartialFileWhenWritingFails) {
    rpt::Report r;
    rpt::MemoryRowSource rows;
    statementLike(r, rows);
    // A target inside a folder that does not exist throws rpt::Error and leaves no ".part" file
    // there either.
    EXPECT_THROW(rpt::exportPdf(r, "/nonexistent-folder/out.pdf"), rpt::Error);
    EXPECT_FALSE(QFile::exists("/nonexistent-folder/out.pdf.part"));

    // A failure half-way keeps the previous file and leaves no partial one.
    QTemporaryDir dir;
    const QString file = dir.filePath("kept.pdf");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous");
    }
    int page = 0;
    // Throwing from the page header on its second run stops the export after the first page, a
    // failure half-way through.
    r.pageHeader.BeforePrint = [&] {
        if (++page == 2) throw rpt::Error("stop");
    };
    EXPECT_THROW(rpt::exportPdf(r, file), rpt::Error);
    // The earlier contents "previous" must still be in the target, and the partial file must be
    // gone.
    EXPECT_FALSE(QFile::exists(file + ".part"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("previous"));
}

// A file a device cannot write reaches the caller as files::FileError with the errno, whether
// the target is refused before writing or a write fails half-way (a full disk), so a window can
// word the reason in its own language; the message stays the writer's one line.
TEST(Devices, AFileThatCannotBeWrittenReachesTheCallerWithItsErrno) {
    rpt::Report r;
    rpt::MemoryRowSource rows;
    statementLike(r, rows);
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing/out");
    const struct {
        const char *name;
        std::function<void()> write;
        int errorNumber;
        QString message;
    } cases[] = {
        {"pdf, no folder", [&] { rpt::exportPdf(r, missing + ".pdf"); }, ENOENT, "cannot write " + missing + ".pdf: "},
        {"png, no folder", [&] { rpt::exportPng(r, missing + "-%1.png", 96); }, ENOENT, "cannot write " + missing + "-1.png: "},
        {"pdf, full disk", [&] { rpt::exportPdf(r, "/dev/full"); }, ENOSPC, "cannot write /dev/full: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // /dev/full exists only on some systems; writes to it fail with ENOSPC. Where it is
        // missing, that case is skipped.
        if (QString::fromLatin1(c.name).contains("full") && !QFile::exists("/dev/full")) continue;
        try {
            c.write();
            // Reached only when the write returns normally, which counts as a failure. Any
            // exception other than files::FileError leaves the loop and fails the test.
            ADD_FAILURE() << "no error";
        } catch (const files::FileError &e) {
            EXPECT_EQ(e.errorNumber(), c.errorNumber);
            // code() is expected to be the errno as decimal text. The message must start with
            // "cannot write <path>: ", where for PNG the path is the first page's file, e.g.
            // "…missing/out-1.png".
            EXPECT_EQ(e.code(), QString::number(c.errorNumber));
            EXPECT_TRUE(e.message().startsWith(c.message)) << e.what();
        }
    }
}

}  // namespace
