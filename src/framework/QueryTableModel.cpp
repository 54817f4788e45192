/*
 * Copies a query's fields and rows into memory so that views read a fixed snapshot, not the live
 * cursor. setQuery stores the query through a QPointer and calls refresh; refresh clears
 * everything inside one model reset, reads the rows, then the names, titles and types of the
 * fields. rowCount, columnCount, data and headerData only read those copies. displayText turns
 * each value into grid text by field type for the display role, while the edit role gives the raw
 * value.
 */
#include "framework/QueryTableModel.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include "app/ModuleSettings.h"
#include "controls/BuiltInTexts.h"
#include "db/Query.h"

namespace framework {

QueryTableModel::QueryTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void QueryTableModel::setQuery(db::Query *query) {
    m_query = query;
    refresh();
}

void QueryTableModel::refresh() {
    beginResetModel();
    m_names.clear();
    m_titles.clear();
    m_types.clear();
    m_rows.clear();
    m_truncated = false;
    // A destroyed query reads as null here, so the model simply ends empty.
    db::Query *q = m_query.data();
    if (q && q->Active()) {
        const int n = q->FieldCount();
        auto readRow = [&] {
            std::vector<QVariant> row(static_cast<size_t>(n));
            for (int c = 0; c < n; ++c) row[size_t(c)] = q->value(c);
            m_rows.push_back(std::move(row));
        };
        try {
            // A limit of 0 or below becomes the largest size_t, which the row count never reaches,
            // so every row is read.
            const size_t limit = m_rowLimit > 0 ? size_t(m_rowLimit) : size_t(-1);
            // Row by row in both modes: a buffered query fetches only what is read.
            if (!q->UniDirectional()) q->First();
            while (!q->Eof() && m_rows.size() < limit) {
                readRow();
                q->Next();
            }
            // True only when reading stopped at the limit with rows left. For example, a limit of
            // 2 on a five-row query reads two rows and is not at Eof, so this is true. With no
            // limit the loop ends only at Eof, so this is false.
            m_truncated = !q->Eof();
            // Puts a buffered query back on its first row; there is nothing to return to when no
            // row was read.
            if (!q->UniDirectional() && !m_rows.empty()) q->First();
        } catch (...) {
            m_rows.clear();
            endResetModel();
            throw;
        }
        for (int c = 0; c < n; ++c) {  // types firm up while rows arrive
            db::Field &f = q->Fields(c);
            m_names << f.FieldName();
            m_titles << f.DisplayName();
            m_types.push_back(q->fieldType(c));
        }
    }
    endResetModel();
}

QString QueryTableModel::fieldName(int column) const {
    // An out-of-range column gives an empty name, not an assert.
    return column >= 0 && column < m_names.size() ? m_names.at(column) : QString();
}

int QueryTableModel::rowCount(const QModelIndex &parent) const {
    // Flat table: no index has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int QueryTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_names.size());
}

QString QueryTableModel::displayText(const QVariant &value, db::FieldType type) {
    // A null or invalid value is blank whatever its type.
    if (!value.isValid() || value.isNull()) return QString();
    switch (type) {
    case db::FieldType::Date:
        return value.toDate().toString(app::shortDateFormat());
    case db::FieldType::DateTime:
        return value.toDateTime().toString(app::shortDateFormat() + QStringLiteral(" hh:mm:ss"));
    case db::FieldType::Float: {
        QLocale l = app::numberLocale();
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        // Up to 15 significant digits with the locale's decimal separator and no grouping, so
        // 1234.5 shows as 1234.5 or 1234,5 and never as 1.234,5.
        return l.toString(value.toDouble(), 'g', 15);
    }
    case db::FieldType::Integer:
        return QString::number(value.toLongLong());
    case db::FieldType::Blob:
        return controls::builtInText("Grid.Blob");
    default:
        return value.toString();
    }
}

QVariant QueryTableModel::data(const QModelIndex &index, int role) const {
    // Bounds check: every stored row has as many entries as there are names after a successful
    // refresh.
    if (!index.isValid() || size_t(index.row()) >= m_rows.size() || index.column() >= m_names.size())
        return QVariant();
    const QVariant &v = m_rows[size_t(index.row())][size_t(index.column())];
    const db::FieldType type = m_types[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(v, type);
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole:
        // Numbers are right-aligned and everything else is left-aligned, both vertically centred.
        if (type == db::FieldType::Float || type == db::FieldType::Integer)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_titles.size())
        return m_titles.at(section);
    return QVariant();
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex &index) const {
    // No ItemIsEditable flag, so views cannot start editing.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

}  // namespace framework
