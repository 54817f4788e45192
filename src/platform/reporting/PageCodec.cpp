/*
 * Serialises a Page with QDataStream as a header (index, paper size, command count) followed by
 * one tag byte and the fields of each command, then compresses the bytes; unpackPage reverses the
 * same steps in the same order. Both sides run the stream at single float precision and switch to
 * double only for text placement. The caller's image table is shared state: packing appends to it,
 * and unpacking must be given the same table so that the slots still match.
 */
#include "reporting/PageCodec.h"

#include <QDataStream>
#include <QIODevice>

namespace rpt {

namespace {

// The tag of a command is its index in the variant: a new command type needs its encoding here.
static_assert(std::variant_size_v<Command> == 4, "encode and decode every command type");
// The tag values double as variant indexes, which is why packPage can write c.index() directly and
// unpackPage can switch on these names.
enum : quint8 { kText, kLine, kRect, kImage };
static_assert(std::is_same_v<std::variant_alternative_t<kText, Command>, TextCmd> &&
              std::is_same_v<std::variant_alternative_t<kLine, Command>, LineCmd> &&
              std::is_same_v<std::variant_alternative_t<kRect, Command>, RectCmd> &&
              std::is_same_v<std::variant_alternative_t<kImage, Command>, ImageCmd>);

void write(QDataStream &out, const TextCmd &t) {
    // The face travels as its address widened to 64 bits, so the bytes only decode back to a face
    // inside the process that packed them.
    out << t.box << t.text << quint64(quintptr(t.face)) << t.sizePt << quint32(t.color) << quint8(t.align);
    // Only x, baseline and width go at double precision; the stream is put back to single
    // afterwards because packPage and the other writers expect single.
    out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    out << t.x << t.baseline << t.width;
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
}

void write(QDataStream &out, const LineCmd &l) { out << l.from << l.to << l.weightPt << quint32(l.color); }

void write(QDataStream &out, const RectCmd &r) {
    out << r.rect << r.filled << quint32(r.fill) << r.penPt << quint32(r.pen);
}

// Finds the image's slot by a linear scan on cacheKey, so implicitly shared copies of one QImage
// share one slot: two ImageCmds holding the same image both write slot 0, and the table holds one
// entry.
void write(QDataStream &out, const ImageCmd &im, std::vector<QImage> &images) {
    quint32 slot = 0;
    while (slot < images.size() && images[slot].cacheKey() != im.image.cacheKey()) ++slot;
    if (slot == images.size()) images.push_back(im.image);
    out << im.rect << slot;
}

TextCmd readText(QDataStream &in) {
    TextCmd t;
    quint64 face = 0;
    quint32 color = 0;
    quint8 align = 0;
    in >> t.box >> t.text >> face >> t.sizePt >> color >> align;
    in.setFloatingPointPrecision(QDataStream::DoublePrecision);
    in >> t.x >> t.baseline >> t.width;
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    // Rebuilds the pointer from the stored integer; this only yields a live face because faces
    // last as long as the program.
    t.face = reinterpret_cast<const FontFace *>(quintptr(face));
    t.color = color;
    t.align = Align(align);
    return t;
}

LineCmd readLine(QDataStream &in) {
    LineCmd l;
    quint32 color = 0;
    in >> l.from >> l.to >> l.weightPt >> color;
    l.color = color;
    return l;
}

RectCmd readRect(QDataStream &in) {
    RectCmd r;
    quint32 fill = 0, pen = 0;
    in >> r.rect >> r.filled >> fill >> r.penPt >> pen;
    r.fill = fill;
    r.pen = pen;
    return r;
}

ImageCmd readImage(QDataStream &in, const std::vector<QImage> &images) {
    ImageCmd im;
    quint32 slot = 0;
    in >> im.rect >> slot;
    // A slot beyond the table leaves the image null, which both devices then skip or draw as
    // nothing.
    if (slot < images.size()) im.image = images[slot];
    return im;
}

}  // namespace

QByteArray packPage(const Page &page, std::vector<QImage> &images) {
    QByteArray raw;
    {
        QDataStream out(&raw, QIODevice::WriteOnly);
        out.setFloatingPointPrecision(QDataStream::SinglePrecision);
        // Header order is index, size, count; unpackPage reads these three in exactly this order.
        out << qint32(page.index) << page.sizeMM << quint32(page.commands.size());
        for (const Command &c : page.commands) {
            out << quint8(c.index());
            std::visit(Overloaded{
                           [&](const TextCmd &t) { write(out, t); },
                           [&](const LineCmd &l) { write(out, l); },
                           [&](const RectCmd &r) { write(out, r); },
                           [&](const ImageCmd &im) { write(out, im, images); },
                       },
                       c);
        }
    }
    // Level 1 is zlib's fastest setting, trading some size for packing speed while pages stream
    // in.
    QByteArray packed = qCompress(raw, 1);
    packed.squeeze();  // the compressor allocates for the worst case
    return packed;
}

PagePtr unpackPage(const QByteArray &packed, const std::vector<QImage> &images) {
    auto page = std::make_shared<Page>();
    QDataStream in(qUncompress(packed));
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    qint32 index = 0;
    quint32 count = 0;
    in >> index >> page->sizeMM >> count;
    page->index = index;
    page->commands.reserve(count);
    // Stops as soon as the stream reports an error, so truncated or badly uncompressed bytes yield
    // a page with fewer commands rather than a throw.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        quint8 kind = 0;
        in >> kind;
        switch (kind) {
        case kText: page->commands.emplace_back(readText(in)); break;
        case kLine: page->commands.emplace_back(readLine(in)); break;
        case kRect: page->commands.emplace_back(readRect(in)); break;
        case kImage: page->commands.emplace_back(readImage(in, images)); break;
        // An unknown tag ends decoding, keeping only the commands read before it.
        default: return page;  // not written by packPage
        }
    }
    return page;
}

}  // namespace rpt
