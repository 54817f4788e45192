#pragma once
// Read-only table model over a db::Query, the data source of the grids: one column per field,
// titled by the field's DisplayName. It shows what the query held at the last refresh().

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <vector>

#include "db/Query.h"

namespace framework {

class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryTableModel(QObject *parent = nullptr);

    void setQuery(db::Query *query);
    db::Query *query() const { return m_query.data(); }

    // Re-reads fields and rows. A buffered query is read whole and left on its first row; a
    // forward-only query gives the rows from its position to the end. A closed query: empty.
    // With a row limit, no more than that many rows are read (the rest are never fetched).
    void refresh();

    // Most rows a refresh reads (0: all of them), so a statement without end cannot fill the
    // memory; truncated() tells that the last refresh stopped there with rows left.
    void setRowLimit(int rows) { m_rowLimit = rows; }
    int rowLimit() const { return m_rowLimit; }
    bool truncated() const { return m_truncated; }

    QString fieldName(int column) const;  // field name behind a column, as of the last refresh

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // How a grid shows a value of the given type.
    static QString displayText(const QVariant &value, db::FieldType type);

private:
    QPointer<db::Query> m_query;
    QStringList m_names;
    QStringList m_titles;
    std::vector<db::FieldType> m_types;
    std::vector<std::vector<QVariant>> m_rows;
    int m_rowLimit = 0;
    bool m_truncated = false;
};

}  // namespace framework
