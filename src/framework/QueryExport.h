#pragma once
// Writers of a query's rows to files: CSV for scripts, Excel 2007 workbooks for people.
// Both read the query forward from its first row to its end (a forward-only query keeps
// memory flat), write to a private staging file beside the target and rename it to <file> only
// when complete (files::AtomicFile): on any failure the partial file is removed, an earlier <file> stays as it was, and
// the error goes to the caller (files::FileError with its errno when the file cannot be written,
// ExportError for the writer's other failures, db::Error for the database).

#include <QString>
#include <functional>

#include "base/Error.h"

namespace db {
class Query;
}

namespace framework {

// A failure of the writer itself; a file that cannot be written arrives as files::FileError,
// with its errno, which is one too.
using ExportError = base::Error;

// Told the number of rows written so far, every few thousand rows and once at the end.
using RowProgress = std::function<void(qint64 rows)>;

// CSV, UTF-8, RFC 4180: a header of the field names in lower case, then one line per row.
// Dates YYYY-MM-DD, date-times YYYY-MM-DD HH:MM:SS; numbers with '.' and no grouping, in the
// shortest text that reads back to the same value (integers without a fraction); null is an
// empty field; a field holding a comma, quote or line break is quoted. A text that begins with
// =, +, -, @, a tab or a carriage return is written with an apostrophe in front, so a spreadsheet
// opening the file shows it as text instead of running it as a formula (numbers, dates and null
// are never text). Returns the row count.
qint64 writeQueryCsv(db::Query &query, const QString &file, const RowProgress &progress = {});

// Workbook with the rows on the first sheet, named `sheetName`, followed by `emptySheets` empty
// sheets under the writer's default names. Row 0: each field's DisplayName as text. Then one
// row per query row: floating-point and integer fields as number cells (null → 0), dates and
// date-times as date cells shown dd/mm/yyyy (null → the date origin, 0), every other field as
// its text (null → no cell). Returns the row count (without the header).
// A cell holds at most kMaxCellTextChars characters: a longer text keeps its first ones, and
// `cutCells` (when given) receives how many cells were cut so (both workbook writers).
constexpr int kMaxCellTextChars = 32767;
qint64 writeQueryXlsx(db::Query &query, const QString &file,
                      const QString &sheetName = QStringLiteral("Relatório"), const RowProgress &progress = {},
                      int emptySheets = 1, qint64 *cutCells = nullptr);

// Workbook of one sheet (the writer's default name) with the first `columns` fields (0, fewer or
// more than there are: all), each cell typed by its text as the module reads text: a field whose text
// is a number under the module's number format becomes a number cell ("00123" → 123), else one
// whose text is a date in the short date format a date cell (a date-time with a time of day
// is not), else a text cell; null or empty
// text writes no cell. The header of DisplayNames goes to row 0 only when there is a first row:
// an empty query gives an empty sheet. Column widths start at the default 8.43 and grow to n + 3
// for a header of n characters and to n + 10 for a value of n characters, each only when the
// column is narrower than n (at most 255, the widest column a sheet has). Returns the row count.
qint64 writeQueryXlsxByText(db::Query &query, const QString &file, int columns = 0, qint64 *cutCells = nullptr);

}  // namespace framework
