/*
 * Lays out a Report into pages of drawing commands, one page at a time. Layout compiles every band
 * once: each item gets a row slot, a sum accumulator and a cached face and format. Rows from the
 * RowSource are copied into a lookahead deque in slot order. Each step() handles one row: footers
 * of the groups that broke, sum resets, keep-together checks, outline entries, group headers, sum
 * accumulation and the detail band. placeBand starts a new page when a band does not fit. Finished
 * pages queue in m_ready, where nextPage picks them up; Generator only forwards to Layout.
 */
#include "reporting/Generator.h"

#include <QHash>
#include <deque>

#include "reporting/Fonts.h"
#include "reporting/Format.h"
#include "reporting/Report.h"

namespace rpt {

namespace {
using Row = std::vector<QVariant>;

// The longest start of `text` no wider than `widthEm`, trailing blanks dropped.
QString clipped(const QString &text, const FontFace &face, double widthEm) {
    // Only the part that can show is measured: a name of many thousand characters costs what
    // its first box-full does.
    int hi = 64;
    while (hi < int(text.size()) && face.advanceEm(text.left(hi)) <= widthEm) hi *= 2;
    // Reached either when the text is at most 64 characters or when every doubled prefix fitted.
    // In both cases the whole text is measured once.
    if (hi >= int(text.size())) {
        if (face.advanceEm(text) <= widthEm) return text;
        hi = int(text.size());
    }
    // Binary search for the longest prefix that fits, assuming prefix widths never shrink. For
    // example, with 200 characters where left(128) fits, hi becomes 200, and lo settles on the
    // last length whose width is at most widthEm.
    int lo = 0;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (face.advanceEm(text.left(mid)) <= widthEm) lo = mid;
        else hi = mid - 1;
    }
    return text.left(lo).trimmed();
}
}  // namespace

// Holds all state of one layout pass. The row buffer, sum values, current page and outline grow as
// nextPage drives step().
class Layout {
public:
    explicit Layout(Report &r) : m_r(r) {}

    PagePtr nextPage();
    bool finished() const { return m_state == State::Done && m_ready.empty(); }
    int pageCount() const { return m_handedOut; }
    const std::vector<OutlineEntry> &outline() const { return m_outline; }

private:
    // Compiled per-item state. The face and format are rebuilt whenever the item's font or pattern
    // changes, so event handlers may edit items between bands.
    struct CItem {
        Item *item = nullptr;
        int slot = -1;        // row slot of the field (Field, Sum, Memo with field)
        int sumIndex = -1;    // Sum: accumulator
        DisplayFormat format;
        QString formatPattern;
        bool formatCompiled = false;
        const FontFace *face = nullptr;
        FontSpec faceSpec;
        QString lastText;     // repeated-value suppression
        bool hasLast = false;
    };
    // hasMemo tells bandHeight that item text can make the band taller than its design height.
    struct CBand {
        Band *band = nullptr;
        std::vector<CItem> items;
        bool hasMemo = false;
    };
    // resetGroup is the index of the group whose start clears the value. Groups nested deeper
    // reset it too, because step clears every sum with resetGroup >= g.
    struct Sum {
        int resetGroup = -1;  // -1: whole report
        double value = 0;
    };
    enum class State { Start, Rows, Done };

    void start();
    void step();
    void compileBand(CBand &cb, Band &b);
    int slotFor(const QString &field);
    bool ensure(size_t k);
    int breakLevel(const Row &a, const Row &b) const;

    const FontFace *faceOf(CItem &ci);
    QString itemText(CItem &ci, const Row *row);
    QStringList memoLines(CItem &ci, const Row *row);
    double bandHeight(CBand &cb, const Row *row);
    double measureGroup(int g, double limit);

    void placeBand(CBand &cb, const Row *row);
    void drawBand(CBand &cb, const Row *row, double top, double height);
    void emitText(const CItem &ci, const QString &text, const QRectF &box, const FontFace *face,
                  double baselineOffset);
    void newPage();
    void closePage();

    Report &m_r;
    State m_state = State::Start;
    RowSource *m_src = nullptr;
    std::vector<int> m_srcIndex;          // row slot → source field index
    QHash<QString, int> m_slots;          // upper-case field name → slot
    std::deque<Row> m_buf;                // lookahead
    bool m_srcEof = true;
    Row m_prev;
    bool m_hasPrev = false;

    // The page footer, group bands and sums are compiled in start(); the page and outline state
    // changes as rows are placed.
    CBand m_pageHeader, m_detail, m_summary, m_pageFooter;
    std::vector<CBand> m_groupHeader, m_groupFooter;
    std::vector<int> m_groupSlot;
    std::vector<Sum> m_sums;
    std::vector<std::pair<int, int>> m_sumSlots;  // accumulator, row slot

    std::shared_ptr<Page> m_page;
    std::deque<PagePtr> m_ready;
    int m_pageIndex = -1;
    int m_handedOut = 0;
    double m_y = 0, m_bodyBottom = 0;
    bool m_pageEmpty = true;
    bool m_firstDetailOnPage = true;
    QSizeF m_size;
    QDateTime m_printTime;

    std::vector<OutlineEntry> m_outline;
    std::vector<size_t> m_pendingOutline;  // group nodes waiting for the band that shows them
};

// ---- setup -----------------------------------------------------------------------------------

int Layout::slotFor(const QString &field) {
    // Field names match case-insensitively, so each distinct name gets one slot however many items
    // use it. For example "Name" and "NAME" share slot 0.
    const QString key = field.toUpper();
    auto it = m_slots.find(key);
    if (it != m_slots.end()) return *it;
    const int idx = m_src ? m_src->fieldIndex(field) : -1;
    // Without a row source, unknown fields are accepted with source index -1, since no rows will
    // ever be read.
    if (m_src && idx < 0) throw Error(QStringLiteral("Report field %1 does not exist").arg(field));
    const int slot = int(m_srcIndex.size());
    m_srcIndex.push_back(idx);
    m_slots.insert(key, slot);
    return slot;
}

void Layout::compileBand(CBand &cb, Band &b) {
    cb.band = &b;
    cb.items.clear();
    for (const auto &up : b.items()) {
        CItem ci;
        ci.item = up.get();
        Item &it = *up;
        if (!it.field.isEmpty() &&
            (it.kind == ItemKind::Field || it.kind == ItemKind::Sum || it.kind == ItemKind::Memo))
            ci.slot = slotFor(it.field);
        // A resetGroup that matches no group of the report leaves -1, so the sum runs over the
        // whole report.
        if (it.kind == ItemKind::Sum) {
            Sum s;
            for (size_t g = 0; g < m_r.groups().size(); ++g)
                if (m_r.groups()[g].get() == it.resetGroup) s.resetGroup = int(g);
            ci.sumIndex = int(m_sums.size());
            m_sums.push_back(s);
            // A sum without a field gets an accumulator but no source slot, so it stays 0.
            if (ci.slot >= 0) m_sumSlots.emplace_back(ci.sumIndex, ci.slot);
        }
        if (it.kind == ItemKind::Memo) cb.hasMemo = true;
        cb.items.push_back(std::move(ci));
    }
}

void Layout::start() {
    // A fixed printDateTime keeps date system variables the same on every page and run.
    m_printTime = m_r.printDateTime.isValid() ? m_r.printDateTime : QDateTime::currentDateTime();
    // The handler runs before rowSource() is read, so it can still set the source.
    if (m_r.BeforePrint) m_r.BeforePrint();
    m_src = m_r.rowSource();
    compileBand(m_pageHeader, m_r.pageHeader);
    compileBand(m_detail, m_r.detail);
    compileBand(m_summary, m_r.summary);
    compileBand(m_pageFooter, m_r.pageFooter);
    const auto &groups = m_r.groups();
    m_groupHeader.resize(groups.size());
    m_groupFooter.resize(groups.size());
    for (size_t g = 0; g < groups.size(); ++g) {
        compileBand(m_groupHeader[g], groups[g]->header);
        compileBand(m_groupFooter[g], groups[g]->footer);
        // Break fields get slots after all band fields, so the Row vectors built later contain
        // every slot.
        m_groupSlot.push_back(m_src ? slotFor(groups[g]->breakField) : -1);
    }
    m_size = m_r.page.pageSizeMM();
    if (m_src) {
        m_src->first();
        m_srcEof = m_src->eof();
        // The first row is loaded before the first page header is drawn, so header fields show it.
        ensure(0);
    }
    // newPage draws the page header, so it needs the compiled bands and the page size set above.
    newPage();
    m_state = State::Rows;
}

bool Layout::ensure(size_t k) {
    // Each loop copies the source's current record into a Row in slot order, then advances the
    // source. Returns false once the source runs out before index k exists; rows already buffered
    // are kept.
    while (m_buf.size() <= k) {
        if (m_srcEof) return false;
        Row row(m_srcIndex.size());
        for (size_t s = 0; s < m_srcIndex.size(); ++s) row[s] = m_src->value(m_srcIndex[s]);
        m_buf.push_back(std::move(row));
        m_src->next();
        m_srcEof = m_src->eof();
    }
    return true;
}

// Returns the outermost group whose break value differs, e.g. 1 when only the second group's field
// changed, or the group count when no group breaks.
int Layout::breakLevel(const Row &a, const Row &b) const {
    for (size_t g = 0; g < m_groupSlot.size(); ++g) {
        const int s = m_groupSlot[g];
        if (!(a[size_t(s)] == b[size_t(s)])) return int(g);
    }
    return int(m_groupSlot.size());
}

// ---- measuring -------------------------------------------------------------------------------

const FontFace *Layout::faceOf(CItem &ci) {
    const FontSpec &f = ci.item->font;
    // Cached by the font spec, so a handler that changes family or style gets a fresh face on the
    // next use.
    if (!ci.face || f.bold != ci.faceSpec.bold || f.italic != ci.faceSpec.italic ||
        f.family != ci.faceSpec.family) {
        ci.face = FontFace::get(f.family, f.bold, f.italic);
        ci.faceSpec = f;
    }
    return ci.face;
}

QString Layout::itemText(CItem &ci, const Row *row) {
    Item &it = *ci.item;
    // Comparing the pattern catches edits made by BeforePrint handlers.
    if (!ci.formatCompiled || ci.formatPattern != it.displayFormat) {  // handlers may change it
        ci.format = DisplayFormat(it.displayFormat, m_r.locale, m_r.shortDateFormat);
        ci.formatPattern = it.displayFormat;
        ci.formatCompiled = true;
    }
    switch (it.kind) {
    case ItemKind::Label:
        return it.text;
    case ItemKind::Field:
        // With no row (e.g. a summary for an empty source), fields print as empty text.
        return row && ci.slot >= 0 ? ci.format.format((*row)[size_t(ci.slot)]) : QString();
    case ItemKind::Memo:
        if (ci.slot >= 0) return row ? ci.format.format((*row)[size_t(ci.slot)]) : QString();
        return it.text;
    case ItemKind::Sum:
        return ci.format.formatNumber(m_sums[size_t(ci.sumIndex)].value);
    case ItemKind::SysVar:
        switch (it.sysVar) {
        case SysVarKind::PageNumber:
            // Page numbers count from 1 and go through the item's format like any integer.
            return ci.format.format(QVariant(qlonglong(m_pageIndex + 1)));
        case SysVarKind::PrintDate:
            return m_printTime.date().toString(it.displayFormat.isEmpty() ? m_r.shortDateFormat
                                                                          : it.displayFormat);
        case SysVarKind::PrintDateTime:
            return m_printTime.toString(it.displayFormat.isEmpty()
                                            ? m_r.shortDateFormat + QStringLiteral(" hh:mm:ss")
                                            : it.displayFormat);
        }
        return QString();
    default:
        return QString();
    }
}

QStringList Layout::memoLines(CItem &ci, const Row *row) {
    const QString text = itemText(ci, row);
    const FontFace *face = faceOf(ci);
    const double em = ci.item->font.sizePt * kMMPerPt;
    const double width = ci.item->box.width();
    QStringList lines;
    // CRLF is reduced to LF first, so each paragraph splits on a single separator.
    const QStringList paras = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    for (const QString &para : paras) {
        // Words are split on single spaces with empty parts skipped, so runs of spaces collapse.
        // An empty paragraph still adds one empty line below.
        const QStringList words = para.split(u' ', Qt::SkipEmptyParts);
        QString line;
        for (const QString &w : words) {
            const QString cand = line.isEmpty() ? w : line + u' ' + w;
            // A word that starts an empty line is always accepted, so each line holds at least one
            // word before the character-breaking below.
            if (face->advanceEm(cand) * em <= width + 1e-6 || line.isEmpty()) {
                line = cand;
            } else {
                lines << line;
                line = w;
            }
            // A single word wider than the box is broken between characters.
            while (face->advanceEm(line) * em > width + 1e-6 && line.size() > 1) {
                int n = line.size() - 1;
                while (n > 1 && face->advanceEm(line.left(n)) * em > width + 1e-6) --n;
                lines << line.left(n);
                line = line.mid(n);
            }
        }
        lines << line;
    }
    return lines;
}

// Returns 0 for an invisible band, which makes placeBand skip it. Otherwise the result is the
// design height, grown for memo text and, in a summary band, for items that reach below it.
double Layout::bandHeight(CBand &cb, const Row *row) {
    Band &b = *cb.band;
    if (!b.visible) return 0;
    double h = b.height;
    if (cb.hasMemo || b.kind() == BandKind::Summary) {
        for (CItem &ci : cb.items) {
            const Item &it = *ci.item;
            if (!it.visible) continue;
            if (it.kind == ItemKind::Memo) {
                const double lh = faceOf(ci)->lineSpacing() * it.font.sizePt * kMMPerPt;
                // A memo takes the taller of its box and its wrapped lines. For example, 3 lines
                // at 4.2 mm each need 12.6 mm from the item's top.
                const double need = std::max(it.box.height(), memoLines(ci, row).size() * lh);
                h = std::max(h, it.box.top() + need);
            } else if (b.kind() == BandKind::Summary) {
                h = std::max(h, it.box.bottom());
            }
        }
    }
    return h;
}

// Height of group g from its header (the current row starts it) to its footer, or any value
// above `limit` as soon as it is known not to fit.
double Layout::measureGroup(int g, double limit) {
    // The walk mirrors step(): headers from g inward, then details, with footers and headers of
    // inner breaks in between. It stops at the next break at level g or above, or when rows run
    // out. Rows read ahead stay in m_buf for step to use. Page headers and footers are not
    // counted, since only the room left on this page is compared.
    const int ng = int(m_groupSlot.size());
    double h = 0;
    size_t k = 0;
    ensure(0);
    for (int i = g; i < ng; ++i) h += bandHeight(m_groupHeader[size_t(i)], &m_buf[0]);
    for (;;) {
        h += bandHeight(m_detail, &m_buf[k]);
        // Checked after each detail, so a huge group costs only the rows that fill the remaining
        // room.
        if (h > limit) return h;
        if (!ensure(k + 1)) break;
        const int lvl = breakLevel(m_buf[k], m_buf[k + 1]);
        if (lvl <= g) break;
        for (int i = ng - 1; i >= lvl; --i) h += bandHeight(m_groupFooter[size_t(i)], &m_buf[k]);
        for (int i = lvl; i < ng; ++i) h += bandHeight(m_groupHeader[size_t(i)], &m_buf[k + 1]);
        ++k;
    }
    for (int i = ng - 1; i >= g; --i) h += bandHeight(m_groupFooter[size_t(i)], &m_buf[k]);
    return h;
}

// ---- pages -----------------------------------------------------------------------------------

void Layout::newPage() {
    if (m_page) closePage();
    ++m_pageIndex;
    m_page = std::make_shared<Page>();
    m_page->index = m_pageIndex;
    m_page->sizeMM = m_size;
    m_page->commands.reserve(1024);
    // Each page gets a level-0 outline entry at the top of the page when outlines are kept.
    if (m_r.keepOutline)
        m_outline.push_back({m_r.outlinePageCaption.arg(m_pageIndex + 1), m_pageIndex, 0, 0});
    m_y = m_r.page.marginTop;
    m_pageEmpty = true;
    m_firstDetailOnPage = true;

    Band &pf = *m_pageFooter.band;
    // The body limit uses the footer's design height, not a measured one, so a page footer whose
    // memo grows can overlap the body.
    const double footer = pf.visible ? pf.height : 0;
    m_bodyBottom = m_size.height() - m_r.page.marginBottom - footer;

    // Fields in the page header show the row about to print (the last one at the end).
    Band &ph = *m_pageHeader.band;
    if (ph.BeforePrint) ph.BeforePrint();
    // The page header shows the next row to print, or after the data ends the last printed row, or
    // no row at all for an empty source.
    const Row *row = !m_buf.empty() ? &m_buf[0] : m_hasPrev ? &m_prev : nullptr;
    const double h = bandHeight(m_pageHeader, row);
    if (h > 0) drawBand(m_pageHeader, row, m_y, h);
    m_y += h;
}

void Layout::closePage() {
    Band &pf = *m_pageFooter.band;
    if (pf.BeforePrint) pf.BeforePrint();
    // The footer shows the last row placed on or before this page and is anchored to the bottom
    // margin.
    const double h = bandHeight(m_pageFooter, m_hasPrev ? &m_prev : nullptr);
    if (h > 0) drawBand(m_pageFooter, m_hasPrev ? &m_prev : nullptr,
                        m_size.height() - m_r.page.marginBottom - h, h);
    // Only pages pushed here are visible to nextPage.
    m_ready.push_back(std::move(m_page));
    m_page.reset();
}

void Layout::placeBand(CBand &cb, const Row *row) {
    Band &b = *cb.band;
    // BeforePrint runs before measuring, so a handler can change visibility, items or height.
    if (b.BeforePrint) b.BeforePrint();
    const double h = bandHeight(cb, row);
    // Invisible or zero-height bands neither start a page nor claim pending outline entries.
    if (h <= 0) return;
    // A band that does not fit starts a new page only when the current page already has a band. A
    // band taller than the whole body is therefore printed on an empty page rather than pushing
    // pages forever.
    if (m_y + h > m_bodyBottom + 1e-9 && !m_pageEmpty) newPage();
    // Group outline entries take the page and y of the first band actually placed after them,
    // which is usually their group header.
    for (size_t i : m_pendingOutline) {
        m_outline[i].page = m_pageIndex;
        m_outline[i].y = m_y;
    }
    m_pendingOutline.clear();
    drawBand(cb, row, m_y, h);
    m_y += h;
    m_pageEmpty = false;
    // After the first detail on a page, repeated values may be blanked.
    if (b.kind() == BandKind::Detail) m_firstDetailOnPage = false;
}

void Layout::emitText(const CItem &ci, const QString &text, const QRectF &box,
                      const FontFace *face, double baselineOffset) {
    const Item &it = *ci.item;
    // em is the font size in mm; the face's em fractions multiply by it.
    const double em = it.font.sizePt * kMMPerPt;
    TextCmd t;
    t.box = box;
    t.face = face;
    t.sizePt = float(it.font.sizePt);
    t.color = it.color.rgba();
    t.align = it.align;
    t.width = face->advanceEm(text) * em;
    switch (it.align) {
    case Align::Left: t.x = box.left(); break;
    // Alignment uses the measured text width. For example, 20 mm of text in a 50 mm box starts 15
    // mm in when centred, or 30 mm in when right-aligned.
    case Align::Right: t.x = box.right() - t.width; break;
    case Align::Center: t.x = box.left() + (box.width() - t.width) / 2; break;
    }
    // The baseline is the box top plus the line offset plus the ascent, so the first line's ascent
    // sits inside the box.
    t.baseline = box.top() + baselineOffset + face->ascent() * em;
    t.text = text;
    m_page->commands.emplace_back(std::move(t));
}

void Layout::drawBand(CBand &cb, const Row *row, double top, double height) {
    const double left = m_r.page.marginLeft;
    const bool detail = cb.band->kind() == BandKind::Detail;
    auto &out = m_page->commands;
    for (CItem &ci : cb.items) {
        Item &it = *ci.item;
        if (!it.visible) continue;
        // Item boxes are relative to the band, so they are shifted by the left margin and the
        // band's top on the page.
        QRectF box = it.box.translated(left, top);
        switch (it.kind) {
        case ItemKind::Label:
        case ItemKind::Field:
        case ItemKind::Sum:
        case ItemKind::SysVar: {
            QString text = itemText(ci, row);
            // lastText is updated even when the text is blanked, so a run of equal values stays
            // blank. The first detail of each page always shows the value.
            if (detail && it.suppressRepeatedValues && it.kind == ItemKind::Field) {
                const bool same = ci.hasLast && ci.lastText == text;
                ci.lastText = text;
                ci.hasLast = true;
                if (same && !m_firstDetailOnPage) text.clear();
            }
            // The box width is converted to em, since clipped measures in em.
            if (it.clipText) text = clipped(text, *faceOf(ci), box.width() / (it.font.sizePt * kMMPerPt));
            if (it.background.isValid())
                out.emplace_back(RectCmd{box, true, it.background.rgba(), 0, 0xff000000});
            if (!text.isEmpty()) emitText(ci, text, box, faceOf(ci), 0);
            break;
        }
        case ItemKind::Memo: {
            const QStringList lines = memoLines(ci, row);
            const FontFace *face = faceOf(ci);
            const double lh = face->lineSpacing() * it.font.sizePt * kMMPerPt;
            // A stretching memo reaches down to the band's bottom.
            box.setHeight(std::max(box.height(), lines.size() * lh));
            if (it.background.isValid())
                out.emplace_back(RectCmd{box, true, it.background.rgba(), 0, 0xff000000});
            for (int i = 0; i < lines.size(); ++i)
                if (!lines.at(i).isEmpty()) emitText(ci, lines.at(i), box, face, i * lh);
            break;
        }
        case ItemKind::Image:
            if (!it.image.isNull()) out.emplace_back(ImageCmd{box, it.image});
            break;
        case ItemKind::Line: {
            LineCmd l;
            l.weightPt = float(it.weightPt);
            l.color = it.color.rgba();
            l.from = box.topLeft();
            // A horizontal line runs along the box's top edge; otherwise the line runs down its
            // left edge.
            l.to = it.lineDir == LineDir::Horizontal ? QPointF(box.right(), box.top())
                                                     : QPointF(box.left(), box.bottom());
            out.emplace_back(l);
            break;
        }
        case ItemKind::Box: {
            RectCmd rc;
            rc.rect = box;
            rc.filled = it.background.isValid();
            if (rc.filled) rc.fill = it.background.rgba();
            rc.penPt = float(it.weightPt);
            rc.pen = it.color.rgba();
            out.emplace_back(rc);
            break;
        }
        }
    }
    (void)height;
}

// ---- the row loop ----------------------------------------------------------------------------

void Layout::step() {
    // ensure(0) loads the next row, possibly already read ahead by measureGroup.
    const int ng = int(m_groupSlot.size());
    if (!ensure(0)) {
        // End of data: close the open groups, then the summary.
        if (m_hasPrev)
            for (int g = ng - 1; g >= 0; --g) placeBand(m_groupFooter[size_t(g)], &m_prev);
        placeBand(m_summary, m_hasPrev ? &m_prev : nullptr);
        // The last page is closed here, since nothing else will call newPage.
        closePage();
        m_state = State::Done;
        return;
    }
    const Row &cur = m_buf[0];
    // The first row opens every group (level 0). Later rows reopen groups from the outermost one
    // that changed.
    const int level = m_hasPrev ? breakLevel(m_prev, cur) : 0;
    if (m_hasPrev)
        for (int g = ng - 1; g >= level; --g) placeBand(m_groupFooter[size_t(g)], &m_prev);
    for (int g = level; g < ng; ++g) {
        for (Sum &s : m_sums)
            if (s.resetGroup >= g) s.value = 0;
        const Group &grp = *m_r.groups()[size_t(g)];
        if (grp.keepTogether && !m_pageEmpty) {
            const double room = m_bodyBottom - m_y;
            // keepTogether moves a group to a new page only when it does not fit the room left and
            // the page already has content; a group too tall for any page still starts where it
            // is.
            if (measureGroup(g, room) > room + 1e-9) newPage();
        }
        if (m_r.keepOutline && grp.outline) {
            m_pendingOutline.push_back(m_outline.size());
            // The entry shows the group's break value at level g+1. Its page and y are provisional
            // until placeBand fixes them.
            m_outline.push_back({m_r.formatValue(m_buf[0][size_t(m_groupSlot[size_t(g)])]),
                                 m_pageIndex, m_y, g + 1});
        }
        placeBand(m_groupHeader[size_t(g)], &m_buf[0]);
    }
    // Sums include the row before it prints.
    for (const auto &[sum, slot] : m_sumSlots) {
        const QVariant &v = m_buf[0][size_t(slot)];
        if (!v.isNull()) m_sums[size_t(sum)].value += v.toDouble();
    }
    placeBand(m_detail, &m_buf[0]);
    // The placed row becomes m_prev for the next break comparison and for footers, and leaves the
    // lookahead buffer.
    m_prev = std::move(m_buf[0]);
    m_hasPrev = true;
    m_buf.pop_front();
}

PagePtr Layout::nextPage() {
    // Layout starts lazily on the first request, so construction reads nothing.
    if (m_state == State::Start) start();
    while (m_ready.empty() && m_state != State::Done) step();
    // Once the layout is done and the queue is empty, every call returns nullptr.
    if (m_ready.empty()) return nullptr;
    PagePtr p = std::move(m_ready.front());
    m_ready.pop_front();
    ++m_handedOut;
    return p;
}

// ---- public ----------------------------------------------------------------------------------

Generator::Generator(Report &report) : m_layout(std::make_unique<Layout>(report)) {}
Generator::~Generator() = default;
PagePtr Generator::nextPage() { return m_layout->nextPage(); }
bool Generator::finished() const { return m_layout->finished(); }
int Generator::pageCount() const { return m_layout->pageCount(); }
const std::vector<OutlineEntry> &Generator::outline() const { return m_layout->outline(); }

// Drains the generator. The outline is copied after the last page, when all entries have their
// final page and y.
GeneratedReport generateAll(Report &report) {
    GeneratedReport out;
    Generator gen(report);
    while (PagePtr p = gen.nextPage()) out.pages.push_back(std::move(p));
    out.outline = gen.outline();
    return out;
}

}  // namespace rpt
