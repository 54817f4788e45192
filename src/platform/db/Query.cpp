/*
 * Gives typed access to result columns and runs a statement on a database looked up by name,
 * binding its named parameters and walking the result rows. A Field holds only a back-pointer and
 * a column index, and every accessor reads through Query::value, so a Field always reflects where
 * the query is positioned. Editing the statement text closes the query and rebuilds its
 * parameters. Open resolves the database, binds parameters, rebuilds the fields and reads the
 * first row. Buffered mode keeps the rows it has seen in m_buffer, while forward-only mode keeps
 * only m_row, and an open query stays registered with its database until closeInternal.
 */
#include "db/Query.h"

#include <QHash>
#include <cmath>

#include "db/Backend_p.h"
#include "db/Database.h"
#include "db/Values_p.h"

namespace db {

// ---- Field ----

FieldType Field::DataType() const { return m_query ? m_query->fieldType(m_index) : FieldType::Unknown; }

// A Field with no query counts as null; so does any column when the query is closed or has no
// current row, because value then returns an invalid QVariant.
bool Field::IsNull() const { return !m_query || m_query->isNull(m_index); }

QVariant Field::AsVariant() const { return m_query ? m_query->value(m_index) : QVariant(); }

// Dates and doubles go through the detail helpers instead of QVariant's own text conversion, byte
// arrays are decoded as UTF-8, and everything else falls back to toString.
QString Field::AsString() const {
    const QVariant v = AsVariant();
    switch (v.typeId()) {
    case QMetaType::UnknownType: return {};
    case QMetaType::QDate: return detail::isoDate(v.toDate());
    case QMetaType::QDateTime: return detail::isoDateTime(v.toDateTime());
    case QMetaType::Double: return detail::plainNumber(v.toDouble());
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    default: return v.toString();
    }
}

// Null gives 0 and numeric types convert directly; any other type is parsed from its trimmed text,
// so " 2.5 " gives 2.5 while "abc" throws db::Error naming the field.
double Field::AsFloat() const {
    const QVariant v = AsVariant();
    switch (v.typeId()) {
    case QMetaType::UnknownType: return 0;
    case QMetaType::Double: return v.toDouble();
    case QMetaType::LongLong: return double(v.toLongLong());
    default: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok) throw Error(QStringLiteral("\"%1\" of field %2 is not a valid number").arg(v.toString(), m_name));
        return d;
    }
    }
}

qint64 Field::AsInteger() const {
    const QVariant v = AsVariant();
    switch (v.typeId()) {
    case QMetaType::UnknownType: return 0;
    case QMetaType::LongLong: return v.toLongLong();
    // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    case QMetaType::Double: return std::llround(v.toDouble());
    default: {
        const QString s = v.toString().trimmed();
        bool ok = false;
        // Text is tried as an integer first so large values keep full 64-bit precision, then as a
        // rounded number: "7" gives 7 and "7.6" gives 8.
        const qint64 i = s.toLongLong(&ok);
        if (ok) return i;
        const double d = s.toDouble(&ok);
        if (!ok) throw Error(QStringLiteral("\"%1\" of field %2 is not a valid integer").arg(s, m_name));
        return std::llround(d);
    }
    }
}

QDateTime Field::AsDateTime() const {
    const QVariant v = AsVariant();
    switch (v.typeId()) {
    case QMetaType::UnknownType: return {};
    case QMetaType::QDateTime: return v.toDateTime();
    // A date-only value becomes midnight at the start of that day.
    case QMetaType::QDate: return v.toDate().startOfDay();
    default: {
        const QDateTime dt = detail::parseDateTime(v.toString());
        if (!dt.isValid()) throw Error(QStringLiteral("\"%1\" of field %2 is not a valid date").arg(v.toString(), m_name));
        return dt;
    }
    }
}

// Throws whenever AsDateTime throws, and null gives an invalid QDate.
QDate Field::AsDate() const { return AsDateTime().date(); }

// Binary values pass through unchanged and null gives an empty array; anything else is the UTF-8
// of AsString, so a date comes out as its ISO text.
QByteArray Field::AsBytes() const {
    const QVariant v = AsVariant();
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    if (!v.isValid()) return {};
    return AsString().toUtf8();
}

// ---- Query ----

Query::Query(QObject *owner) : QObject(owner) {
    // Any edit drops the open result and the planner settings tied to the old text, then rebuilds
    // the parameters so values bound to surviving names are kept.
    m_sql.OnChange = [this] {
        closeInternal();
        m_plannerSettings.clear();
        prepareParams();
    };
}

// Closing here also unregisters the query from its database.
Query::~Query() { closeInternal(); }

void Query::setDatabaseName(const QString &name) {
    // Setting the same name again is a no-op and leaves an open result alone.
    if (name == m_databaseName) return;
    closeInternal();
    m_databaseName = name;
}

void Query::prepareParams() {
    // One parameter per distinct name; a value already bound to a name that stays is kept.
    std::vector<Param> old = std::move(m_params);
    m_params.clear();
    for (const QString &name : parameterNames(m_sql.Text())) {
        Param p;
        // Matching is case-insensitive, so renaming :Id to :id keeps the bound value while the
        // name takes the new spelling.
        for (const Param &o : old)
            if (o.m_name.compare(name, Qt::CaseInsensitive) == 0) { p = o; break; }
        p.m_name = name;
        m_params.push_back(std::move(p));
    }
}

Param *Query::FindParam(const QString &name) {
    for (Param &p : m_params)
        if (p.m_name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

Param &Query::ParamByName(const QString &name) {
    if (Param *p = FindParam(name)) return *p;
    throw Error(QStringLiteral("Parameter '%1' not found").arg(name));
}

Database *Query::database() const {
    if (Database *d = Database::find(m_databaseName)) return d;
    throw Error(QStringLiteral("Database '%1' not found").arg(m_databaseName));
}

void Query::execute(bool wantRows) {
    closeInternal();
    // Read-only checks run before any database lookup, so a refused statement never reaches the
    // backend.
    if (m_readOnly) {
        if (!wantRows) throw readOnlyError(QStringLiteral("a command cannot run here"));
        const QString why = readOnlyRefusal(m_sql.Text());
        if (!why.isEmpty()) throw readOnlyError(why);
    }
    Database *db = database();
    Backend *backend = db->backend();
    std::vector<QString> names;
    // The text is rewritten for the backend's driver, and names receives the parameter behind each
    // placeholder, in order.
    const QString sql = bindNamedParameters(m_sql.Text(), backend->driver(), &names);
    std::vector<BoundParam> bound;
    bound.reserve(names.size());
    for (const QString &n : names) {
        const Param *p = FindParam(n);
        // Only a parameter never set is refused; Clear marks it Null, not Unbound, so it passes.
        if (!p || p->m_type == ParamType::Unbound) throw Error(QStringLiteral("No value for parameter '%1'").arg(p ? p->m_name : n));
        bound.push_back(BoundParam{p->m_type, p->m_value});
    }
    // A command returns without fields, registration or active state, so ExecSQL leaves the query
    // closed.
    if (!wantRows) {
        backend->exec(sql, bound);
        return;
    }
    // Read-only takes precedence over planner settings, which are used only when the list is not
    // empty.
    if (m_readOnly) m_result = backend->runReadOnly(sql, bound);
    else if (!m_plannerSettings.isEmpty()) m_result = backend->runWithSettings(sql, bound, m_plannerSettings);
    else m_result = backend->run(sql, bound);

    // Fields keep a display name given earlier when the same column comes back.
    QHash<QString, QString> shown;
    // Display names are keyed by lower-cased column name, so one set on "Total" still applies when
    // the column returns as "TOTAL".
    for (const Field &f : m_fields)
        if (!f.m_displayName.isEmpty()) shown.insert(f.m_name.toLower(), f.m_displayName);
    const int n = m_result->columnCount();
    m_fields.clear();
    m_fields.resize(size_t(n));
    m_types.assign(size_t(n), FieldType::Unknown);
    for (int i = 0; i < n; ++i) {
        Field &f = m_fields[size_t(i)];
        f.m_query = this;
        f.m_index = i;
        f.m_name = m_result->columnName(i);
        f.m_displayName = shown.value(f.m_name.toLower());
        m_types[size_t(i)] = m_result->columnType(i);
    }
    // Registration comes only after the result and fields exist; closeInternal reverses it.
    m_registeredWith = db;
    db->registerQuery(this);
    m_active = true;
    m_recNo = 0;
    // m_fresh lets First skip a rerun until Next has moved past the first row.
    m_fresh = true;
    fetchCurrent();
}

// Reads the first row after a (re)run.
void Query::fetchCurrent() {
    m_buffer.clear();
    m_row.clear();
    m_hasRow = false;
    std::vector<QVariant> row;
    if (fetchRow(row)) {
        if (m_uniDirectional) m_row = std::move(row);
        else m_buffer.push_back(std::move(row));
        m_hasRow = true;
        m_eof = false;
    } else {
        m_eof = true;
    }
}

// A backend error while fetching closes the query before rethrowing, so it never stays active on a
// failed result.
bool Query::fetchRow(std::vector<QVariant> &row) {
    if (!m_result) return false;
    try {
        if (!m_result->next(row)) {
            refreshTypes();
            return false;
        }
    } catch (...) {
        closeInternal();
        throw;
    }
    refreshTypes();
    return true;
}

// Only columns still Unknown are asked again after a fetch; a known type is never replaced.
void Query::refreshTypes() {
    for (size_t i = 0; i < m_types.size(); ++i)
        if (m_types[i] == FieldType::Unknown) m_types[i] = m_result->columnType(int(i));
}

// If execute fails after registering or reading, closing here removes that half-built state.
void Query::Open() {
    try {
        execute(true);
    } catch (...) {
        closeInternal();
        throw;
    }
}

void Query::ExecSQL() { execute(false); }

void Query::Close() { closeInternal(); }

void Query::closeInternal() {
    m_result.reset();
    if (m_registeredWith) {
        m_registeredWith->unregisterQuery(this);
        m_registeredWith = nullptr;
    }
    m_active = false;
    m_eof = true;
    m_hasRow = false;
    m_recNo = 0;
    m_buffer.clear();
    // shrink_to_fit releases the memory of a large buffered result instead of only emptying it.
    m_buffer.shrink_to_fit();
    m_row.clear();
}

void Query::First() {
    if (!m_active) throw Error(QStringLiteral("Query is not open"));
    if (m_uniDirectional) {
        if (m_fresh) return;  // still on the first row of this run
        // Reruns the statement with the current parameter values.
        Open();
        return;
    }
    m_recNo = 0;
    // Buffered mode just rewinds, and Eof is true only when the run gave no rows.
    m_eof = m_buffer.empty();
}

void Query::Next() {
    // Closed or at the end, Next does nothing, so RecNo stays on the last row.
    if (!m_active || m_eof) return;
    if (m_uniDirectional) {
        // The backend overwrites the row in place, and leaves it as it was at the end.
        if (fetchRow(m_row)) {
            ++m_recNo;
            m_fresh = false;
        } else {
            m_eof = true;
            m_fresh = false;
        }
        return;
    }
    std::vector<QVariant> row;
    // A row already buffered, for example after MoveTo back or RecordCount, is reused before
    // another one is fetched.
    if (size_t(m_recNo) + 1 < m_buffer.size()) {
        ++m_recNo;
    } else if (fetchRow(row)) {
        m_buffer.push_back(std::move(row));
        ++m_recNo;
    } else {
        m_eof = true;
    }
}

bool Query::Eof() const { return !m_active || m_eof; }

bool Query::IsEmpty() const { return !m_active || (m_uniDirectional ? (!m_hasRow) : m_buffer.empty()); }

// Fetches all remaining rows into the buffer without moving: at RecNo 2 with 10 rows in the
// result, it returns 10 and stays at 2.
int Query::RecordCount() {
    if (!m_active) return 0;
    if (m_uniDirectional) throw Error(QStringLiteral("The record count of a forward-only query is not known"));
    std::vector<QVariant> row;
    while (fetchRow(row)) m_buffer.push_back(std::move(row));
    return int(m_buffer.size());
}

void Query::MoveTo(int recNo) {
    if (!m_active) throw Error(QStringLiteral("Query is not open"));
    if (m_uniDirectional) throw Error(QStringLiteral("A forward-only query cannot move back"));
    std::vector<QVariant> row;
    while (recNo >= 0 && size_t(recNo) >= m_buffer.size() && fetchRow(row)) m_buffer.push_back(std::move(row));
    if (recNo < 0 || size_t(recNo) >= m_buffer.size())
        throw Error(QStringLiteral("Record %1 is out of range").arg(recNo));
    m_recNo = recNo;
    // Clearing Eof lets Next continue from the new position.
    m_eof = false;
}

Field *Query::FindField(const QString &name) {
    for (Field &f : m_fields)
        if (f.m_name.compare(name, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

Field &Query::FieldByName(const QString &name) {
    if (Field *f = FindField(name)) return *f;
    throw Error(QStringLiteral("Field '%1' not found").arg(name));
}

FieldType Query::fieldType(int i) const {
    if (i < 0 || size_t(i) >= m_types.size()) return FieldType::Unknown;
    return m_types[size_t(i)];
}

// Null when the query is closed or the run had no rows, and in buffered mode when RecNo is not
// inside the buffer.
const std::vector<QVariant> *Query::currentRow() const {
    if (!m_active || !m_hasRow) return nullptr;
    if (m_uniDirectional) return &m_row;
    if (size_t(m_recNo) < m_buffer.size()) return &m_buffer[size_t(m_recNo)];
    return nullptr;
}

bool Query::isNull(int i) const { return !value(i).isValid(); }

QVariant Query::value(int i) const {
    const auto *row = currentRow();
    // An out-of-range index reads as null rather than throwing.
    if (!row || i < 0 || size_t(i) >= row->size()) return {};
    return (*row)[size_t(i)];
}

}  // namespace db
