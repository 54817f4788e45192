/*
 * Runs a print job in small slices from the event loop while a modal window shows progress and
 * offers Cancel. The two convenience overloads wrap a report or ready-made pages in a PrintJob and
 * pass it to the third. That overload builds the window and drives the job from a zero-interval
 * timer, then closes the window when the job finishes or throws. After the window's loop returns,
 * a stored exception is rethrown, a finished job gives true, and anything else aborts the job and
 * gives false.
 */
#include "framework/PrintProgress.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "app/ModalKeys.h"
#include "reporting/Printing.h"

namespace framework {

bool printWithProgress(QWidget *owner, QPrinter &printer, rpt::Report &report, const PrintProgressTexts &texts) {
    rpt::PrintJob job(printer, report);
    return printWithProgress(owner, job, texts);
}

bool printWithProgress(QWidget *owner, QPrinter &printer, const std::vector<rpt::PagePtr> &pages,
                       const PrintProgressTexts &texts) {
    rpt::PrintJob job(printer, pages);
    return printWithProgress(owner, job, texts);
}

bool printWithProgress(QWidget *owner, rpt::PrintJob &job, const PrintProgressTexts &texts) {

    // Parenting to the owner's top-level window makes the modal dialog block that whole window.
    QDialog window(owner ? owner->window() : nullptr);
    window.setObjectName(QStringLiteral("F_ImprimeProgresso"));
    window.setWindowTitle(texts.caption);
    window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window.setModal(true);
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(texts.printing.arg(1), &window);
    label->setObjectName(QStringLiteral("L_Pagina"));
    label->setMinimumWidth(260);
    auto *bar = new QProgressBar(&window);
    bar->setObjectName(QStringLiteral("PB_Progresso"));
    bar->setRange(0, 0);  // the page count is known only at the end
    auto *cancel = new QPushButton(texts.cancel, &window);
    cancel->setObjectName(QStringLiteral("B_Cancela"));
    // Without this, Enter could press Cancel as the dialog's default button.
    cancel->setAutoDefault(false);
    layout->addWidget(label);
    layout->addWidget(bar);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    QObject::connect(cancel, &QPushButton::clicked, &window, &QDialog::reject);

    // A throw from the timer's slot is kept here and rethrown only after the window's loop has
    // ended.
    std::exception_ptr failure;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, &window, [&] {
        QElapsedTimer clock;
        clock.start();
        try {
            // Each turn prints at least one page, then goes on until PrintSliceMs has passed, so
            // the window stays responsive.
            while (job.printNextPage())
                if (clock.elapsed() >= PrintSliceMs) break;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure || job.done()) {
            turn.stop();
            window.done(failure ? QDialog::Rejected : QDialog::Accepted);
            return;
        }
        // The max keeps the label from showing page 0 before any page is counted.
        label->setText(texts.printing.arg(std::max(job.pagesPrinted(), 1)));
    });

    turn.start();
    app::execHoldingKeys(window);  // Esc cancels here, never closes the window below
    // Cancel ends the loop with the timer still running, so the timer is stopped again here.
    turn.stop();
    if (failure) std::rethrow_exception(failure);
    if (job.done()) return true;
    // This is reached only on Cancel, when there was no failure and the job is unfinished.
    job.abort();
    return false;
}

}  // namespace framework
