#pragma once
// Screen viewer of a report: one page at a time in a scroll box, zoom by page width, whole page
// or percentage, navigation by page, printing, text search, and the data of the outline and
// thumbnail panels.
//
// Pages come from the report's generator while the event loop runs: PrintToDevices() lays out
// page 1 at once and shows it, and a zero-timer lays out the rest a few pages per time slice,
// so the window stays responsive however long the report is. A jump to a page not laid out yet
// (the last page, a typed number, a search) is kept and carried out when the page arrives.

#include <QByteArray>
#include <QImage>
#include <QScrollArea>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "reporting/Page.h"

class QPrinter;
class QTimer;

namespace rpt {
class Report;
class Generator;
}

namespace framework {

enum TppZoomSetting { zsWholePage, zsPageWidth, zsPercentage };

class TppPageCanvas;

// Pages laid out so far, kept compressed (a page of a statement is about a tenth of its size in
// memory this way); the few pages in use are kept decoded. Pages are packed on a thread of the
// store's own, so the layout does not wait for the compression; a page not packed yet is served
// as laid out.
class TppPageStore {
public:
    TppPageStore();
    ~TppPageStore();
    TppPageStore(const TppPageStore &) = delete;
    TppPageStore &operator=(const TppPageStore &) = delete;

    int size() const;
    bool empty() const { return size() == 0; }
    void clear();
    void push_back(const rpt::PagePtr &page);
    rpt::PagePtr at(int index) const;

private:
    struct Slot {
        QByteArray packed;
        rpt::PagePtr page;  // until packed
    };
    void packLoop();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;  // work for the packer, or room for the layout
    std::vector<Slot> m_slots;
    size_t m_nextToPack = 0;
    bool m_stop = false;
    std::vector<QImage> m_images;  // images of the pages, each distinct one once (packer's)
    mutable std::mutex m_imagesMutex;
    mutable std::vector<std::pair<int, rpt::PagePtr>> m_recent;  // most recent last
    std::thread m_packer;
};

class TppViewer : public QScrollArea {
    Q_OBJECT
public:
    explicit TppViewer(QWidget *parent = nullptr);
    ~TppViewer() override;

    // The report to show. Attaching (or detaching with nullptr) drops the pages of the last run.
    void setReport(rpt::Report *report);

    // Starts a run: lays out and shows page 1, the rest follows from the event loop. Errors of
    // the first page propagate; later ones go to the application's exception handling.
    void PrintToDevices();
    // Lays out every remaining page now.
    void Complete();
    bool Finished() const { return m_finished; }
    int PageCount() const { return m_pages.size(); }  // laid out so far
    rpt::PagePtr Page(int index) const;                   // 0-based; nullptr outside
    const std::vector<rpt::OutlineEntry> &Outline() const { return m_outline; }

    // 1-based number of the page shown; 0 before the first page.
    int AbsolutePageNo() const { return m_current + 1; }
    void FirstPage();
    void PriorPage();
    void NextPage();
    void LastPage();
    // Any number: below 1 shows page 1, beyond the report the last page.
    void GotoPage(int pageNo);
    // Shows the page and scrolls so that `yMM` (millimetres from its top) is at the top.
    void GotoPosition(int pageNo, double yMM);

    TppZoomSetting ZoomSetting() const { return m_zoomSetting; }
    void setZoomSetting(TppZoomSetting setting);
    int ZoomPercentage() const { return m_zoomPercentage; }
    void setZoomPercentage(int percent);  // also sets the zoom setting to zsPercentage
    double PixelsPerMM() const { return m_pxPerMM; }  // logical pixels
    int DeadSpace() const { return 30; }

    QString Status() const { return m_status; }
    // Status texts come in Portuguese; this turns each into the window's language (and the
    // status is composed again when the language changes: call updateStatus).
    std::function<QString(const QString &portuguese)> Texts;
    void updateStatus();

    // Text search over the pages, case-insensitive, from just after the last hit (or from the
    // start of the page shown), wrapping once. The hit is shown and highlighted. False when
    // nothing was found or the search waits for pages still being laid out.
    bool FindNext(const QString &text);
    bool HasHit() const { return m_hitPage >= 0; }
    QRectF HitRect() const { return m_hitRect; }  // mm on the hit page

    // Print dialog and printer. PrinterSetup replaces the dialog (tests, hosts): it gets the
    // printer with the page range 1..PageCount and returns false to cancel.
    void Print();
    std::function<bool(QPrinter &printer)> PrinterSetup;

    // Notifications; each runs behind the handler guard.
    std::function<void(QObject *Sender)> OnPageChange;
    std::function<void(QObject *Sender)> OnStatusChange;
    std::function<void(QObject *Sender)> OnPagesAdded;   // pages and outline entries grew
    std::function<void(QObject *Sender)> OnPagePainted;  // a page reached the screen

    // Milliseconds of layout per time slice; more while someone waits for a later page.
    int SliceMs = 20;
    int WaitingSliceMs = 150;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    friend class TppPageCanvas;
    void generateSlice();
    bool addNextPage();
    void finishRun();
    void stopRun();
    void showPage(int index);
    void relayout();
    void setStatus(const QString &status);
    QString text(const QString &portuguese) const { return Texts ? Texts(portuguese) : portuguese; }
    void notifyPagesAdded();
    void servePending();
    bool scanForHit(int fromPage, int fromCmd, int toPage);
    void scrollToHit();

    rpt::Report *m_report = nullptr;
    std::unique_ptr<rpt::Generator> m_generator;
    TppPageStore m_pages;
    std::vector<rpt::OutlineEntry> m_outline;
    bool m_finished = true;
    QTimer *m_timer = nullptr;
    TppPageCanvas *m_canvas = nullptr;
    int m_current = -1;

    TppZoomSetting m_zoomSetting = zsPageWidth;
    int m_zoomPercentage = 100;
    double m_pxPerMM = 1;

    QString m_status;

    // Jumps waiting for pages: a page number (INT_MAX: the last page), with a position.
    int m_pendingPage = -1;
    double m_pendingY = 0;

    // Search state: the text, the hit, and how far a waiting search has looked.
    QString m_searchText;
    int m_hitPage = -1, m_hitCmd = -1;
    QRectF m_hitRect;
    bool m_searchPending = false;
    int m_searchStartPage = 0;
    int m_searchScanned = 0;
};

}  // namespace framework
