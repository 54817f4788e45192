#pragma once
// Output of the layout: pages of drawing commands in millimetres, page coordinates (origin at
// the top-left corner of the paper, y grows downwards). Every device (screen, printer, PNG,
// PDF) draws from these and nothing else.

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <variant>
#include <vector>

namespace rpt {

class FontFace;  // see Fonts.h: one TrueType face (family + bold + italic), shared and immutable

// Millimetres per typographic point: font sizes and line weights are points, positions mm.
constexpr double kMMPerPt = 25.4 / 72.0;

enum class Align { Left, Center, Right };

// One line of text. The layout has already measured it: `x` is where the run starts and
// `baseline` its baseline, both in mm; `width` is its advance width in mm.
struct TextCmd {
    QRectF box;                  // the item's box (the run may overflow it)
    QString text;
    const FontFace *face = nullptr;
    float sizePt = 8;
    QRgb color = 0xff000000;
    Align align = Align::Left;
    double x = 0;
    double baseline = 0;
    double width = 0;
};

struct LineCmd {
    QPointF from, to;            // mm
    float weightPt = 0.75f;
    QRgb color = 0xff000000;
};

struct RectCmd {
    QRectF rect;                 // mm
    bool filled = false;
    QRgb fill = 0xffc0c0c0;
    float penPt = 0;             // 0: no outline
    QRgb pen = 0xff000000;
};

struct ImageCmd {
    QRectF rect;                 // mm; the image is stretched to it
    QImage image;                // implicitly shared with the item
};

using Command = std::variant<TextCmd, LineCmd, RectCmd, ImageCmd>;

// Handlers for std::visit, one per command type: a device that misses a type does not compile.
//   std::visit(rpt::Overloaded{[&](const TextCmd &t) {...}, [&](const LineCmd &l) {...}, ...}, cmd);
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

struct Page {
    int index = 0;               // 0-based
    QSizeF sizeMM;               // paper size as laid out (landscape already applied)
    std::vector<Command> commands;

    // The page's text in drawing order (for search and tests): runs on the same baseline are
    // joined by a space, each new baseline starts a new line.
    QString text() const;
};

using PagePtr = std::shared_ptr<const Page>;

// One node of the preview outline. Nodes come in document order; `level` gives the nesting
// (0: a page; 1: an outer group value starting on that page; 2: the next group inside ...).
struct OutlineEntry {
    QString caption;
    int page = 0;                // 0-based page index
    double y = 0;                // mm from the top of the page
    int level = 0;
};

}  // namespace rpt
