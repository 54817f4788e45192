#pragma once
// Printing a report from a window, page by page from the event loop as the preview generates
// its pages: a small modal window tells the page being printed and offers Cancel (Esc too);
// the windows below stay painted and take no clicks or keys until the run is over.

#include <QString>
#include <vector>

#include "reporting/Page.h"

class QPrinter;
class QWidget;

namespace rpt {
class PrintJob;
class Report;
}

namespace framework {

struct PrintProgressTexts {
    QString caption = QStringLiteral("Imprime");
    QString printing = QStringLiteral("Imprimindo a página %1...");  // %1: the page number
    QString cancel = QStringLiteral("&Cancelar");
};

// How long one turn prints before the event loop runs again.
inline int PrintSliceMs = 50;

// Prints `report` on `printer` (set up already). True when every page went to the printer;
// false when the user cancelled (the run is aborted, nothing more is printed). Printer errors
// go on to the caller after the progress window has closed.
bool printWithProgress(QWidget *owner, QPrinter &printer, rpt::Report &report, const PrintProgressTexts &texts);
// Pages made already (a preview's).
bool printWithProgress(QWidget *owner, QPrinter &printer, const std::vector<rpt::PagePtr> &pages,
                       const PrintProgressTexts &texts);
bool printWithProgress(QWidget *owner, rpt::PrintJob &job, const PrintProgressTexts &texts);

}  // namespace framework
