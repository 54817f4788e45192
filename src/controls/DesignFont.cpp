/*
 * Builds the desktop's general font with a sans-serif hint at the given point size and weight.
 */
#include "controls/DesignFont.h"

#include <QFontDatabase>

namespace controls {

QFont DesignFont(int pointSize, bool bold) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(pointSize);
    f.setBold(bold);
    return f;
}

}  // namespace controls
