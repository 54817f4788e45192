/*
 * Builds reports: an in-memory row source looked up by field name, band methods that each make one
 * item of a kind, and the report's groups, item lookup and value formatting. Every band builder
 * goes through makeItem and add, so the band owns each item and the caller gets a reference to
 * fill in further fields. Item lookup searches page header, detail, summary and page footer, then
 * each group's header and footer in the order the groups were added, so the first item with a name
 * wins.
 */
#include "reporting/Report.h"

#include "reporting/Format.h"

namespace rpt {

// ---- row sources -----------------------------------------------------------------------------

int MemoryRowSource::fieldIndex(const QString &name) const {
    // Names match without regard to case; with duplicate names the first index wins, and an
    // unknown name gives -1.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}
QVariant MemoryRowSource::value(int index) const {
    const auto &row = m_rows.at(m_pos);
    // An index outside the current row, such as -1 from fieldIndex for an unknown name, gives an
    // invalid QVariant instead of failing.
    return index >= 0 && size_t(index) < row.size() ? row[size_t(index)] : QVariant();
}

// ---- bands -----------------------------------------------------------------------------------

namespace {
std::unique_ptr<Item> makeItem(ItemKind kind, const QString &name, const QRectF &box) {
    auto it = std::make_unique<Item>();
    it->kind = kind;
    it->name = name;
    it->box = box;
    return it;
}
}  // namespace

Item &Band::add(std::unique_ptr<Item> item) {
    // The returned reference stays valid when more items are added, because the band holds
    // pointers and each item keeps its own address.
    m_items.push_back(std::move(item));
    return *m_items.back();
}

Item &Band::label(const QString &name, const QString &text, const QRectF &box,
                  const FontSpec &font, Align align) {
    auto it = makeItem(ItemKind::Label, name, box);
    it->text = text;
    it->font = font;
    it->align = align;
    return add(std::move(it));
}

Item &Band::field(const QString &name, const QString &field, const QRectF &box,
                  const FontSpec &font, Align align, const QString &displayFormat) {
    auto it = makeItem(ItemKind::Field, name, box);
    it->field = field;
    it->font = font;
    it->align = align;
    it->displayFormat = displayFormat;
    return add(std::move(it));
}

Item &Band::sum(const QString &name, const QString &field, const QRectF &box, const FontSpec &font,
                Align align, const QString &displayFormat) {
    auto it = makeItem(ItemKind::Sum, name, box);
    it->field = field;
    it->font = font;
    it->align = align;
    it->displayFormat = displayFormat;
    // Each sum carries the group of the band it is added to; items of other kinds leave resetGroup
    // unset.
    it->resetGroup = m_group;
    return add(std::move(it));
}

Item &Band::sysVar(const QString &name, SysVarKind var, const QRectF &box, const FontSpec &font,
                   Align align, const QString &displayFormat) {
    auto it = makeItem(ItemKind::SysVar, name, box);
    it->sysVar = var;
    it->font = font;
    it->align = align;
    it->displayFormat = displayFormat;
    return add(std::move(it));
}

Item &Band::image(const QString &name, const QRectF &box) {
    return add(makeItem(ItemKind::Image, name, box));
}

Item &Band::hline(const QString &name, double left, double top, double width, double weightPt) {
    // A horizontal line is a box of zero height: left 10, top 20, width 50 gives QRectF(10, 20,
    // 50, 0), and weightPt holds its thickness.
    auto it = makeItem(ItemKind::Line, name, QRectF(left, top, width, 0));
    it->lineDir = LineDir::Horizontal;
    it->weightPt = weightPt;
    return add(std::move(it));
}

Item &Band::rect(const QString &name, const QRectF &box, const QColor &fill, double penPt) {
    auto it = makeItem(ItemKind::Box, name, box);
    it->background = fill;
    it->weightPt = penPt;
    return add(std::move(it));
}

Item &Band::memo(const QString &name, const QString &textOrEmpty, const QRectF &box,
                 const FontSpec &font, const QString &field) {
    auto it = makeItem(ItemKind::Memo, name, box);
    it->text = textOrEmpty;
    it->field = field;
    it->font = font;
    return add(std::move(it));
}

// ---- report ----------------------------------------------------------------------------------

Report::Report() {
    // A new report starts on A4 portrait paper, 210 by 297 mm.
    page.paperMM = QSizeF(210, 297);
}

Group &Report::addGroup(const QString &name, const QString &breakField) {
    m_groups.push_back(std::make_unique<Group>(name, breakField));
    return *m_groups.back();
}

void Report::setRowSource(RowSource *source) { m_source = source; }

Item *Report::item(const QString &name) {
    auto find = [&](const Band &b) -> Item * {
        for (const auto &it : b.items())
            if (it->name == name) return it.get();
        return nullptr;
    };
    for (const Band *b : {&pageHeader, &detail, &summary, &pageFooter})
        if (Item *it = find(*b)) return it;
    for (const auto &g : m_groups) {
        if (Item *it = find(g->header)) return it;
        if (Item *it = find(g->footer)) return it;
    }
    return nullptr;
}

Item &Report::itemRef(const QString &name) {
    Item *it = item(name);
    // Unlike item(), which returns null for an unknown name, this throws rpt::Error naming the
    // missing item.
    if (!it) throw Error(QStringLiteral("Report item %1 does not exist").arg(name));
    return *it;
}

QString Report::formatValue(const QVariant &v, const QString &displayFormat) const {
    // A DisplayFormat is built on each call from the report's current locale and short date
    // format, so changing either affects later calls.
    return DisplayFormat(displayFormat, locale, shortDateFormat).format(v);
}

}  // namespace rpt
