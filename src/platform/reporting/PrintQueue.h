#pragma once
// Qt hands a print job to CUPS and drops CUPS's answer: a queue that refuses jobs would take
// nothing without a word. These ask CUPS itself, for printers that are CUPS queues (a PDF file
// or another output format is left alone).

class QPrinter;

namespace rpt {

// Before the job: throws rpt::Error when the queue does not accept jobs now.
void checkQueueAccepts(const QPrinter &printer);
// After the job was handed over (QPainter::end): throws rpt::Error with CUPS's reason when the
// queue refused it.
void checkJobTaken(const QPrinter &printer);

}  // namespace rpt
