/*
 * Loads the TrueType faces used for all text measurement and caches per-face glyph lookups. A
 * requested family is reduced to one of three Liberation base names, and that name is searched for
 * as a file in a fixed list of directories. Each face is loaded once by FontLoader and kept for
 * the life of the process in FontFace::get's static map. HarfBuzz is set to font-unit scale, so
 * glyph() and advanceEm() work in font units and divide by units-per-em only at the end. qfont()
 * registers the same file with Qt on first use, so on-screen drawing matches the measurements.
 */
#include "reporting/Fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QStringList>
#include <hb-ot.h>
#include <hb.h>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "reporting/Report.h"

namespace rpt {

namespace {
// Glyphs and advances of the code points below this limit are looked up once at load; the
// rest go through a small map. Covers Latin, Greek, Cyrillic and common punctuation.
constexpr char32_t kTableSize = 0x2500;
}  // namespace

// Per-face lookup tables. gid and adv are indexed directly by code point below kTableSize and are
// filled once at load. Other code points are cached on first use in `other` (glyph id, advance),
// which the mutex guards because glyph() is const and fills it lazily.
struct FontFace::Cache {
    std::vector<uint16_t> gid;
    std::vector<int32_t> adv;
    mutable std::mutex mutex;
    mutable QHash<char32_t, std::pair<unsigned, int>> other;
};

struct FontLoader {
    // Chooses the base name from the lower-cased family. For example "Courier New" gives Mono,
    // "Times New Roman" or "DejaVu Serif" gives Serif, and "Arial", "Sans Serif" or an empty name
    // gives Sans.
    static QString baseName(const QString &family) {
        const QString f = family.trimmed().toLower();
        if (f.contains(QLatin1String("mono")) || f.contains(QLatin1String("courier")))
            return QStringLiteral("LiberationMono");
        if (f.contains(QLatin1String("times")) || (f.contains(QLatin1String("serif")) &&
                                                      !f.contains(QLatin1String("sans"))))
            return QStringLiteral("LiberationSerif");
        return QStringLiteral("LiberationSans");
    }

    // Builds e.g. "LiberationSans-BoldItalic.ttf" and returns the first directory that holds it. A
    // non-empty RPT_FONT_DIR is searched before the system paths. Returns an empty string when no
    // directory has the file.
    static QString findFile(const QString &family, bool bold, bool italic) {
        const QString style = bold && italic ? QStringLiteral("BoldItalic")
                              : bold        ? QStringLiteral("Bold")
                              : italic      ? QStringLiteral("Italic")
                                            : QStringLiteral("Regular");
        const QString file = baseName(family) + u'-' + style + QStringLiteral(".ttf");
        QStringList dirs;
        const QByteArray env = qgetenv("RPT_FONT_DIR");
        if (!env.isEmpty()) dirs << QString::fromLocal8Bit(env);
        dirs << QStringLiteral("/usr/share/fonts/truetype/liberation2")
             << QStringLiteral("/usr/share/fonts/truetype/liberation")
             << QStringLiteral("/usr/local/share/fonts") << QDir::homePath() + QStringLiteral("/.fonts");
        for (const QString &d : dirs) {
            const QString p = d + u'/' + file;
            if (QFileInfo::exists(p)) return p;
        }
        return QString();
    }

    static QString nameEntry(hb_face_t *face, hb_ot_name_id_t id) {
        char buf[256];
        unsigned len = sizeof buf;
        // Returns an empty string when the name table has no entry with this id.
        if (hb_ot_name_get_utf8(face, id, HB_LANGUAGE_INVALID, &len, buf) == 0) return QString();
        return QString::fromUtf8(buf);
    }

    static FontFace *load(const QString &family, bool bold, bool italic) {
        const QString path = findFile(family, bold, italic);
        if (path.isEmpty())
            throw Error(QStringLiteral("No font file for \"%1\" (install fonts-liberation2)")
                            .arg(family));
        // The face keeps its own reference to the blob's data, so the local reference is released
        // right after hb_face_create.
        hb_blob_t *blob = hb_blob_create_from_file_or_fail(QFile::encodeName(path).constData());
        if (!blob) throw Error(QStringLiteral("Cannot read font file %1").arg(path));
        auto *f = new FontFace;
        f->m_bold = bold;
        f->m_italic = italic;
        f->m_file = path;
        f->m_face = hb_face_create(blob, 0);
        hb_blob_destroy(blob);
        f->m_font = hb_font_create(f->m_face);
        f->m_upem = int(hb_face_get_upem(f->m_face));
        // Scale equals units-per-em, so positions and advances come back in font units. For
        // example, with upem 2048 an advance of 1139 is 1139/2048 em.
        hb_font_set_scale(f->m_font, f->m_upem, f->m_upem);
        hb_position_t asc = 0, desc = 0, gap = 0;
        if (hb_ot_metrics_get_position(f->m_font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &asc))
            f->m_ascent = double(asc) / f->m_upem;
        if (hb_ot_metrics_get_position(f->m_font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &desc))
            f->m_descent = -double(desc) / f->m_upem;
        if (hb_ot_metrics_get_position(f->m_font, HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP, &gap))
            f->m_lineGap = double(gap) / f->m_upem;
        f->m_psName = nameEntry(f->m_face, HB_OT_NAME_ID_POSTSCRIPT_NAME);
        // A fallback is kept so the name is never empty.
        if (f->m_psName.isEmpty()) f->m_psName = QStringLiteral("Font");
        f->m_qtFamily = nameEntry(f->m_face, HB_OT_NAME_ID_FONT_FAMILY);

        f->m_cache = new FontFace::Cache;
        f->m_cache->gid.resize(kTableSize);
        f->m_cache->adv.resize(kTableSize);
        // Fills the whole direct table up front. Code points the font lacks map to glyph 0, and
        // their advance is that of glyph 0.
        for (char32_t cp = 0; cp < kTableSize; ++cp) {
            hb_codepoint_t g = 0;
            if (!hb_font_get_nominal_glyph(f->m_font, cp, &g)) g = 0;
            // TrueType glyph ids are 16-bit, so the narrowing keeps every valid id.
            f->m_cache->gid[cp] = uint16_t(g);
            f->m_cache->adv[cp] = hb_font_get_glyph_h_advance(f->m_font, g);
        }
        return f;
    }
};

// Faces live in get's static map, so this runs either at static destruction or when that map is
// torn down with the module.
FontFace::~FontFace() {
    if (m_font) hb_font_destroy(m_font);
    if (m_face) hb_face_destroy(m_face);
    delete m_cache;
    // Only while the application lives: at process exit Qt's font database may be gone.
    if (m_qtFontId >= 0 && QCoreApplication::instance()) QFontDatabase::removeApplicationFont(m_qtFontId);
}

const FontFace *FontFace::get(const QString &family, bool bold, bool italic) {
    static std::mutex mutex;
    // Entries are created on first request and kept for the life of the map; the mutex serialises
    // lookup and loading.
    static std::map<std::tuple<QString, bool, bool>, std::unique_ptr<FontFace>> faces;
    std::lock_guard lock(mutex);
    // Keyed by base name, so "Arial" and "Helvetica" with the same style return the very same
    // FontFace. A failed load throws before anything is inserted.
    const QString key = FontLoader::baseName(family);  // equivalent names share one face
    auto it = faces.find({key, bold, italic});
    if (it != faces.end()) return it->second.get();
    FontFace *f = FontLoader::load(family, bold, italic);
    faces.emplace(std::make_tuple(key, bold, italic), std::unique_ptr<FontFace>(f));
    return f;
}

unsigned FontFace::glyph(char32_t cp, int *advanceUnits) const {
    if (cp < kTableSize) {
        if (advanceUnits) *advanceUnits = m_cache->adv[cp];
        return m_cache->gid[cp];
    }
    // Code points at or above the table size share one hash, so every lookup takes the lock.
    std::lock_guard lock(m_cache->mutex);
    auto it = m_cache->other.find(cp);
    if (it == m_cache->other.end()) {
        hb_codepoint_t g = 0;
        if (!hb_font_get_nominal_glyph(m_font, cp, &g)) g = 0;
        it = m_cache->other.insert(cp, {g, hb_font_get_glyph_h_advance(m_font, g)});
    }
    if (advanceUnits) *advanceUnits = it->second;
    return it->first;
}

// Sums per-character advances without shaping or kerning. UTF-16 units below kTableSize read the
// table directly. Surrogate pairs are joined into one code point and go through glyph(). The sum
// is divided by upem, e.g. 2278 units / 2048 gives about 1.11 em.
double FontFace::advanceEm(const QString &text) const {
    long long units = 0;
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t cp = p[i].unicode();
        if (cp < kTableSize) {
            units += m_cache->adv[cp];
            continue;
        }
        // A lone surrogate is looked up as its own value.
        if (QChar::isHighSurrogate(cp) && i + 1 < n && p[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(p[i].unicode(), p[i + 1].unicode());
            ++i;
        }
        int a = 0;
        glyph(cp, &a);
        units += a;
    }
    return double(units) / m_upem;
}

QFont FontFace::qfont() const {
    // -2 means registration has not been tried yet, so Qt sees the file once per face. A failure
    // stores -1, and the name-table family is used instead.
    if (m_qtFontId == -2) m_qtFontId = QFontDatabase::addApplicationFont(m_file);
    QString family = m_qtFamily;
    if (m_qtFontId >= 0) {
        const QStringList fams = QFontDatabase::applicationFontFamilies(m_qtFontId);
        if (!fams.isEmpty()) family = fams.first();
    }
    QFont f(family);
    f.setBold(m_bold);
    f.setItalic(m_italic);
    // Kerning, hinting and font merging are switched off so Qt draws with exactly the advances
    // that advanceEm summed. Merging would let Qt pull glyphs from other fonts.
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferMatch | QFont::NoFontMerging));
    return f;
}

}  // namespace rpt
