#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

#include "TestReports.h"
#include "files/OutputFile.h"
#include "reporting/Devices.h"
#include "reporting/Printing.h"

using namespace testrpt;

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out, err;
};

ToolRun run(const QString &tool, const QStringList &args) {
    ToolRun r;
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000)) return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

bool havePoppler() { return !QStandardPaths::findExecutable("pdffonts").isEmpty(); }

// A landscape report with the three styles of the statement, accents and a silver box.
void statementLike(rpt::Report &r, rpt::MemoryRowSource &rows) {
    r.page.orientation = rpt::Orientation::Landscape;
    r.page.marginTop = r.page.marginBottom = r.page.marginLeft = r.page.marginRight = 6.35;
    r.pageHeader.height = 25;
    r.pageHeader.label("ppTitle", "Demonstrativo de Frete - Compra de Matéria-Prima",
                       {147.4, 2, 135.5, 7}, {"Arial", 16, true}, rpt::Align::Right);
    r.pageHeader.label("ppCaption", "Transportador:", {0, 12, 27, 4}, {"Arial", 8, false, true},
                       rpt::Align::Right);
    r.pageHeader.label("ppCode", "ABT051", {273.8, 12, 10.6, 4}, {"Arial", 8, true})
        .setBackground(Qt::lightGray);
    r.pageHeader.hline("ppRule", 0, 18.3, 284.3);
    r.pageHeader.rect("ppBox", {0, 19, 20, 5}, {}, 0.5);
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(QColor(30, 90, 160));
    r.pageHeader.image("ppImage1", {0.8, 0.8, 48.2, 16.4}).setImage(logo);
    r.detail.height = 2.6;
    r.detail.field("ppNome", "NOME", {30.7, 0, 34.7, 2.6}, {"Arial", 6});
    r.detail.field("ppValor", "VALOR", {263.5, 0, 17.5, 2.6}, {"Arial", 6}, rpt::Align::Right,
                   "#,##0.00");
    r.pageFooter.height = 5;
    r.pageFooter.sysVar("ppPage", rpt::SysVarKind::PageNumber, {270, 1, 11.8, 4}, {"Arial", 8},
                        rpt::Align::Right);
    rows = rpt::MemoryRowSource({"NOME", "VALOR"});
    for (int i = 0; i < 120; ++i)
        rows.addRow({QString("Transportes Cabeças %1").arg(i), 1234.5 + i});
    r.setRowSource(&rows);
}

TEST(Devices, PngHasInkWhereTheTextIs) {
    rpt::Report r;
    basicLayout(r);
    r.detail.field("ppN", "N", {0, 0, 40, 6}, {"Arial", 14, true});
    rpt::MemoryRowSource rows({"N"}, {{QString("XXXXXXXX")}});
    r.setRowSource(&rows);
    QTemporaryDir dir;
    ASSERT_EQ(rpt::exportPng(r, dir.filePath("p-%1.png"), 96), 1);
    QImage img(dir.filePath("p-1.png"));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), qRound(210 / 25.4 * 96));
    // The detail line starts 30 mm down, 10 mm in: there is dark ink in that box, none far
    // to the right of it.
    auto darkIn = [&](double x0, double y0, double x1, double y1) {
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

TEST(Pdf, FontsAreEmbeddedSubsetsAndTextComesBack) {
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    rpt::Report r;
    rpt::MemoryRowSource rows;
    statementLike(r, rows);
    QTemporaryDir dir;
    const QString file = dir.filePath("out.pdf");
    const int pages = rpt::exportPdf(r, file);
    ASSERT_GT(pages, 1);
    EXPECT_FALSE(QFile::exists(file + ".part"));

    ToolRun info = run("pdfinfo", {file});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_EQ(info.err, "");
    EXPECT_TRUE(info.out.contains(QRegularExpression(QString("Pages:\\s+%1\n").arg(pages))));
    EXPECT_TRUE(info.out.contains("841.89 x 595.28") || info.out.contains("841.89 x 595.276"))
        << info.out.toStdString();

    ToolRun fonts = run("pdffonts", {file});
    EXPECT_EQ(fonts.err, "");
    const QStringList rowsOut = fonts.out.split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(rowsOut.size(), 3) << fonts.out.toStdString();  // regular, bold, italic
    for (const QString &line : rowsOut) {
        const QStringList col = line.simplified().split(' ');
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
    for (int i = 0; i < 120; ++i) {
        EXPECT_TRUE(text.out.contains(QString("Transportes Cabeças %1").arg(i))) << i;
        EXPECT_TRUE(text.out.contains(r.formatValue(1234.5 + i, "#,##0.00"))) << i;
    }
}

TEST(Pdf, ImagesAsJpegOrLossless) {
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils not installed";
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
    r.pageHeader.BeforePrint = [&] {
        if (++page == 2) throw rpt::Error("stop");
    };
    EXPECT_THROW(rpt::exportPdf(r, file), rpt::Error);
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
        if (QString::fromLatin1(c.name).contains("full") && !QFile::exists("/dev/full")) continue;
        try {
            c.write();
            ADD_FAILURE() << "no error";
        } catch (const files::FileError &e) {
            EXPECT_EQ(e.errorNumber(), c.errorNumber);
            EXPECT_EQ(e.code(), QString::number(c.errorNumber));
            EXPECT_TRUE(e.message().startsWith(c.message)) << e.what();
        }
    }
}

}  // namespace
