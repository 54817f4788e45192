/*
 * Helpers shared by the PDF and printer tests. run starts an external tool, waits up to a minute,
 * and returns its exit code and its UTF-8 output and errors. havePoppler tells whether the poppler
 * utilities are on the PATH. statementLike fills a report and its rows so they resemble the
 * freight statement. The caller owns the row source and the report keeps a pointer to it, so the
 * rows must outlive every use of the report.
 */
#pragma once
// What the device tests share: the poppler tools that read a written PDF back, and a report laid
// out as the statement is.
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "reporting/Report.h"

namespace testrpt {

// exitCode stays -1, and out and err stay empty, when the tool fails to start or does not finish
// in time.
struct ToolRun {
    int exitCode = -1;
    QString out, err;
};

inline ToolRun run(const QString &tool, const QStringList &args) {
    ToolRun r;
    QProcess p;
    p.start(tool, args);
    // The limit is 60000 ms. A tool still running then is left unread and the default result is
    // returned.
    if (!p.waitForFinished(60000)) return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Only pdffonts is looked up; its presence stands for the whole set of poppler tools the tests
// call.
inline bool havePoppler() { return !QStandardPaths::findExecutable("pdffonts").isEmpty(); }

// A landscape report with the three styles of the statement, accents and a silver box.
inline void statementLike(rpt::Report &r, rpt::MemoryRowSource &rows) {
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
    // A solid 40x20 blue image gives the PDF one raster image to embed, in place of a logo.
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
    // Replaces the caller's source with a fresh one holding NOME and VALOR. The 120 values 1234.5
    // + i are the strings the PDF test later searches for.
    rows = rpt::MemoryRowSource({"NOME", "VALOR"});
    for (int i = 0; i < 120; ++i)
        rows.addRow({QString("Transportes Cabeças %1").arg(i), 1234.5 + i});
    r.setRowSource(&rows);
}

}  // namespace testrpt
