#pragma once
// Reads back a workbook just written: every part must inflate to its full size with the right
// checksum, and every XML part must end with its root element's closing tag. The workbook
// library ignores failed writes to its own temporary files (a file-size limit, a full disk), so
// a short part is only seen here.

#include <QString>

namespace framework {

// Empty when the workbook is whole; otherwise what is wrong with it.
QString workbookFault(const QString &path);

}  // namespace framework
