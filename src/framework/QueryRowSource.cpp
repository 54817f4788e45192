#include "framework/QueryRowSource.h"

#include "db/Query.h"

namespace framework {

void QueryRowSource::first() {
    // A query just opened already stands on its first row; a forward-only one would rerun.
    if (m_query.Active() && m_query.RecNo() != 0) m_query.First();
}

bool QueryRowSource::eof() const { return !m_query.Active() || m_query.Eof(); }

void QueryRowSource::next() { m_query.Next(); }

int QueryRowSource::fieldIndex(const QString &name) const {
    db::Field *f = m_query.FindField(name);
    return f ? f->Index() : -1;
}

QVariant QueryRowSource::value(int index) const { return m_query.value(index); }

}  // namespace framework
