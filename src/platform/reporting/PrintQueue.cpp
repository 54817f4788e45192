#include "reporting/PrintQueue.h"

#include <QPrinter>
#include <cups/cups.h>

#include "reporting/Report.h"

namespace rpt {

namespace {

bool isQueue(const QPrinter &printer) {
    return printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty();
}

}  // namespace

void checkQueueAccepts(const QPrinter &printer) {
    if (!isQueue(printer)) return;
    // "queue" or "queue/instance", as Qt names CUPS destinations.
    const QString name = printer.printerName();
    const QByteArray queue = name.section(QLatin1Char('/'), 0, 0).toUtf8();
    const QByteArray instance = name.section(QLatin1Char('/'), 1).toUtf8();
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), instance.isEmpty() ? nullptr : instance.constData());
    if (!dest) return;  // not a queue CUPS knows: Qt's own engine says what it can
    const char *accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const char *message = cupsGetOption("printer-state-message", dest->num_options, dest->options);
    const bool refuses = accepting && qstrcmp(accepting, "false") == 0;
    const QString why = message && *message ? QStringLiteral(" (%1)").arg(QString::fromUtf8(message)) : QString();
    cupsFreeDests(1, dest);
    if (refuses) throw Error(QStringLiteral("the printer \"%1\" does not accept jobs%2").arg(name, why));
}

void checkJobTaken(const QPrinter &printer) {
    if (!isQueue(printer)) return;
    // Qt's engine submits the job on this thread; CUPS keeps the outcome of the last request here.
    if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        throw Error(QStringLiteral("the printer \"%1\" refused the job: %2")
                        .arg(printer.printerName(), QString::fromUtf8(cupsLastErrorString())));
}

}  // namespace rpt
