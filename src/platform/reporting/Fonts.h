#pragma once
// Fonts of the engine. A layout family name ("Arial", "Times New Roman", ...) maps to one of
// the metric-compatible Liberation faces; the same TrueType file is used to measure text, to
// draw it on screen and printer (through Qt) and to embed it in PDF files, so all devices agree.

#include <QFont>
#include <QString>

struct hb_face_t;
struct hb_font_t;

namespace rpt {

class FontFace {
public:
    // Shared face for a family and style; throws rpt::Error when no font file is found.
    static const FontFace *get(const QString &family, bool bold, bool italic);
    // Frees the HarfBuzz objects and lets Qt forget the font file: a host that loads and
    // unloads the plug-in gets back what each load took.
    ~FontFace();
    FontFace(const FontFace &) = delete;
    FontFace &operator=(const FontFace &) = delete;

    bool bold() const { return m_bold; }
    bool italic() const { return m_italic; }
    QString filePath() const { return m_file; }
    QString postScriptName() const { return m_psName; }

    // Metrics in font units and per-em ratios.
    int unitsPerEm() const { return m_upem; }
    double ascent() const { return m_ascent; }      // em fraction, positive
    double descent() const { return m_descent; }    // em fraction, positive
    double lineSpacing() const { return m_ascent + m_descent + m_lineGap; }

    // Advance width of `text` in em (multiply by the size in mm).
    double advanceEm(const QString &text) const;
    // Glyph id and advance (font units) of one code point; glyph 0 when the font lacks it.
    unsigned glyph(char32_t cp, int *advanceUnits = nullptr) const;

    hb_face_t *hbFace() const { return m_face; }
    hb_font_t *hbFont() const { return m_font; }

    // A QFont for this very face, for QPainter devices (the file is registered with Qt once).
    QFont qfont() const;

private:
    FontFace() = default;
    QString m_file, m_psName, m_qtFamily;
    bool m_bold = false, m_italic = false;
    int m_upem = 2048;
    double m_ascent = 0.9, m_descent = 0.2, m_lineGap = 0;
    hb_face_t *m_face = nullptr;
    hb_font_t *m_font = nullptr;
    mutable int m_qtFontId = -2;
    struct Cache;
    Cache *m_cache = nullptr;
    friend struct FontLoader;
};

}  // namespace rpt
