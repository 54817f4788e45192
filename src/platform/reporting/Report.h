#pragma once
// A banded report: page header, groups (header/footer, keep-together), detail, summary and
// page footer, with items placed in millimetres inside their band. The layout (Generator.h)
// turns a Report plus rows into pages of drawing commands (Page.h).

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "base/Error.h"
#include "reporting/Page.h"

namespace rpt {

// Every failure of the engine (missing field, font, printer ...). A file a device cannot write
// arrives as files::FileError, which is one too, with the errno of the failure.
using Error = base::Error;

// ---- rows ------------------------------------------------------------------------------------

// Where the rows come from. The generator resolves each field name once (fieldIndex) and then
// reads values by index. A value is QVariant() for null; otherwise a double, integer, QDate,
// QDateTime or QString.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual void first() = 0;                            // back to the first row
    virtual bool eof() const = 0;
    virtual void next() = 0;
    virtual int fieldIndex(const QString &name) const = 0;  // any case; -1 when absent
    virtual QVariant value(int index) const = 0;
};

// Rows held in memory: for tests and small listings.
class MemoryRowSource : public RowSource {
public:
    MemoryRowSource() = default;
    explicit MemoryRowSource(QStringList fields, std::vector<std::vector<QVariant>> rows = {})
        : m_fields(std::move(fields)), m_rows(std::move(rows)) {}
    void addRow(std::vector<QVariant> row) { m_rows.push_back(std::move(row)); }
    int rowCount() const { return int(m_rows.size()); }

    void first() override { m_pos = 0; }
    bool eof() const override { return m_pos >= m_rows.size(); }
    void next() override { ++m_pos; }
    int fieldIndex(const QString &name) const override;
    QVariant value(int index) const override;

private:
    QStringList m_fields;
    std::vector<std::vector<QVariant>> m_rows;
    size_t m_pos = 0;
};

// ---- items -----------------------------------------------------------------------------------

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double sizePt = 8;
    bool bold = false;
    bool italic = false;
};

enum class ItemKind {
    Label,    // fixed text (handlers may change it)
    Field,    // a data field's value, display-formatted
    Sum,      // sum of a data field, reset per group or over the whole report
    SysVar,   // page number, print date-time ...
    Image,    // a QImage stretched to the box
    Line,     // horizontal or vertical line
    Box,      // rectangle, optionally filled
    Memo,     // text (fixed, or from a field) that wraps and stretches its band
};

enum class SysVarKind { PageNumber, PrintDateTime, PrintDate };

enum class LineDir { Horizontal, Vertical };

class Group;

class Item {
public:
    ItemKind kind = ItemKind::Label;
    QString name;
    QRectF box;                   // mm, relative to the band's top-left corner
    bool visible = true;

    // Text items
    QString text;                 // Label / Memo text
    QString field;                // Field, Sum, Memo (when set, the memo shows the field)
    QString displayFormat;        // "#,##0.00", "dd/MM/yyyy", "dd/MM/yyyy h:mm" ...
    FontSpec font;
    QColor color = Qt::black;
    Align align = Align::Left;
    QColor background;            // invalid: transparent (Box: fill colour)
    bool suppressRepeatedValues = false;  // Field in the detail band
    // A one-line text wider than its box is cut to the longest start that fits, as a printed
    // form clips it; otherwise it runs past the box.
    bool clipText = false;

    // Sum: the group whose break resets it; nullptr = the whole report. Set by Band::sum to the
    // band's own group for group headers/footers.
    const Group *resetGroup = nullptr;

    SysVarKind sysVar = SysVarKind::PageNumber;

    QImage image;

    // Line / Box outline
    LineDir lineDir = LineDir::Horizontal;
    double weightPt = 0.75;

    // Fluent setters for the common cases.
    Item &setSuppressRepeatedValues(bool on = true) { suppressRepeatedValues = on; return *this; }
    Item &setClipText(bool on = true) { clipText = on; return *this; }
    Item &setBackground(const QColor &c) { background = c; return *this; }
    Item &setVisible(bool v) { visible = v; return *this; }
    Item &setImage(const QImage &img) { image = img; return *this; }
};

// ---- bands and groups ------------------------------------------------------------------------

enum class BandKind { PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

class Band {
public:
    explicit Band(BandKind kind, const Group *group = nullptr) : m_kind(kind), m_group(group) {}
    Band(const Band &) = delete;
    Band &operator=(const Band &) = delete;

    BandKind kind() const { return m_kind; }

    double height = 0;            // mm; memos may stretch it
    bool visible = true;
    std::function<void()> BeforePrint;  // before the band is laid out (page header: every page)

    Item &label(const QString &name, const QString &text, const QRectF &box,
                const FontSpec &font = {}, Align align = Align::Left);
    Item &field(const QString &name, const QString &field, const QRectF &box,
                const FontSpec &font = {}, Align align = Align::Left,
                const QString &displayFormat = {});
    Item &sum(const QString &name, const QString &field, const QRectF &box,
              const FontSpec &font = {}, Align align = Align::Right,
              const QString &displayFormat = {});
    Item &sysVar(const QString &name, SysVarKind var, const QRectF &box, const FontSpec &font = {},
                 Align align = Align::Left, const QString &displayFormat = {});
    Item &image(const QString &name, const QRectF &box);
    Item &hline(const QString &name, double left, double top, double width, double weightPt = 0.75);
    Item &rect(const QString &name, const QRectF &box, const QColor &fill = {}, double penPt = 0);
    Item &memo(const QString &name, const QString &textOrEmpty, const QRectF &box,
               const FontSpec &font = {}, const QString &field = {});

    Item &add(std::unique_ptr<Item> item);
    const std::vector<std::unique_ptr<Item>> &items() const { return m_items; }

private:
    BandKind m_kind;
    const Group *m_group;  // the group whose header or footer this is: its sums restart with it
    std::vector<std::unique_ptr<Item>> m_items;
};

class Group {
public:
    Group(QString name, QString breakField)
        : name(std::move(name)), breakField(std::move(breakField)) {}
    Group(const Group &) = delete;
    Group &operator=(const Group &) = delete;

    QString name;
    QString breakField;
    bool keepTogether = false;    // does not fit in the rest of the page: start on a new one
    bool outline = true;          // adds an outline node per value
    Band header{BandKind::GroupHeader, this};
    Band footer{BandKind::GroupFooter, this};
};

// ---- report ----------------------------------------------------------------------------------

enum class Orientation { Portrait, Landscape };

struct PageSettings {
    QSizeF paperMM{210, 297};     // portrait size; A4 by default
    Orientation orientation = Orientation::Portrait;
    double marginLeft = 6.35, marginTop = 6.35, marginRight = 6.35, marginBottom = 6.35;

    QSizeF pageSizeMM() const {
        return orientation == Orientation::Landscape ? paperMM.transposed() : paperMM;
    }
    double printableWidth() const { return pageSizeMM().width() - marginLeft - marginRight; }
};

class Report {
public:
    Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    QString documentName = QStringLiteral("Report");  // the print job's name
    // What a file made of the pages says about itself: its title (empty: documentName) and the
    // language of its texts as a BCP 47 tag ("pt-BR"; empty: not stated).
    QString title;
    QString language;
    PageSettings page;

    Band pageHeader{BandKind::PageHeader};
    Band detail{BandKind::Detail};
    Band summary{BandKind::Summary};  // after the last row; its height grows to its content
    Band pageFooter{BandKind::PageFooter};

    Group &addGroup(const QString &name, const QString &breakField);  // outer first
    const std::vector<std::unique_ptr<Group>> &groups() const { return m_groups; }

    std::function<void()> BeforePrint;  // once per run, before page 1

    // Where the rows come from (not owned).
    void setRowSource(RowSource *source);
    RowSource *rowSource() const { return m_source; }

    // Number and date formats: Brazilian by default.
    QLocale locale{QLocale::Portuguese, QLocale::Brazil};
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy");

    // Print time shown by SysVar items; when unset, the time the run starts.
    QDateTime printDateTime;

    // Outline caption of a page node; %1 is the 1-based page number.
    QString outlinePageCaption = QStringLiteral("Página %1");
    bool keepOutline = true;

    // First item of that name in any band; nullptr when none.
    Item *item(const QString &name);
    Item &itemRef(const QString &name);  // throws rpt::Error when none

    // Formats one value as a field item would (null → "").
    QString formatValue(const QVariant &v, const QString &displayFormat = {}) const;

private:
    std::vector<std::unique_ptr<Group>> m_groups;
    RowSource *m_source = nullptr;
};

}  // namespace rpt
