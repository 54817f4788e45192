// Packed pages come back as they went in, command by command.

#include <gtest/gtest.h>

#include "reporting/Fonts.h"
#include "reporting/PageCodec.h"

namespace {

// Builds a page holding one command of each type, with the same image used twice, packs it,
// unpacks it, and compares field by field.
TEST(PageCodec, EveryCommandTypeRoundTrips) {
    QImage logo(4, 3, QImage::Format_RGB32);
    logo.fill(Qt::red);
    rpt::Page page;
    page.index = 7;
    page.sizeMM = QSizeF(297, 210);
    rpt::TextCmd text;
    text.box = QRectF(10.5, 20.25, 40, 3.5);
    text.text = QStringLiteral("São Gabriel - RS");
    text.face = rpt::FontFace::get(QStringLiteral("Arial"), true, false);
    text.sizePt = 6;
    text.color = 0xff102030;
    text.align = rpt::Align::Right;
    // Values with many decimals show that x, baseline and width return unrounded, while box, line
    // and rect coordinates are only compared to within 1e-4.
    text.x = 12.345678901;
    text.baseline = 22.123456789;
    text.width = 30.987654321;
    page.commands.emplace_back(text);
    page.commands.emplace_back(rpt::LineCmd{QPointF(0, 18.3), QPointF(284.3, 18.3), 0.5f, 0xff000080});
    page.commands.emplace_back(rpt::RectCmd{QRectF(273.8, 42.1, 10.6, 3.6), true, 0xffc0c0c0, 0.75f, 0xff000000});
    page.commands.emplace_back(rpt::ImageCmd{QRectF(0.8, 0.8, 48.2, 16.4), logo});
    page.commands.emplace_back(rpt::ImageCmd{QRectF(100, 0.8, 48.2, 16.4), logo});

    std::vector<QImage> images;
    // packPage puts images into the vector apart from the bytes, keeping an image used twice only
    // once. unpackPage is given that same vector to rebuild the image commands.
    const QByteArray packed = rpt::packPage(page, images);
    EXPECT_EQ(images.size(), 1u) << "one image used twice is kept once";
    const rpt::PagePtr back = rpt::unpackPage(packed, images);

    ASSERT_EQ(back->commands.size(), page.commands.size());
    EXPECT_EQ(back->index, 7);
    EXPECT_EQ(back->sizeMM, page.sizeMM);
    const auto &t = std::get<rpt::TextCmd>(back->commands[0]);
    EXPECT_EQ(t.text, text.text);
    EXPECT_EQ(t.face, text.face);
    EXPECT_EQ(t.color, text.color);
    EXPECT_EQ(t.align, text.align);
    EXPECT_FLOAT_EQ(t.sizePt, 6);
    EXPECT_DOUBLE_EQ(t.x, text.x);  // text placement keeps full precision
    EXPECT_DOUBLE_EQ(t.baseline, text.baseline);
    EXPECT_DOUBLE_EQ(t.width, text.width);
    EXPECT_NEAR(t.box.y(), 20.25, 1e-4);
    const auto &l = std::get<rpt::LineCmd>(back->commands[1]);
    EXPECT_NEAR(l.to.x(), 284.3, 1e-4);
    EXPECT_EQ(l.color, 0xff000080u);
    EXPECT_FLOAT_EQ(l.weightPt, 0.5f);
    const auto &r = std::get<rpt::RectCmd>(back->commands[2]);
    EXPECT_TRUE(r.filled);
    EXPECT_EQ(r.fill, 0xffc0c0c0u);
    EXPECT_FLOAT_EQ(r.penPt, 0.75f);
    EXPECT_NEAR(r.rect.width(), 10.6, 1e-4);
    for (size_t i : {size_t(3), size_t(4)})
        EXPECT_EQ(std::get<rpt::ImageCmd>(back->commands[i]).image.cacheKey(), logo.cacheKey()) << i;

    // Damaged bytes give what could be read, never a crash.
    EXPECT_TRUE(rpt::unpackPage(QByteArray("not a page"), images)->commands.empty());
}

}  // namespace
