/*
 * Keeps a report's generated pages and shows them one at a time in a scroll area, with zoom, text
 * search and printing. TppPageStore holds the pages: a background thread packs them, at() unpacks
 * them on demand, and a short list of recent pages stays live. TppViewer drives an rpt::Generator.
 * PrintToDevices lays out the first page, and a zero-interval timer then runs generateSlice, where
 * each slice adds pages within a time budget and then serves pending jumps and searches through
 * servePending. TppPageCanvas draws the current page from a cached pixmap, and the viewer's
 * callbacks run through app::guarded.
 */
#include "framework/PageViewer.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/ModalKeys.h"
#include "app/Guard.h"
#include "framework/FormSupport.h"
#include "reporting/Devices.h"
#include "reporting/Fonts.h"
#include "framework/PrintProgress.h"
#include "reporting/Generator.h"
#include "reporting/PageCodec.h"
#include "reporting/Report.h"

namespace framework {

namespace {
// Differs from every real page number. servePending reads it as "last page" and resolves it only
// once the run has finished.
constexpr int kLastPage = INT_MAX;  // pending jump to the last page, wherever it ends up
// Pixels per single scroll-bar step.
constexpr int kScrollIncrement = 20;
}  // namespace

// ---- page store ----

namespace {

// Pages kept live in the recent list m_recent; past this count the oldest entry is dropped.
constexpr size_t kRecentPages = 12;
// Pages laid out ahead of the packer at most: the layout waits beyond that, so a slow packer
// cannot make the store hold many pages uncompressed.
constexpr size_t kUnpackedPages = 64;

}  // namespace

// The packer thread starts here, so the members packLoop uses (m_mutex, m_wake, m_slots, m_stop,
// m_images) must already be constructed before m_packer.
TppPageStore::TppPageStore() : m_packer([this] { packLoop(); }) {}

// m_stop is set under the lock so the packer cannot miss the wake-up between checking its
// condition and waiting. join then waits for any page being packed.
TppPageStore::~TppPageStore() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_packer.join();
}

int TppPageStore::size() const {
    std::lock_guard lock(m_mutex);
    return int(m_slots.size());
}

void TppPageStore::clear() {
    // Takes both locks together, so no packPage is running. The packer therefore cannot store into
    // a slot index that no longer exists.
    std::scoped_lock lock(m_mutex, m_imagesMutex);  // waits for a page being packed
    m_slots.clear();
    m_nextToPack = 0;
    m_images.clear();
    m_recent.clear();
    // Wakes a push_back blocked on the unpacked-page limit, which now has room again.
    m_wake.notify_all();
}

void TppPageStore::push_back(const rpt::PagePtr &page) {
    {
        std::unique_lock lock(m_mutex);
        // Back-pressure: blocks the caller while 64 or more slots are waiting to be packed.
        m_wake.wait(lock, [this] { return m_slots.size() - m_nextToPack < kUnpackedPages; });
        m_slots.push_back(Slot{QByteArray(), page});
    }
    m_wake.notify_all();
    // The new page's index is size() - 1; after three pushes it is 2. m_recent is changed outside
    // m_mutex, so push_back, at and clear must all be called from one thread.
    m_recent.emplace_back(size() - 1, page);
    if (m_recent.size() > kRecentPages) m_recent.erase(m_recent.begin());
}

void TppPageStore::packLoop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_nextToPack < m_slots.size(); });
        if (m_stop) return;
        const size_t index = m_nextToPack;
        const rpt::PagePtr page = m_slots[index].page;
        // The images' lock is taken before m_mutex is dropped, so clear() cannot run between
        // choosing the index and storing the packed bytes. push_back and the cached paths of at()
        // can still run meanwhile.
        std::unique_lock images(m_imagesMutex);
        lock.unlock();
        // m_images is shared with unpackPage in at(), so both run only while holding
        // m_imagesMutex.
        QByteArray packed = rpt::packPage(*page, m_images);
        lock.lock();
        images.unlock();
        // clear() cannot have run meanwhile: it takes the images' lock first.
        m_slots[index].packed = std::move(packed);
        // Dropping the live page frees it unless m_recent or a caller still holds the shared
        // pointer.
        m_slots[index].page.reset();
        ++m_nextToPack;
        m_wake.notify_all();
    }
}

rpt::PagePtr TppPageStore::at(int index) const {
    QByteArray packed;
    {
        std::lock_guard lock(m_mutex);
        if (index < 0 || size_t(index) >= m_slots.size()) return nullptr;
        // A hit moves to the back of m_recent, so the front is always the least recently used
        // entry, the one evicted next.
        for (auto it = m_recent.begin(); it != m_recent.end(); ++it) {
            if (it->first != index) continue;
            auto hit = *it;
            m_recent.erase(it);
            m_recent.push_back(hit);
            return hit.second;
        }
        // Not packed yet: the live page is still in its slot.
        if (const rpt::PagePtr &page = m_slots[size_t(index)].page) return page;
        // The packed bytes are copied so the unpack can run without holding m_mutex.
        packed = m_slots[size_t(index)].packed;
    }
    rpt::PagePtr page;
    {
        std::lock_guard images(m_imagesMutex);
        // Each unpack makes a new page object, which is then cached in m_recent so later calls
        // skip the unpack.
        page = rpt::unpackPage(packed, m_images);
    }
    m_recent.emplace_back(index, page);
    if (m_recent.size() > kRecentPages) m_recent.erase(m_recent.begin());
    return page;
}

// The scroll box's content: the shown page on the viewer's background, with the dead space
// around it. The page is drawn once per zoom into a pixmap at the screen's pixel ratio.
class TppPageCanvas : public QWidget {
public:
    explicit TppPageCanvas(TppViewer *viewer) : QWidget(viewer), m_viewer(viewer) {
        setObjectName(QStringLiteral("ppPageCanvas"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Centres the page across the canvas when the canvas is wider, else leaves the dead-space
    // margin. Vertically, the page is always at the margin. Example: a canvas of 900, a page 600
    // px wide and dead space 10 give x = 150.
    QPoint pageOrigin() const {
        const rpt::PagePtr page = m_viewer->Page(m_viewer->m_current);
        const int d = m_viewer->DeadSpace();
        if (!page) return QPoint(d, d);
        const int w = int(std::lround(page->sizeMM.width() * m_viewer->m_pxPerMM));
        return QPoint(std::max(d, (width() - w) / 2), d);
    }

    void dropCache() { m_pixmap = QPixmap(); }

protected:
    void paintEvent(QPaintEvent *e) override {
        QPainter p(this);
        p.fillRect(e->rect(), palette().color(QPalette::Dark));  // clBtnShadow
        const rpt::PagePtr page = m_viewer->Page(m_viewer->m_current);
        if (!page) return;
        const double s = m_viewer->m_pxPerMM;
        const QSize size(int(std::lround(page->sizeMM.width() * s)), int(std::lround(page->sizeMM.height() * s)));
        const qreal dpr = devicePixelRatioF();
        // The pixmap is rebuilt only when the page, the zoom or the device pixel ratio changes.
        // Scrolling and highlight repaints reuse it.
        if (m_pixmap.isNull() || m_page != page || m_scale != s || m_dpr != dpr) {
            // The pixmap is in physical pixels. With a ratio of 2, a 600×850 page renders into
            // 1200×1700 and is drawn back at 600×850.
            QPixmap pm(size * dpr);
            pm.setDevicePixelRatio(dpr);
            pm.fill(palette().color(QPalette::Base));  // clWindow
            QPainter pp(&pm);
            pp.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
            rpt::renderPage(pp, *page, s);
            pp.end();
            m_pixmap = pm;
            m_page = page;
            m_scale = s;
            m_dpr = dpr;
        }
        const QPoint o = pageOrigin();
        p.setPen(QColor(64, 64, 64));
        // The border lies one pixel outside the page on each side.
        p.drawRect(QRect(o - QPoint(1, 1), size + QSize(1, 1)));
        p.drawPixmap(o, m_pixmap);
        if (m_viewer->m_hitPage == m_viewer->m_current) {
            const QRectF r = m_viewer->m_hitRect;
            // The hit rectangle is in page millimetres. It is scaled by the same px/mm as the page
            // and moved by the page origin.
            const QRectF px(o.x() + r.x() * s, o.y() + r.y() * s, r.width() * s, r.height() * s);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(230, 120, 0), 1.5));
            p.setBrush(QColor(255, 230, 0, 90));
            p.drawRect(px.adjusted(-1, -1, 1, 1));
        }
        if (m_viewer->OnPagePainted) app::guarded([this] { m_viewer->OnPagePainted(m_viewer); });
    }

private:
    TppViewer *m_viewer;
    QPixmap m_pixmap;
    rpt::PagePtr m_page;
    double m_scale = 0;
    qreal m_dpr = 0;
};

TppViewer::TppViewer(QWidget *parent) : QScrollArea(parent) {
    setFocusPolicy(Qt::NoFocus);  // the page edit keeps the keys
    setFrameShape(QFrame::NoFrame);
    // The canvas size comes from relayout, not from the viewport.
    setWidgetResizable(false);
    m_canvas = new TppPageCanvas(this);
    setWidget(m_canvas);
    verticalScrollBar()->setSingleStep(kScrollIncrement);
    horizontalScrollBar()->setSingleStep(kScrollIncrement);
    m_timer = new QTimer(this);
    // An interval of 0 fires whenever the event loop has nothing else to do, so page layout runs
    // between user input events.
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, [this] { generateSlice(); });
    m_status = QStringLiteral("...");
}

TppViewer::~TppViewer() = default;

rpt::PagePtr TppViewer::Page(int index) const {
    return m_pages.at(index);
}

// Drops the old run and every piece of per-report state, including the search and the cached
// pixmap. notifyPagesAdded then tells listeners that the page count is back to 0.
void TppViewer::setReport(rpt::Report *report) {
    stopRun();
    m_report = report;
    m_pages.clear();
    m_outline.clear();
    m_current = -1;
    m_pendingPage = -1;
    m_searchText.clear();
    m_hitPage = m_hitCmd = -1;
    m_searchPending = false;
    m_canvas->dropCache();
    relayout();
    notifyPagesAdded();
}

// ---- generation ----

void TppViewer::PrintToDevices() {
    rpt::Report *report = m_report;
    // Calling setReport with the same report stops any earlier run and clears its pages.
    setReport(report);  // a new run starts from nothing
    if (!m_report) return;
    m_generator = std::make_unique<rpt::Generator>(*m_report);
    m_finished = false;
    try {
        // The first page is laid out at once, so there is something to show on return. A failure
        // here stops the run and rethrows to the caller.
        addNextPage();
    } catch (...) {
        stopRun();
        updateStatus();
        throw;
    }
    if (!m_finished) m_timer->start();
    notifyPagesAdded();
    if (!m_pages.empty()) showPage(0);
    updateStatus();
}

bool TppViewer::addNextPage() {
    if (!m_generator) return false;
    rpt::PagePtr page = m_generator->nextPage();
    const auto &outline = m_generator->outline();
    // Appends only the outline entries past the count already copied.
    for (size_t i = m_outline.size(); i < outline.size(); ++i) m_outline.push_back(outline[i]);
    // A null page means the generator is done.
    if (!page) {
        finishRun();
        return false;
    }
    m_pages.push_back(std::move(page));
    return true;
}

void TppViewer::finishRun() {
    m_timer->stop();
    m_generator.reset();  // the layout keeps the outline only; we have copied it
    m_finished = true;
}

// Leaves the same state as finishRun. m_finished is true from then on, also after an error, so
// waiting jumps and searches resolve against the pages laid out so far.
void TppViewer::stopRun() {
    m_timer->stop();
    m_generator.reset();
    m_finished = true;
}

void TppViewer::generateSlice() {
    QElapsedTimer clock;
    clock.start();
    // A waiting jump or search switches the slice to WaitingSliceMs instead of SliceMs.
    const bool waiting = m_pendingPage >= 0 || m_searchPending;
    const int budget = waiting ? WaitingSliceMs : SliceMs;
    app::guarded([&] {
        try {
            // Each slice adds at least one page, since the time check runs after addNextPage.
            while (addNextPage() && clock.elapsed() < budget) {
            }
        } catch (...) {
            stopRun();  // the pages so far stay; the error goes to the application
            updateStatus();
            throw;
        }
    });
    notifyPagesAdded();
    servePending();
    updateStatus();
}

void TppViewer::Complete() {
    if (m_finished) return;
    // Lays out all remaining pages in one go, with the wait cursor shown throughout.
    framework::WaitCursor wait;
    try {
        while (addNextPage()) {
        }
    } catch (...) {
        stopRun();
        notifyPagesAdded();
        updateStatus();
        throw;
    }
    notifyPagesAdded();
    servePending();
    updateStatus();
}

void TppViewer::notifyPagesAdded() {
    if (OnPagesAdded) app::guarded([this] { OnPagesAdded(this); });
}

// ---- navigation ----

void TppViewer::showPage(int index) {
    // An index out of range, or the one already shown, is ignored, and no OnPageChange fires for
    // it.
    if (index < 0 || index >= PageCount() || index == m_current) return;
    m_current = index;
    relayout();
    // A newly shown page starts scrolled to its top.
    verticalScrollBar()->setValue(0);
    m_canvas->update();
    if (OnPageChange) app::guarded([this] { OnPageChange(this); });
    updateStatus();
}

// Page numbers in GotoPage and GotoPosition start at 1; m_current and showPage use indices that
// start at 0.
void TppViewer::FirstPage() { GotoPage(1); }

void TppViewer::PriorPage() {
    m_pendingPage = -1;
    if (m_current > 0) showPage(m_current - 1);
}

void TppViewer::NextPage() {
    // On the last laid-out page while the run goes on, the jump is recorded instead: index 4 of 5
    // pages gives pending page 6, which is served as index 5 once that page exists.
    if (m_current + 1 < PageCount()) {
        m_pendingPage = -1;
        showPage(m_current + 1);
    } else if (!m_finished) {
        m_pendingPage = m_current + 2;
        m_pendingY = -1;
    }
}

void TppViewer::LastPage() {
    m_pendingPage = kLastPage;
    m_pendingY = -1;
    servePending();
}

void TppViewer::GotoPage(int pageNo) { GotoPosition(pageNo, -1); }

void TppViewer::GotoPosition(int pageNo, double yMM) {
    // Page numbers below 1 are raised to 1. A negative yMM means no vertical position.
    m_pendingPage = std::max(pageNo, 1);
    m_pendingY = yMM;
    servePending();
}

void TppViewer::servePending() {
    if (m_pendingPage >= 0) {
        const int count = PageCount();
        int index = -1;
        // Pending page 3 with 5 pages gives index 2. Pending page 9 with 5 pages waits while the
        // run goes on, and becomes index 4 once it has finished.
        if (m_pendingPage != kLastPage && m_pendingPage - 1 < count) index = m_pendingPage - 1;
        else if (m_finished) index = count - 1;  // beyond the report: its last page
        if (index >= 0) {
            const double y = m_pendingY;
            m_pendingPage = -1;
            showPage(index);
            if (y >= 0 && index == m_current)
                verticalScrollBar()->setValue(int(std::lround(y * m_pxPerMM)) + DeadSpace() - 6);
        } else if (m_finished) {
            m_pendingPage = -1;  // no pages at all
        }
    }
    if (m_searchPending) {
        const int count = PageCount();
        // Goes on from the first page not yet scanned. When the run finishes without a hit, the
        // search wraps to pages 0 through the start page.
        if (scanForHit(m_searchScanned, 0, count)) {
            m_searchPending = false;
        } else {
            m_searchScanned = count;
            if (m_finished) {
                m_searchPending = false;
                if (!scanForHit(0, 0, std::min(m_searchStartPage + 1, count)))
                    setStatus(text(QStringLiteral("Texto \"%1\" não encontrado")).arg(m_searchText));
            }
        }
    }
}

// ---- zoom and scroll box ----

void TppViewer::setZoomSetting(TppZoomSetting setting) {
    m_zoomSetting = setting;
    relayout();
}

void TppViewer::setZoomPercentage(int percent) {
    // Clamped to 1–1000, so 0 becomes 1 and 2000 becomes 1000. The call also switches to
    // percentage mode.
    m_zoomPercentage = std::clamp(percent, 1, 1000);
    m_zoomSetting = zsPercentage;
    relayout();
}

void TppViewer::resizeEvent(QResizeEvent *e) {
    QScrollArea::resizeEvent(e);
    relayout();
}

void TppViewer::relayout() {
    const QSize avail = maximumViewportSize();
    const int d = DeadSpace();
    QSizeF mm = m_report ? m_report->page.pageSizeMM() : QSizeF(210, 297);
    if (const rpt::PagePtr page = Page(m_current)) mm = page->sizeMM;
    // Percentage zoom uses the screen's logical DPI. At 96 dpi and 100%, the scale is 96 / 25.4 ≈
    // 3.78 px/mm.
    double s = logicalDpiX() / 25.4 * m_zoomPercentage / 100.0;
    const int bar = verticalScrollBar()->sizeHint().width();
    if (m_zoomSetting == zsPageWidth) {
        // Fits the page's width first. If the page is then taller than the viewport, a vertical
        // bar will appear, so the width is refitted to leave room for it.
        s = (avail.width() - 2.0 * d) / mm.width();
        if (mm.height() * s + 2 * d > avail.height()) s = (avail.width() - bar - 2.0 * d) / mm.width();
    } else if (m_zoomSetting == zsWholePage) {
        s = std::min((avail.width() - 2.0 * d) / mm.width(), (avail.height() - 2.0 * d) / mm.height());
    }
    // A floor of 0.05 px/mm keeps tiny or empty viewports from giving zero or negative sizes.
    s = std::max(s, 0.05);
    m_pxPerMM = s;
    const int w = int(std::lround(mm.width() * s)) + 2 * d;
    const int h = int(std::lround(mm.height() * s)) + 2 * d;
    // Fill the viewport where the page is smaller, so the background is ours all over.
    const int vw = avail.width() - (h > avail.height() ? bar : 0);
    const int vh = avail.height() - (w > avail.width() ? horizontalScrollBar()->sizeHint().height() : 0);
    m_canvas->resize(std::max(w, vw), std::max(h, vh));
    m_canvas->update();
}

// ---- status ----

void TppViewer::setStatus(const QString &status) {
    // An unchanged text fires no OnStatusChange.
    if (status == m_status) return;
    m_status = status;
    if (OnStatusChange) app::guarded([this] { OnStatusChange(this); });
}

void TppViewer::updateStatus() {
    if (!m_report) return;
    // While generating, shows the number of the page being laid out: with 3 pages done it reads
    // "Gerando página 4...".
    if (!m_finished) setStatus(text(QStringLiteral("Gerando página %1...")).arg(PageCount() + 1));
    else if (m_pages.empty()) setStatus(text(QStringLiteral("Nenhuma página")));
    else setStatus(text(QStringLiteral("Página %1 de %2")).arg(AbsolutePageNo()).arg(PageCount()));
}

// ---- search ----

namespace {

// The text as the search compares it: case folded, accents dropped (canonical decomposition
// without its combining marks), so "sepulveda" finds "Sepúlveda". `map` gets, per character
// of the result, the index of the character of `s` it came from.
QString searchForm(const QString &s, std::vector<int> *map = nullptr) {
    QString out;
    out.reserve(s.size());
    if (map) map->clear();
    for (int i = 0; i < s.size(); ++i) {
        // Each character is decomposed on its own, which keeps the map exact. "ú" gives "u" plus a
        // combining accent; the mark is dropped, and the one character left maps back to i.
        const QString decomposed = QString(s.at(i)).normalized(QString::NormalizationForm_D);
        for (const QChar c : decomposed) {
            const auto cat = c.category();
            if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing)
                continue;
            out += c.toCaseFolded();
            if (map) map->push_back(i);
        }
    }
    return out;
}

}  // namespace

bool TppViewer::FindNext(const QString &text) {
    // Empty text or no pages: nothing is searched, and the previous hit is left unchanged.
    if (text.isEmpty() || m_pages.empty()) return false;
    // A query that differs only in case or accents counts as the same search, and continues after
    // the last hit.
    if (searchForm(text) != searchForm(m_searchText)) {
        m_searchText = text;
        m_hitPage = m_hitCmd = -1;
    }
    const int count = PageCount();
    int fromPage = std::max(m_current, 0), fromCmd = 0;
    if (m_hitPage >= 0) {
        fromPage = m_hitPage;
        // Starts from the command after the hit, so repeated calls step through the matches in
        // turn. Within one text command only the first match is found, because the next scan
        // starts at the following command.
        fromCmd = m_hitCmd + 1;
    }
    m_searchPending = false;
    m_searchStartPage = fromPage;
    if (scanForHit(fromPage, fromCmd, count)) return true;
    if (!m_finished) {
        m_searchPending = true;  // looks on in the pages still being laid out
        m_searchScanned = count;
        return false;
    }
    // Wraps to pages 0 through fromPage inclusive, so the commands on the starting page that came
    // before the first hit get their turn.
    if (scanForHit(0, 0, fromPage + 1)) return true;
    m_hitPage = m_hitCmd = -1;
    m_canvas->update();
    setStatus(this->text(QStringLiteral("Texto \"%1\" não encontrado")).arg(text));
    return false;
}

bool TppViewer::scanForHit(int fromPage, int fromCmd, int toPage) {
    const QString needle = searchForm(m_searchText);
    if (needle.isEmpty()) return false;
    std::vector<int> map;
    for (int p = fromPage; p < toPage && p < PageCount(); ++p) {
        const rpt::PagePtr page = m_pages.at(p);
        const auto &cmds = page->commands;
        for (int c = p == fromPage ? fromCmd : 0; c < int(cmds.size()); ++c) {
            const auto *t = std::get_if<rpt::TextCmd>(&cmds[size_t(c)]);
            if (!t) continue;
            const QString hay = searchForm(t->text, &map);
            const qsizetype found = hay.indexOf(needle);
            if (found < 0) continue;
            // Back to the page's own characters, accents and all.
            const qsizetype at = map[size_t(found)];
            const qsizetype endFound = found + needle.size();
            const qsizetype length = (endFound < hay.size() ? map[size_t(endFound)] : t->text.size()) - at;
            m_hitPage = p;
            m_hitCmd = c;
            // With a font face, the rectangle covers just the matched characters, measured by
            // advances from the start of the text. Without a face, it is the command's whole box.
            if (t->face) {
                const double em = t->sizePt * rpt::kMMPerPt;  // mm per em
                const double x = t->x + t->face->advanceEm(t->text.left(at)) * em;
                const double w = t->face->advanceEm(t->text.mid(at, length)) * em;
                const double top = t->baseline - t->face->ascent() * em;
                m_hitRect = QRectF(x, top, w, (t->face->ascent() + t->face->descent()) * em);
            } else {
                m_hitRect = t->box;
            }
            showPage(p);
            scrollToHit();
            m_canvas->update();
            updateStatus();
            return true;
        }
    }
    return false;
}

void TppViewer::scrollToHit() {
    const QPoint o = m_canvas->pageOrigin();
    const QPointF c = m_hitRect.center() * m_pxPerMM + QPointF(o);
    // Keeps a 50-px margin around the centre of the hit.
    ensureVisible(int(c.x()), int(c.y()), 50, 50);
}

// ---- printing ----

void TppViewer::Print() {
    if (!m_report) return;
    if (!Finished() || m_pages.empty()) {
        // If no run has ever started, one is started here. Complete then lays out the rest, so the
        // page range covers the whole report.
        if (!m_generator && m_pages.empty()) PrintToDevices();
        Complete();
    }
    if (m_pages.empty()) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_report->documentName);
    // A range of 0 to 0 preselects nothing. A fromPage still 0 after setup means all pages.
    printer.setFromTo(0, 0);
    bool accepted = false;
    if (PrinterSetup) {
        accepted = PrinterSetup(printer);
    } else {
        QPrintDialog dialog(&printer, window());
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setMinMax(1, PageCount());
        accepted = app::execHoldingKeys(dialog) == QDialog::Accepted;
    }
    if (!accepted) return;
    int from = 1, to = PageCount();
    if (printer.fromPage() > 0) {
        from = std::clamp(printer.fromPage(), 1, PageCount());
        // Example with 10 pages: a range of 3 to unset gives 3–10, and 12–15 gives 10–10.
        to = std::clamp(printer.toPage() > 0 ? printer.toPage() : PageCount(), from, PageCount());
    }
    std::vector<rpt::PagePtr> pages;
    for (int i = from - 1; i < to; ++i) pages.push_back(m_pages.at(i));
    PrintProgressTexts texts;
    // The progress captions go through the viewer's translator before printing starts.
    texts.caption = text(texts.caption);
    texts.printing = text(texts.printing);
    texts.cancel = text(texts.cancel);
    printWithProgress(this, printer, pages, texts);
}

}  // namespace framework
