#pragma once
// The rows of an open db::Query as a report's row source; the report does not open or close
// the query.

#include "reporting/Report.h"

namespace db {
class Query;
}

namespace framework {

class QueryRowSource : public rpt::RowSource {
public:
    explicit QueryRowSource(db::Query &query) : m_query(query) {}
    void first() override;
    bool eof() const override;
    void next() override;
    int fieldIndex(const QString &name) const override;
    QVariant value(int index) const override;

private:
    db::Query &m_query;
};

}  // namespace framework
