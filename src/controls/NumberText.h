#pragma once
// The module's number texts, without a widget: what the numeric edit shows and reads, and what
// a printed header shows of a code, come from here.

#include <QChar>
#include <QString>

namespace controls {

// The separators of the module's number format (app::numberLocale()).
QChar decimalSeparator();
QString groupSeparator();

// Text -> number: digits and the first decimal separator count, everything else is skipped; a
// leading '-' negates. Too large a number reads as the largest double.
double ValorDoTexto(const QString &text);
// Fixed-point text rounded half away from zero, never with an exponent.
QString FixedText(double value, int decimals);    // 1234,50
QString GroupedText(double value, int decimals);  // 1.234,50

}  // namespace controls
