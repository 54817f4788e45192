// Direct PDF writer. Text goes out as glyph ids of the embedded TrueType subsets (Identity-H),
// so one content byte pair per character and no shaping; the layout already measured every run
// with the same font's advances. Pages are compressed and written as they arrive.
#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <hb-subset.h>
#include <hb.h>
#include <map>
#include <string>
#include <zlib.h>

#include "files/OutputFile.h"
#include "reporting/Devices.h"
#include "reporting/Fonts.h"
#include "reporting/Generator.h"
#include "reporting/Report.h"

namespace rpt {

namespace {

constexpr double kUnits = 100.0;  // content streams work in hundredths of a millimetre
constexpr double kPtPerMM = 1 / kMMPerPt;

// Twenty-four bytes fit any long long with its sign.
void appendInt(std::string &s, long long v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}

void appendNum(std::string &s, double v, int decimals = 3) {
    if (std::fabs(v - std::round(v)) < 1e-9) {
        appendInt(s, (long long)std::llround(v));
        return;
    }
    char buf[48];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    // trim trailing zeros
    char *e = r.ptr;
    while (e > buf && e[-1] == '0') --e;
    if (e > buf && e[-1] == '.') --e;
    s.append(buf, e);
}

// Each channel becomes a 0 to 1 fraction (128 gives 0.502); the alpha channel is dropped.
void appendColor(std::string &s, QRgb c, const char *op) {
    appendNum(s, qRed(c) / 255.0);
    s += ' ';
    appendNum(s, qGreen(c) / 255.0);
    s += ' ';
    appendNum(s, qBlue(c) / 255.0);
    s += ' ';
    s += op;
    s += '\n';
}

// The Creator of a document: the program that made it, with its version when it tells one.
QString programName() {
    // Falls back to a fixed name when the application sets none, so Creator is never empty.
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty()) name = QStringLiteral("freight");
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? name : name + QLatin1Char(' ') + version;
}

// A text string as UTF-16BE with byte-order mark, in hex.
std::string pdfText(const QString &t) {
    // Writes each UTF-16 code unit as four hex digits, so characters outside the BMP go out as
    // their surrogate pair; "A" gives <FEFF0041>.
    std::string s = "<FEFF";
    static const char *hex = "0123456789ABCDEF";
    for (QChar c : t) {
        const ushort u = c.unicode();
        s += hex[(u >> 12) & 15];
        s += hex[(u >> 8) & 15];
        s += hex[(u >> 4) & 15];
        s += hex[u & 15];
    }
    s += '>';
    return s;
}

// Masks the value to 16 bits, so the result is always exactly four uppercase hex digits.
std::string hex4(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04X", v & 0xffff);
    return b;
}

// Per face, what the pages used: the vectors hold glyphCount + 1 slots indexed by glyph id, and
// unicode keeps the first code point seen for each glyph.
struct FontState {
    const FontFace *face = nullptr;
    int obj = 0;                      // Type0 font object (written at finish)
    int index = 0;                    // resource name /F<index>
    std::vector<char32_t> unicode;    // per glyph: a code point that maps to it (0: unused)
    // Glyph 0 is marked used from the start, so the subset and the width table always contain it.
    std::vector<bool> used;
    unsigned glyphCount = 0;
};

}  // namespace

// State of a PDF being streamed: objects are numbered by reserve(), their file offsets are filled
// in as they are written, and the cross-reference table is built from those offsets at finish.
// Objects 1 and 2 are always the catalog and the page tree.
struct PdfWriter::Impl {
    QString file;
    std::unique_ptr<files::AtomicFile> out;
    Options opt;
    std::FILE *fp = nullptr;
    long long offset = 0;
    std::vector<long long> offsets{0};  // by object number; 0 unused
    std::vector<int> pageObjs;
    std::vector<double> pageHeights;    // points
    std::vector<std::unique_ptr<FontState>> fonts;
    std::map<const FontFace *, FontState *> fontByFace;
    QHash<qint64, std::pair<int, int>> images;  // cacheKey → object, resource index
    bool finished = false;
    z_stream zs{};
    bool zInit = false;
    std::string buf;   // content of the page being written
    std::string zbuf;

    // Returns the next object number and marks it -1 until beginObj writes it; finish throws on
    // any entry still at -1.
    int reserve() {
        offsets.push_back(-1);
        return int(offsets.size() - 1);
    }

    // Every byte goes through here so that offset matches the file position exactly, which the
    // cross-reference offsets depend on; a short fwrite throws.
    void write(const char *data, size_t n) {
        if (n && std::fwrite(data, 1, n, fp) != n) failed();
        offset += (long long)n;
    }
    void write(const std::string &s) { write(s.data(), s.size()); }
    // errno is read first so no later call can overwrite the cause.
    [[noreturn]] void failed() const {
        const int err = errno;
        throw files::FileError(QStringLiteral("cannot write %1: %2").arg(file, files::systemError(err)), err);
    }

    // Records where the object's header starts, which is the offset the cross-reference table
    // needs.
    void beginObj(int n) {
        offsets[size_t(n)] = offset;
        std::string h;
        appendInt(h, n);
        h += " 0 obj\n";
        write(h);
    }
    void endObj() { write("endobj\n", 7); }

    // Compresses in one call through a single reused z_stream, reset and given the new level each
    // time; the output is sized to deflateBound plus slack so Z_FINISH completes at once. The
    // returned reference stays valid only until the next call.
    const std::string &deflate(const char *data, size_t n, int level) {
        if (!zInit) {
            if (deflateInit(&zs, level) != Z_OK) throw Error(QStringLiteral("zlib failed"));
            zInit = true;
        } else {
            deflateReset(&zs);
            deflateParams(&zs, level, Z_DEFAULT_STRATEGY);
        }
        zbuf.resize(deflateBound(&zs, uLong(n)) + 64);
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        zs.avail_in = uInt(n);
        zs.next_out = reinterpret_cast<Bytef *>(zbuf.data());
        zs.avail_out = uInt(zbuf.size());
        if (::deflate(&zs, Z_FINISH) != Z_STREAM_END) throw Error(QStringLiteral("zlib failed"));
        zbuf.resize(zbuf.size() - zs.avail_out);
        return zbuf;
    }

    // A compressed stream object; `dict` holds extra entries.
    void streamObj(int n, const std::string &dict, const char *data, size_t len, int level = 6,
                   bool compress = true) {
        // With compress false the bytes go out as given, used for JPEG data that already carries
        // its own filter in dict.
        beginObj(n);
        std::string h = "<<";
        h += dict;
        const std::string *body = nullptr;
        std::string raw;
        if (compress) {
            body = &deflate(data, len, level);
            h += "/Filter/FlateDecode";
        } else {
            raw.assign(data, len);
            body = &raw;
        }
        // Length is that of the bytes actually written, compressed or not.
        h += "/Length ";
        appendInt(h, (long long)body->size());
        h += ">>\nstream\n";
        write(h);
        write(*body);
        write("\nendstream\n", 11);
        endObj();
    }

    // Creates one FontState per face at first use and reserves its object number then, so page
    // resources can refer to a font that is written only at finish. Indexes count from 1 in order
    // of first use, giving /F1, /F2 and so on.
    FontState *fontFor(const FontFace *face) {
        auto it = fontByFace.find(face);
        if (it != fontByFace.end()) return it->second;
        auto fs = std::make_unique<FontState>();
        fs->face = face;
        fs->obj = reserve();
        fs->index = int(fonts.size()) + 1;
        fs->glyphCount = hb_face_get_glyph_count(face->hbFace());
        fs->unicode.assign(fs->glyphCount + 1, 0);
        fs->used.assign(fs->glyphCount + 1, false);
        fs->used[0] = true;
        FontState *p = fs.get();
        fonts.push_back(std::move(fs));
        fontByFace[face] = p;
        return p;
    }

    // Writes the text as a literal string of two-byte glyph ids for Identity-H; a surrogate pair
    // is joined into one code point first, and ids beyond the face fall back to glyph 0.
    void encodeText(std::string &s, FontState &fs, const QString &text) {
        s += '(';
        const QChar *p = text.constData();
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            char32_t cp = p[i].unicode();
            if (QChar::isHighSurrogate(cp) && i + 1 < n && p[i + 1].isLowSurrogate()) {
                cp = QChar::surrogateToUcs4(p[i].unicode(), p[i + 1].unicode());
                ++i;
            }
            unsigned g = fs.face->glyph(cp);
            if (g >= fs.glyphCount) g = 0;
            // Marks the glyph for the subset and the width table, remembering the first code point
            // that used it for ToUnicode.
            if (!fs.used[g]) {
                fs.used[g] = true;
                fs.unicode[g] = cp;
            }
            // Each id goes big-endian; glyph 296 (0x0128) gives the bytes 0x01 and 0x28, and 0x28
            // is '(' so it is escaped below.
            const unsigned char bytes[2] = {(unsigned char)(g >> 8), (unsigned char)(g & 0xff)};
            for (unsigned char b : bytes) {
                switch (b) {
                case '(': s += "\\("; break;
                case ')': s += "\\)"; break;
                case '\\': s += "\\\\"; break;
                // CR and LF are escaped because raw line ends inside a literal string are subject
                // to end-of-line rules when read.
                case '\r': s += "\\r"; break;
                case '\n': s += "\\n"; break;
                default: s += char(b);
                }
            }
        }
        s += ")Tj\n";
    }

    // Writes each distinct image (by cacheKey) once as an image XObject and returns its object
    // number and resource index, drawing on the cache for later uses.
    std::pair<int, int> imageFor(const QImage &img) {
        auto it = images.find(img.cacheKey());
        if (it != images.end()) return *it;
        const int n = reserve();
        const int idx = int(images.size()) + 1;
        // Transparent parts over white paper.
        QImage rgb(img.size(), QImage::Format_RGB888);
        // The image is written as plain RGB with no mask, so it is first painted over white to
        // resolve transparency.
        rgb.fill(Qt::white);
        {
            QPainter p(&rgb);
            p.drawImage(0, 0, img);
        }
        std::string dict = "/Type/XObject/Subtype/Image/Width ";
        appendInt(dict, rgb.width());
        dict += "/Height ";
        appendInt(dict, rgb.height());
        dict += "/ColorSpace/DeviceRGB/BitsPerComponent 8";
        QByteArray jpg;
        // A quality of 0 or less, or a failed encode, leaves jpg empty and takes the lossless
        // path.
        if (opt.imageQuality > 0) {  // without a JPEG encoder the image goes lossless
            QBuffer b(&jpg);
            b.open(QIODevice::WriteOnly);
            if (!rgb.save(&b, "JPG", qBound(1, opt.imageQuality, 100))) jpg.clear();
        }
        if (!jpg.isEmpty()) {
            streamObj(n, dict + "/Filter/DCTDecode", jpg.constData(), size_t(jpg.size()), 0, false);
        } else {
            std::string raw;
            raw.reserve(size_t(rgb.width()) * rgb.height() * 3);
            // Rows are copied one by one, width × 3 bytes each, because QImage scanlines can carry
            // padding at their ends.
            for (int y = 0; y < rgb.height(); ++y)
                raw.append(reinterpret_cast<const char *>(rgb.constScanLine(y)),
                           size_t(rgb.width()) * 3);
            streamObj(n, dict, raw.data(), raw.size(), 9);
        }
        images.insert(img.cacheKey(), {n, idx});
        return {n, idx};
    }

    // ---- pages ----

    // The content stream of one page: drawing operators in hundredths of a millimetre, with
    // the graphics state written only when it changes.
    struct PageContent {
        // Content goes into the writer's shared buf, which addPage streams out after drawing;
        // image objects created while drawing are written to the file directly, before that
        // stream.
        Impl &w;
        std::string &c;
        double hUnits;                    // page height in units; PDF's y grows upwards
        std::map<int, int> fonts;         // resource index → object
        std::map<int, int> images;
        bool inText = false;
        const FontState *curFont = nullptr;
        // Negative starting values for size, colours and line width mean nothing is set yet, so
        // the first use always writes its operator.
        float curSize = -1;
        // Td moves relative to the previous text position, so the last absolute position is kept
        // and reset to 0 at each BT.
        long long lastX = 0, lastY = 0;
        // Colours are compared without alpha, matching appendColor, which drops it.
        long long fill = -1, stroke = -1;
        double lineWidth = -1;

        PageContent(Impl &writer, const Page &page)
            : w(writer), c(writer.buf), hUnits(page.sizeMM.height() * kUnits) {
            c.clear();
            // Opens a graphics state with the scale from units to points, closed by finish with Q.
            c += "q 0.028346457 0 0 0.028346457 0 0 cm\n";  // 1 unit = 0.01 mm
        }

        void setFill(QRgb col) {
            if (fill == (long long)(col & 0xffffff)) return;
            appendColor(c, col, "rg");
            fill = col & 0xffffff;
        }
        void setStroke(QRgb col, double widthUnits) {
            if (stroke != (long long)(col & 0xffffff)) {
                appendColor(c, col, "RG");
                stroke = col & 0xffffff;
            }
            if (std::fabs(lineWidth - widthUnits) > 1e-9) {
                appendNum(c, widthUnits, 2);
                c += " w\n";
                lineWidth = widthUnits;
            }
        }
        void endText() {
            if (inText) c += "ET\n";
            inText = false;
        }
        // Flips y because PDF's origin is the bottom-left: on a 297 mm page, y = 30 mm becomes
        // 29700 − 3000 = 26700.
        void xy(double xmm, double ymm) {
            appendInt(c, std::llround(xmm * kUnits));
            c += ' ';
            appendInt(c, std::llround(hUnits - ymm * kUnits));
        }

        // Text is grouped into BT/ET blocks that other commands close; a run at x 20 mm then one
        // at 80 mm on the same baseline writes "2000 26700 Td" and then "6000 0 Td" on a 297 mm
        // page.
        void draw(const TextCmd &t) {
            if (!t.face || t.text.isEmpty()) return;
            if (!inText) {
                c += "BT\n";
                inText = true;
                lastX = lastY = 0;
                curFont = nullptr;
            }
            // Glyphs are filled, so the text colour goes through the fill colour.
            setFill(t.color);
            FontState *fs = w.fontFor(t.face);
            if (fs != curFont || t.sizePt != curSize) {
                c += "/F";
                appendInt(c, fs->index);
                c += ' ';
                // The size is given in units because of the page matrix: 8 pt becomes 282.22.
                appendNum(c, t.sizePt * kMMPerPt * kUnits, 2);
                c += " Tf\n";
                curFont = fs;
                curSize = t.sizePt;
                // Records the font in the page's resources, whether or not it was used on an
                // earlier page.
                fonts[fs->index] = fs->obj;
            }
            const long long x = std::llround(t.x * kUnits);
            const long long y = std::llround(hUnits - t.baseline * kUnits);
            appendInt(c, x - lastX);
            c += ' ';
            appendInt(c, y - lastY);
            c += " Td";
            lastX = x;
            lastY = y;
            w.encodeText(c, *fs, t.text);
        }
        void draw(const LineCmd &l) {
            // Path operators may not appear inside a text object, so any open BT is closed first.
            endText();
            setStroke(l.color, l.weightPt * kMMPerPt * kUnits);
            xy(l.from.x(), l.from.y());
            c += " m ";
            xy(l.to.x(), l.to.y());
            c += " l S\n";
        }
        void draw(const RectCmd &r) {
            endText();
            auto re = [&] {
                // re takes the lower-left corner, which is the rectangle's larger y in page
                // millimetres; a box at top 10 mm and height 5 mm starts at 15 mm before the flip.
                xy(r.rect.left(), r.rect.bottom());
                c += ' ';
                appendInt(c, std::llround(r.rect.width() * kUnits));
                c += ' ';
                appendInt(c, std::llround(r.rect.height() * kUnits));
                c += " re";
            };
            if (r.filled) {
                setFill(r.fill);
                re();
                c += " f\n";
            }
            if (r.penPt > 0) {
                setStroke(r.pen, r.penPt * kMMPerPt * kUnits);
                re();
                c += " S\n";
            }
        }
        // Scales the unit image square to the rectangle and moves it to the lower-left corner; q/Q
        // keep that matrix from affecting later commands.
        void draw(const ImageCmd &im) {
            if (im.image.isNull()) return;
            endText();
            auto [obj, idx] = w.imageFor(im.image);
            images[idx] = obj;
            c += "q ";
            appendInt(c, std::llround(im.rect.width() * kUnits));
            c += " 0 0 ";
            appendInt(c, std::llround(im.rect.height() * kUnits));
            c += ' ';
            xy(im.rect.left(), im.rect.bottom());
            c += " cm /Im";
            appendInt(c, idx);
            c += " Do Q\n";
        }
        void finish() {
            endText();
            c += "Q\n";
        }
    };

    // Draws the page into buf, then writes its content stream and page object; the content object
    // is reserved only now, after any image objects drawing created.
    void addPage(const Page &page) {
        PageContent content(*this, page);
        for (const Command &cmd : page.commands)
            std::visit(Overloaded{
                           [&](const TextCmd &t) { content.draw(t); },
                           [&](const LineCmd &l) { content.draw(l); },
                           [&](const RectCmd &r) { content.draw(r); },
                           [&](const ImageCmd &im) { content.draw(im); },
                       },
                       cmd);
        content.finish();

        const int contentObj = reserve();
        streamObj(contentObj, std::string(), buf.data(), buf.size(), opt.compressionLevel);
        writePageObject(page, contentObj, content.fonts, content.images);
        // stdio can report an error that no fwrite returned, so the stream's error flag is checked
        // once per page.
        if (std::ferror(fp)) throw files::FileError(QStringLiteral("cannot write %1").arg(file), EIO);
    }

    // The page dictionary: size, the fonts and images its content uses, the content stream.
    void writePageObject(const Page &page, int contentObj, const std::map<int, int> &pageFonts,
                         const std::map<int, int> &pageImages) {
        // Every page names object 2 as its parent, the page tree written at finish.
        const int pageObj = reserve();
        beginObj(pageObj);
        std::string d = "<</Type/Page/Parent 2 0 R/MediaBox[0 0 ";
        // MediaBox is in points: 210 mm gives 595.28.
        appendNum(d, page.sizeMM.width() * kPtPerMM, 2);
        d += ' ';
        appendNum(d, page.sizeMM.height() * kPtPerMM, 2);
        d += "]/Resources<</ProcSet[/PDF/Text/ImageC]";
        const auto resources = [&d](const char *kind, const char *prefix, const std::map<int, int> &objs) {
            if (objs.empty()) return;
            d += kind;
            d += "<<";
            for (auto [idx, obj] : objs) {
                d += prefix;
                appendInt(d, idx);
                d += ' ';
                appendInt(d, obj);
                d += " 0 R";
            }
            d += ">>";
        };
        resources("/Font", "/F", pageFonts);
        resources("/XObject", "/Im", pageImages);
        d += ">>/Contents ";
        appendInt(d, contentObj);
        d += " 0 R>>\n";
        write(d);
        endObj();
        pageObjs.push_back(pageObj);
        // Page heights in points are kept so outline destinations can be flipped to PDF's upward
        // y.
        pageHeights.push_back(page.sizeMM.height() * kPtPerMM);
    }

    // ---- fonts ----

    static int readS16(const char *p) { return int16_t((uint8_t(p[0]) << 8) | uint8_t(p[1])); }

    // The face's glyphs that the pages use, glyph ids kept so the content streams stay valid;
    // the whole font file when subsetting fails. `subset` tells which.
    static std::string embeddedFontData(const FontState &fs, bool &subset) {
        // Asks HarfBuzz for a subset holding only the used glyphs; if input creation or subsetting
        // fails, or the result is empty, the whole font file is read from disk instead.
        const FontFace &face = *fs.face;
        std::string fontData;
        subset = false;
        if (hb_subset_input_t *in = hb_subset_input_create_or_fail()) {
            hb_set_t *gs = hb_subset_input_glyph_set(in);
            for (unsigned g = 0; g < fs.glyphCount; ++g)
                if (fs.used[g]) hb_set_add(gs, g);
            // Retaining glyph ids keeps the two-byte ids in the content streams and the /W widths
            // pointing at the same glyphs in the subset.
            hb_subset_input_set_flags(in, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
            if (hb_face_t *sub = hb_subset_or_fail(face.hbFace(), in)) {
                hb_blob_t *blob = hb_face_reference_blob(sub);
                unsigned len = 0;
                const char *data = hb_blob_get_data(blob, &len);
                if (data && len) {
                    fontData.assign(data, len);
                    subset = true;
                }
                hb_blob_destroy(blob);
                hb_face_destroy(sub);
            }
            hb_subset_input_destroy(in);
        }
        if (!subset) {
            QFile f(face.filePath());
            if (!f.open(QIODevice::ReadOnly))
                throw Error(QStringLiteral("Cannot read font file %1").arg(face.filePath()));
            const QByteArray all = f.readAll();
            fontData.assign(all.constData(), size_t(all.size()));
        }
        return fontData;
    }

    // BaseFont name: a subset tag of six capitals from the glyph set, then the PostScript name.
    static std::string baseFontName(const FontState &fs, bool subset) {
        // The tag is taken from an MD5 of the PostScript name and the used ids: the first six
        // digest bytes, each mod 26, give letters A to Z. Only subsets get the tag; the name keeps
        // only printable ASCII without '/', '(' or ')'.
        const FontFace &face = *fs.face;
        QCryptographicHash h(QCryptographicHash::Md5);
        h.addData(face.postScriptName().toUtf8());
        for (unsigned g = 0; g < fs.glyphCount; ++g)
            if (fs.used[g]) h.addData(QByteArrayView(reinterpret_cast<const char *>(&g), sizeof g));
        const QByteArray digest = h.result();
        std::string name;
        if (subset) {
            for (int i = 0; i < 6; ++i) name += char('A' + uint8_t(digest[i]) % 26);
            name += '+';
        }
        for (QChar ch : face.postScriptName())
            if (ch.unicode() > 32 && ch.unicode() < 127 && ch != u'/' && ch != u'(' && ch != u')')
                name += char(ch.unicode());
        return name;
    }

    void writeFontDescriptor(int descObj, const FontFace &face, const std::string &name, int fileObj) {
        // Glyph space here is 1000 units per em, so font units are scaled by 1000 / unitsPerEm and
        // ascent and descent are scaled by 1000.
        const int upem = face.unitsPerEm();
        double bbox[4] = {-600, -300, 2000, 1000};  // from the head table when it is there
        if (hb_blob_t *head = hb_face_reference_table(face.hbFace(), HB_TAG('h', 'e', 'a', 'd'))) {
            unsigned len = 0;
            const char *p = hb_blob_get_data(head, &len);
            if (p && len >= 44)
                for (int i = 0; i < 4; ++i) bbox[i] = readS16(p + 36 + 2 * i) * 1000.0 / upem;
            hb_blob_destroy(head);
        }
        beginObj(descObj);
        std::string d = "<</Type/FontDescriptor/FontName/" + name + "/Flags ";
        // 32 marks the font nonsymbolic; 64 is added for italic faces.
        appendInt(d, face.italic() ? 32 + 64 : 32);
        d += "/FontBBox[";
        for (int i = 0; i < 4; ++i) {
            if (i) d += ' ';
            appendNum(d, bbox[i], 0);
        }
        d += "]/ItalicAngle ";
        appendInt(d, face.italic() ? -12 : 0);
        d += "/Ascent ";
        appendNum(d, face.ascent() * 1000, 0);
        d += "/Descent ";
        // Descent is negated so it comes out below the baseline.
        appendNum(d, -face.descent() * 1000, 0);
        d += "/CapHeight ";
        // Cap height is estimated as 0.78 of the ascent, not read from the font.
        appendNum(d, face.ascent() * 1000 * 0.78, 0);
        d += "/StemV ";
        appendInt(d, face.bold() ? 120 : 80);
        d += "/FontFile2 ";
        appendInt(d, fileObj);
        d += " 0 R>>\n";
        write(d);
        endObj();
    }

    // The CID font with the advance widths (/W) of the glyphs used, in runs of consecutive ids.
    void writeCidFont(int cidObj, const FontState &fs, const std::string &name, int descObj) {
        // /W lists each run of consecutive used ids as a start id and an array of widths; with
        // glyphs 0, 3, 4, 5 and 9 used it reads "0[w] 3[w w w] 9[w]" in form. Unlisted glyphs take
        // the default width of 1000.
        const FontFace &face = *fs.face;
        const int upem = face.unitsPerEm();
        beginObj(cidObj);
        std::string d = "<</Type/Font/Subtype/CIDFontType2/BaseFont/" + name +
                        "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor ";
        appendInt(d, descObj);
        d += " 0 R/CIDToGIDMap/Identity/DW 1000/W[";
        for (unsigned g = 0; g < fs.glyphCount;) {
            if (!fs.used[g]) {
                ++g;
                continue;
            }
            appendInt(d, g);
            d += '[';
            bool first = true;
            while (g < fs.glyphCount && fs.used[g]) {
                if (!first) d += ' ';
                first = false;
                // Advances come from HarfBuzz in font units and are scaled to 1000 per em.
                appendNum(d, hb_font_get_glyph_h_advance(face.hbFont(), g) * 1000.0 / upem, 2);
                ++g;
            }
            d += ']';
        }
        d += "]>>\n";
        write(d);
        endObj();
    }

    // ToUnicode: glyph → code point, in blocks of at most 100, so the text can be copied.
    void writeToUnicode(int toUniObj, const FontState &fs) {
        // Glyph 0 and glyphs with no recorded code point are left out of the map.
        std::vector<std::pair<unsigned, char32_t>> map;
        for (unsigned g = 1; g < fs.glyphCount; ++g)
            if (fs.used[g] && fs.unicode[g]) map.emplace_back(g, fs.unicode[g]);
        std::string cmap =
            "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
            "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
            "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
        // Entries go in bfchar blocks of at most 100, the limit a CMap allows per block.
        for (size_t i = 0; i < map.size(); i += 100) {
            const size_t n = std::min<size_t>(100, map.size() - i);
            appendInt(cmap, (long long)n);
            cmap += " beginbfchar\n";
            for (size_t k = i; k < i + n; ++k) {
                cmap += '<' + hex4(map[k].first) + "><";
                char32_t cp = map[k].second;
                // Code points above the BMP become a UTF-16 surrogate pair: U+1F600 gives
                // <D83DDE00>.
                if (cp > 0xffff) {
                    cp -= 0x10000;
                    cmap += hex4(0xD800 + (cp >> 10)) + hex4(0xDC00 + (cp & 0x3ff));
                } else {
                    cmap += hex4(cp);
                }
                cmap += ">\n";
            }
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
        streamObj(toUniObj, std::string(), cmap.data(), cmap.size());
    }

    // One face used by the pages: font file, descriptor, CID font, ToUnicode map, Type0 font.
    void writeFont(FontState &fs) {
        // Runs at finish, when the glyph sets are complete; the four new objects are reserved
        // here, while the Type0 font uses the number reserved at first use.
        bool subset = false;
        const std::string fontData = embeddedFontData(fs, subset);
        const std::string name = baseFontName(fs, subset);

        const int fileObj = reserve(), descObj = reserve(), cidObj = reserve(), toUniObj = reserve();
        // Length1 is the uncompressed size of the font file, which FontFile2 streams carry besides
        // /Length.
        std::string dict = "/Length1 ";
        appendInt(dict, (long long)fontData.size());
        streamObj(fileObj, dict, fontData.data(), fontData.size(), 9);
        writeFontDescriptor(descObj, *fs.face, name, fileObj);
        writeCidFont(cidObj, fs, name, descObj);
        writeToUnicode(toUniObj, fs);

        beginObj(fs.obj);
        std::string d = "<</Type/Font/Subtype/Type0/BaseFont/" + name + "/Encoding/Identity-H/DescendantFonts[";
        appendInt(d, cidObj);
        d += " 0 R]/ToUnicode ";
        appendInt(d, toUniObj);
        d += " 0 R>>\n";
        write(d);
        endObj();
    }

    // Bookmarks from the generator's outline (levels give the nesting).
    int writeOutline(const std::vector<OutlineEntry> &outline) {
        // Links the flat outline into a tree: an entry's parent is the nearest earlier open entry
        // with a lower level. Levels 0, 1, 1, 0 make entries 1 and 2 children of entry 0 and entry
        // 3 its next sibling, so count[0] is 2 and the root has First 0, Last 3 and Count 4.
        const size_t n = outline.size();
        if (n == 0 || pageObjs.empty()) return 0;
        std::vector<int> obj(n), parent(n, -1), first(n, -1), last(n, -1), prev(n, -1), next(n, -1),
            count(n, 0);
        const int root = reserve();
        for (size_t i = 0; i < n; ++i) obj[i] = reserve();
        std::vector<int> stack;  // indexes of open ancestors
        int rootFirst = -1, rootLast = -1, rootCount = 0;
        for (size_t i = 0; i < n; ++i) {
            // Negative levels count as 0.
            const int lvl = std::max(0, outline[i].level);
            while (!stack.empty() && std::max(0, outline[size_t(stack.back())].level) >= lvl)
                stack.pop_back();
            const int p = stack.empty() ? -1 : stack.back();
            parent[i] = p;
            int &f = p < 0 ? rootFirst : first[size_t(p)];
            int &l = p < 0 ? rootLast : last[size_t(p)];
            if (f < 0) f = int(i);
            if (l >= 0) {
                next[size_t(l)] = int(i);
                prev[i] = l;
            }
            l = int(i);
            // Every ancestor's count grows by one, so count holds all descendants, not just direct
            // children.
            for (int a = p; a >= 0; a = parent[size_t(a)]) ++count[size_t(a)];
            ++rootCount;
            stack.push_back(int(i));
        }
        beginObj(root);
        std::string d = "<</Type/Outlines/First ";
        appendInt(d, obj[size_t(rootFirst)]);
        d += " 0 R/Last ";
        appendInt(d, obj[size_t(rootLast)]);
        d += " 0 R/Count ";
        appendInt(d, rootCount);
        d += ">>\n";
        write(d);
        endObj();
        auto ref = [&](std::string &s, const char *key, int idx) {
            if (idx < 0) return;
            s += key;
            appendInt(s, obj[size_t(idx)]);
            s += " 0 R";
        };
        for (size_t i = 0; i < n; ++i) {
            // Page numbers outside the written pages are clamped to the first or last page.
            const int page = std::clamp(outline[i].page, 0, int(pageObjs.size()) - 1);
            beginObj(obj[i]);
            d = "<</Title " + pdfText(outline[i].caption) + "/Parent ";
            appendInt(d, parent[i] < 0 ? root : obj[size_t(parent[i])]);
            d += " 0 R";
            ref(d, "/Prev ", prev[i]);
            ref(d, "/Next ", next[i]);
            ref(d, "/First ", first[i]);
            ref(d, "/Last ", last[i]);
            if (count[i]) {
                // A negative count makes the entry start closed in the viewer.
                d += "/Count -";  // closed
                appendInt(d, count[i]);
            }
            d += "/Dest[";
            appendInt(d, pageObjs[size_t(page)]);
            d += " 0 R/XYZ 0 ";
            // The destination y turns millimetres from the top into points from the bottom: on A4
            // (841.89 pt), 20 mm gives 841.89 − 56.69 = 785.2.
            appendNum(d, pageHeights[size_t(page)] - outline[i].y * kPtPerMM, 2);
            d += " 0]>>\n";
            write(d);
            endObj();
        }
        return root;
    }

    // Writes everything that depends on all pages: the page tree, the fonts (glyph sets are only
    // complete now), the outline, catalog, info, then the cross-reference table and trailer, and
    // commits the file only after it is closed without error.
    void finish(const std::vector<OutlineEntry> &outline) {
        // The page tree first: quick readers (file(1) among them) take the first /Count they
        // meet for the page count, and the outline's counts come later.
        beginObj(2);
        std::string d = "<</Type/Pages/Count ";
        appendInt(d, (long long)pageObjs.size());
        d += "/Kids[";
        for (size_t i = 0; i < pageObjs.size(); ++i) {
            if (i) d += ' ';
            appendInt(d, pageObjs[i]);
            d += " 0 R";
        }
        d += "]>>\n";
        write(d);
        endObj();

        // Fonts are written in order of first use.
        for (auto &fs : fonts) writeFont(*fs);
        const int outlines = opt.bookmarks ? writeOutline(outline) : 0;

        beginObj(1);
        d = "<</Type/Catalog/Pages 2 0 R";
        if (outlines) {
            d += "/Outlines ";
            appendInt(d, outlines);
            d += " 0 R";
        }
        // Language and title go through describe, since report handlers set them during layout.
        if (!opt.language.isEmpty()) d += "/Lang " + pdfText(opt.language);
        d += "/ViewerPreferences<</DisplayDocTitle true>>";
        d += ">>\n";
        write(d);
        endObj();

        const int info = reserve();
        beginObj(info);
        d = "<</Title " + pdfText(opt.title);
        if (!opt.author.isEmpty()) d += "/Author " + pdfText(opt.author);
        d += "/Creator " + pdfText(opt.creator.isEmpty() ? programName() : opt.creator);
        d += "/Producer " + pdfText(QStringLiteral("freight reporting"));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The creation date is the current UTC time with a Z suffix.
        d += "/CreationDate(D:" + now.toString(QStringLiteral("yyyyMMddHHmmss")).toStdString() + "Z)";
        d += ">>\n";
        write(d);
        endObj();

        // startxref must point at the byte where the xref keyword begins.
        const long long xref = offset;
        std::string x = "xref\n0 ";
        appendInt(x, (long long)offsets.size());
        x += "\n0000000000 65535 f \n";
        for (size_t i = 1; i < offsets.size(); ++i) {
            // Every reserved object must have been written, or the table would point nowhere.
            if (offsets[i] < 0) throw Error(QStringLiteral("PDF object %1 never written").arg(i));
            char line[32];
            // Each entry is exactly 20 bytes: a 10-digit offset, generation 00000, n and a
            // two-character line end.
            std::snprintf(line, sizeof line, "%010lld 00000 n \n", offsets[i]);
            x += line;
        }
        x += "trailer\n<</Size ";
        appendInt(x, (long long)offsets.size());
        x += "/Root 1 0 R/Info ";
        appendInt(x, info);
        x += " 0 R>>\nstartxref\n";
        appendInt(x, xref);
        x += "\n%%EOF\n";
        write(x);

        if (std::fflush(fp) != 0 || std::ferror(fp)) failed();
        // fp is cleared before checking the result so the destructor never closes it a second
        // time.
        const int rc = std::fclose(fp);
        fp = nullptr;
        if (rc != 0) failed();
        out->commit();
        finished = true;
    }

    // If finish did not run, the file is closed here but never committed.
    ~Impl() {
        if (zInit) deflateEnd(&zs);
        if (fp) std::fclose(fp);
    }
};

// Objects 1 and 2 are reserved first so their numbers are fixed for the catalog and page tree that
// every page refers to; the file gets 1 MiB of full buffering.
PdfWriter::PdfWriter(const QString &file, const Options &options) : d(std::make_unique<Impl>()) {
    d->file = files::shownName(file);
    d->opt = options;
    d->out = std::make_unique<files::AtomicFile>(file, files::AtomicFile::Writer::Streaming);
    d->fp = d->out->open();
    std::setvbuf(d->fp, nullptr, _IOFBF, 1 << 20);
    d->reserve();  // 1: catalog
    d->reserve();  // 2: page tree
    // The 15-byte header: the version line and a comment of four high bytes marking the file as
    // binary.
    d->write("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n", 15);
}

PdfWriter::~PdfWriter() = default;

void PdfWriter::addPage(const Page &page) {
    // Pages added after finish would land behind the cross-reference table, so they are refused.
    if (d->finished) throw Error(QStringLiteral("PDF already finished"));
    d->addPage(page);
}

void PdfWriter::describe(const Report &report) {
    // The report's handlers run while it is laid out: what they set is known only now.
    if (!report.title.isEmpty()) d->opt.title = report.title;
    if (!report.language.isEmpty()) d->opt.language = report.language;
}

void PdfWriter::finish(const std::vector<OutlineEntry> &outline) {
    // A second finish does nothing.
    if (d->finished) return;
    d->finish(outline);
}

int exportPdf(Report &r, const QString &file) { return exportPdf(r, file, PdfWriter::Options{}); }

// Streams each page into the PDF as the generator makes it; describe runs only after the last
// page, when the report's handlers have set title and language, and the outline is complete by
// then. Returns the number of pages.
int exportPdf(Report &report, const QString &file, const PdfWriter::Options &options) {
    PdfWriter w(file, options);
    Generator gen(report);
    int n = 0;
    while (PagePtr p = gen.nextPage()) {
        w.addPage(*p);
        ++n;
    }
    w.describe(report);
    w.finish(gen.outline());
    return n;
}

}  // namespace rpt
