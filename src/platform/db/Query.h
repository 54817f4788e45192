#pragma once
// Query on a named database: statement lines, named parameters (:name, :1), result fields.
// A name that occurs several times in the statement takes one value.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "db/StringList.h"
#include "db/Types.h"

namespace db {

class Database;
class ResultSet;
class Query;

class Param {
public:
    QString Name() const { return m_name; }
    ParamType DataType() const { return m_type; }
    const QVariant &Value() const { return m_value; }

    void setAsString(const QString &v) { set(ParamType::Text, v); }
    void setAsFloat(double v) { set(ParamType::Float, v); }
    void setAsInteger(qint64 v) { set(ParamType::Integer, v); }
    void setAsDate(const QDate &v) { set(ParamType::Date, v); }
    void setAsDateTime(const QDateTime &v) { set(ParamType::DateTime, v); }
    void setAsBlob(const QByteArray &v) { set(ParamType::Blob, v); }
    void Clear() { set(ParamType::Null, QVariant()); }

private:
    friend class Query;
    void set(ParamType t, const QVariant &v) { m_type = t; m_value = v; }
    QString m_name;
    ParamType m_type = ParamType::Unbound;
    QVariant m_value;
};

class Field {
public:
    QString FieldName() const { return m_name; }
    QString DisplayName() const { return m_displayName.isEmpty() ? m_name : m_displayName; }
    void setDisplayName(const QString &n) { m_displayName = n; }
    FieldType DataType() const;
    int Index() const { return m_index; }

    bool IsNull() const;
    QString AsString() const;      // text as the database gave it; numbers plain, dates ISO
    double AsFloat() const;        // null → 0
    qint64 AsInteger() const;      // null → 0
    QDateTime AsDateTime() const;  // null → invalid
    QDate AsDate() const;
    QByteArray AsBytes() const;
    QVariant AsVariant() const;    // null → QVariant(); typed by DataType()

private:
    friend class Query;
    const Query *m_query = nullptr;
    int m_index = 0;
    QString m_name;
    QString m_displayName;
};

class Query : public QObject {
    Q_OBJECT
public:
    explicit Query(QObject *owner = nullptr);
    ~Query() override;

    QString DatabaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name);

    // Statement lines, joined with line breaks. Any change closes the query.
    StringList &SQL() { return m_sql; }

    // Parameters of the current statement, in order of first occurrence (case-insensitive names).
    int ParamCount() const { return int(m_params.size()); }
    Param &Params(int i) { return m_params[size_t(i)]; }
    Param &ParamByName(const QString &name);  // throws db::Error when the statement has no such parameter
    Param *FindParam(const QString &name);

    // Forward-only: rows stream from the database and First() reruns the statement; memory
    // stays flat whatever the result's size. Otherwise rows seen are kept, First() is cheap,
    // and RecNo/RecordCount/MoveTo work (RecordCount fetches everything).
    bool UniDirectional() const { return m_uniDirectional; }
    void setUniDirectional(bool v) { m_uniDirectional = v; }

    // Read-only: the statement is a caller's text that must never change anything. Open runs
    // it as exactly one statement that only reads (the backend enforces it) and refuses
    // anything else with db::Error; ExecSQL is refused.
    void setReadOnly(bool v) { m_readOnly = v; }

    // Planner settings ("name = value", the program's own) for this statement alone: on
    // PostgreSQL set with SET LOCAL in a transaction of its own (in a host's transaction, a
    // savepoint) that ends with the statement, so nothing else on the connection sees them;
    // SQLite has none. For statements that only read. A new statement text clears them.
    const QStringList &PlannerSettings() const { return m_plannerSettings; }
    void setPlannerSettings(const QStringList &settings) { m_plannerSettings = settings; }

    void Open();      // runs the statement, positions on the first row
    void ExecSQL();   // runs a command without a result set
    void Close();
    bool Active() const { return m_active; }

    void First();
    void Next();
    bool Eof() const;
    bool IsEmpty() const;
    int RecNo() const { return m_recNo; }  // 0-based position
    int RecordCount();                     // buffered mode only
    void MoveTo(int recNo);                // buffered mode only

    int FieldCount() const { return int(m_fields.size()); }
    Field &Fields(int i) { return m_fields[size_t(i)]; }
    Field &FieldByName(const QString &name);  // any case; throws db::Error when absent
    Field *FindField(const QString &name);

    // Raw access for fast row consumers (export, report pipeline).
    FieldType fieldType(int i) const;
    bool isNull(int i) const;
    QVariant value(int i) const;  // QVariant() for null

    Database *database() const;   // the named database, or throws db::Error

private:
    friend class Field;
    friend class Database;
    void prepareParams();
    void execute(bool wantRows);
    void fetchCurrent();
    bool fetchRow(std::vector<QVariant> &row);
    void refreshTypes();
    const std::vector<QVariant> *currentRow() const;
    void closeInternal();

    QString m_databaseName;
    StringList m_sql;
    std::vector<Param> m_params;
    std::vector<Field> m_fields;
    bool m_uniDirectional = false;
    bool m_readOnly = false;
    QStringList m_plannerSettings;
    bool m_active = false;
    bool m_eof = true;
    bool m_hasRow = false;  // the last run gave at least one row
    bool m_fresh = false;   // forward-only: still on the first row of the last run
    int m_recNo = 0;
    std::unique_ptr<ResultSet> m_result;
    std::vector<std::vector<QVariant>> m_buffer;  // buffered mode
    std::vector<QVariant> m_row;                  // current row (unidirectional)
    std::vector<FieldType> m_types;
    Database *m_registeredWith = nullptr;
};

}  // namespace db
