#pragma once
// The texts of the statement window that the command line shows too, each in the three
// languages (1 Portuguese, 2 Spanish, 3 English): one table, read by the window's translator
// and by `freight report`, so both say the same thing in the same language.

#include <QString>
#include <vector>

namespace report {

struct StatementText {
    const char *portuguese, *spanish, *english;  // UTF-8
    QString in(int language) const;               // Portuguese for any other number
};

// The messages the window shows itself (known by their Portuguese text).
const std::vector<StatementText> &statementMessages();
// The supplier name label's first caption ("< Todas >" / "< Todo >" / "< All >").
const StatementText &supplierAllCaption();

// `portuguese` in `language` when it is one of the messages above; else as it is.
QString statementMessage(const QString &portuguese, int language);

}  // namespace report
