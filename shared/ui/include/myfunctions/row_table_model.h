#pragma once
// A grid's rows as a model: one record a row, the columns named by their headers. A form
// derives from it and says in data() what each column of a record shows.

#include <QAbstractTableModel>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace MyFunctions {

template <typename Row>
class RowTableModel : public QAbstractTableModel {
public:
    // minimumRows: the grid shows at least that many rows, empty ones below the records.
    RowTableModel(QObject* parent, QStringList headers, int minimumRows = 0)
        : QAbstractTableModel(parent), headers_(std::move(headers)), minimumRows_(minimumRows) {}

    void setRows(std::vector<Row> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    std::vector<Row>& rows() { return rows_; }
    const std::vector<Row>& rows() const { return rows_; }
    // After records were changed in place.
    void rowsChanged() {
        if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    // The record shown in the row; null for an empty row.
    const Row* record(const QModelIndex& index) const {
        if (!index.isValid() || index.row() >= int(rows_.size())) return nullptr;
        return &rows_[size_t(index.row())];
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : std::max(minimumRows_, int(rows_.size()));
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(headers_.size());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= headers_.size())
            return {};
        return headers_[section];
    }

private:
    std::vector<Row> rows_;
    QStringList headers_;
    int minimumRows_ = 0;
};

}  // namespace MyFunctions
