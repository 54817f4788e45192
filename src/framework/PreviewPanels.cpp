/*
 * Builds the preview's two side panels on top of a TppViewer. The outline tree adds the viewer's
 * outline entries incrementally, storing page and position in item roles that a click passes to
 * GotoPosition. The thumbnail list pairs a model, whose row count follows PageCount only when
 * refreshed, with a delegate that scales each page to a fixed width into a cached pixmap. Refresh
 * must be called as pages grow and SelectCurrent after a page change; click handlers run inside
 * app::guarded.
 */
#include "framework/PreviewPanels.h"

#include <QAbstractListModel>
#include <QCache>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <cmath>

#include "app/Guard.h"
#include "framework/PageViewer.h"
#include "reporting/Devices.h"

namespace framework {

// ---- outline ----

namespace {
// Item roles holding an entry's 0-based page and its y in millimetres, read back by Activate and
// SelectCurrent.
constexpr int kPageRole = Qt::UserRole;
constexpr int kYRole = Qt::UserRole + 1;
}  // namespace

TppOutlineTree::TppOutlineTree(TppViewer *viewer, QWidget *parent) : QTreeWidget(parent), m_viewer(viewer) {
    setObjectName(QStringLiteral("ppOutline"));
    setHeaderHidden(true);
    setColumnCount(1);
    setFocusPolicy(Qt::NoFocus);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { app::guarded([&] { Activate(item); }); });
}

void TppOutlineTree::Refresh() {
    const auto &outline = m_viewer->Outline();
    // An outline shorter than what was already added means a new run, so every built node is
    // dropped and entries are rebuilt from index 0.
    if (outline.size() < m_count) {
        clear();
        m_count = 0;
        m_parents.clear();
        m_pageNodes.clear();
    }
    for (; m_count < outline.size(); ++m_count) {
        const rpt::OutlineEntry &e = outline[m_count];
        // Negative levels count as level 0.
        const size_t level = size_t(std::max(e.level, 0));
        QTreeWidgetItem *parent = nullptr;
        // The parent is the last node of the nearest shallower level that has one. For example, a
        // level-3 entry with two known levels checks index 1, then index 0. Null gaps are skipped,
        // and without any parent the item becomes top-level.
        for (size_t l = std::min(level, m_parents.size()); l > 0 && !parent; --l) parent = m_parents[l - 1];
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
        item->setText(0, e.caption);
        item->setData(0, kPageRole, e.page);
        item->setData(0, kYRole, e.y);
        // Truncating to level+1 forgets deeper nodes of an earlier branch, so a later deep entry
        // cannot hang under them; growing fills the gaps with null.
        m_parents.resize(level + 1);
        m_parents[level] = item;
        // Only top-level entries index pages. A later level-0 entry on the same page replaces the
        // earlier one.
        if (level == 0 && e.page >= 0) {
            if (size_t(e.page) >= m_pageNodes.size()) m_pageNodes.resize(size_t(e.page) + 1, nullptr);
            m_pageNodes[size_t(e.page)] = item;
        }
    }
}

void TppOutlineTree::SelectCurrent() {
    const int page = m_viewer->AbsolutePageNo() - 1;
    if (page < 0 || size_t(page) >= m_pageNodes.size() || !m_pageNodes[size_t(page)]) return;  // not laid out yet
    const QTreeWidgetItem *current = currentItem();
    // Leaves a node the user picked, such as a group, selected when it lies on the shown page.
    if (current && current->data(0, kPageRole).toInt() == page) return;
    setCurrentItem(m_pageNodes[size_t(page)]);
    scrollToItem(m_pageNodes[size_t(page)]);
}

void TppOutlineTree::Activate(QTreeWidgetItem *item) {
    if (!item) return;
    // Roles hold 0-based pages, while GotoPosition takes 1-based numbers.
    m_viewer->GotoPosition(item->data(0, kPageRole).toInt() + 1, item->data(0, kYRole).toDouble());
}

// ---- thumbnails ----

class TppThumbnailModel : public QAbstractListModel {
public:
    explicit TppThumbnailModel(TppViewer *viewer, QObject *parent) : QAbstractListModel(parent), m_viewer(viewer) {}
    // Returns the count last announced to the view, not the viewer's live count, so rows appear
    // only after refresh signals them.
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : m_rows; }
    QVariant data(const QModelIndex &index, int role) const override {
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return QString::number(index.row() + 1);
        return QVariant();
    }
    void refresh() {
        const int n = m_viewer->PageCount();
        // Fewer pages means a new run, so the model resets; an empty viewer also resets. Growth is
        // announced as an insertion, for example 3 to 5 pages inserts rows 3 and 4.
        if (n < m_rows || (n == 0 && m_rows == 0)) {
            beginResetModel();
            m_rows = n;
            endResetModel();
        } else if (n > m_rows) {
            beginInsertRows(QModelIndex(), m_rows, n - 1);
            m_rows = n;
            endInsertRows();
        }
    }

private:
    TppViewer *m_viewer;
    int m_rows = 0;
};

namespace {

constexpr int kThumbWidth = 110;
constexpr int kCaption = 16;
constexpr int kPad = 6;

class ThumbnailDelegate : public QStyledItemDelegate {
public:
    ThumbnailDelegate(TppViewer *viewer, QObject *parent) : QStyledItemDelegate(parent), m_viewer(viewer) {}

    int rendered = 0;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        // Every row gets the same size, taken from the first page's proportions.
        return QSize(kThumbWidth + 2 * kPad, thumbHeight() + kCaption + 2 * kPad);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const rpt::PagePtr page = m_viewer->Page(index.row());
        if (!page) return;
        const QRect r = option.rect;
        const bool current = index.row() + 1 == m_viewer->AbsolutePageNo();
        if (current) p->fillRect(r, option.palette.color(QPalette::Highlight));
        // Pixmaps are drawn at the device pixel ratio; a cached one with another ratio or page
        // size is drawn again.
        const qreal dpr = p->device()->devicePixelRatioF();
        // s is pixels per millimetre. A 210×297 mm page gives s ≈ 0.524 and a thumbnail height of
        // about 156.
        const double s = kThumbWidth / page->sizeMM.width();
        const QSize size(kThumbWidth, int(std::lround(page->sizeMM.height() * s)));
        QPixmap *pm = m_cache.object(index.row());
        if (!pm || pm->devicePixelRatio() != dpr || pm->size() != size * dpr) {
            auto *fresh = new QPixmap(size * dpr);
            fresh->setDevicePixelRatio(dpr);
            fresh->fill(Qt::white);
            QPainter pp(fresh);
            pp.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            rpt::renderPage(pp, *page, s);
            pp.end();
            ++const_cast<ThumbnailDelegate *>(this)->rendered;
            // The cache owns the pixmap and holds up to 200 of them at cost 1 each.
            m_cache.insert(index.row(), fresh);
            pm = fresh;
        }
        // Centred horizontally below the padding, with the frame drawn one pixel outside the
        // image.
        const QPoint o(r.x() + (r.width() - size.width()) / 2, r.y() + kPad);
        p->setPen(QColor(64, 64, 64));
        p->drawRect(QRect(o - QPoint(1, 1), size + QSize(1, 1)));
        p->drawPixmap(o, *pm);
        p->setPen(option.palette.color(current ? QPalette::HighlightedText : QPalette::WindowText));
        p->drawText(QRect(r.x(), o.y() + size.height() + 1, r.width(), kCaption), Qt::AlignCenter,
                    QString::number(index.row() + 1));
    }

private:
    int thumbHeight() const {
        // Until any page exists, a 297×210 mm sheet sets the height: 210 × 110 / 297 ≈ 78.
        QSizeF mm(297, 210);
        if (const rpt::PagePtr page = m_viewer->Page(0)) mm = page->sizeMM;
        return int(std::lround(mm.height() * kThumbWidth / mm.width()));
    }
    TppViewer *m_viewer;
    mutable QCache<int, QPixmap> m_cache{200};
};

}  // namespace

TppThumbnails::TppThumbnails(TppViewer *viewer, QWidget *parent) : QListView(parent), m_viewer(viewer) {
    setObjectName(QStringLiteral("ppThumbnails"));
    setFocusPolicy(Qt::NoFocus);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model = new TppThumbnailModel(viewer, this);
    setModel(m_model);
    setItemDelegate(new ThumbnailDelegate(viewer, this));
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        // Rows are 0-based, while GotoPage takes 1-based numbers.
        app::guarded([&] { m_viewer->GotoPage(index.row() + 1); });
    });
}

void TppThumbnails::Refresh() { m_model->refresh(); }

void TppThumbnails::SelectCurrent() {
    const QModelIndex index = m_model->index(m_viewer->AbsolutePageNo() - 1, 0);
    if (index.isValid()) scrollTo(index);
    // Repaints every visible thumbnail so the highlight also leaves the previous page.
    viewport()->update();
}

// The delegate is the ThumbnailDelegate installed in the constructor, so the cast holds.
int TppThumbnails::Rendered() const { return static_cast<ThumbnailDelegate *>(itemDelegate())->rendered; }

}  // namespace framework
