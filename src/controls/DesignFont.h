#pragma once
// The windows were laid out in "MS Sans Serif": here the desktop's sans-serif at the same size.

#include <QFont>

namespace controls {

QFont DesignFont(int pointSize = 8, bool bold = false);

}  // namespace controls
