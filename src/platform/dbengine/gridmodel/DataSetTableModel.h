#pragma once
// DataSetTableModel: a table model over a dataset, the data source of
// grids. Rows are announced in batches as the view scrolls towards them
// (canFetchMore / fetchMore), and values are read without moving the
// dataset's cursor, so a grid over ten million rows reads only what it
// shows. The model follows the dataset through a data link: it resets
// when the dataset opens, closes or changes, and tells the view where the
// current record is.

#include "platform/dbengine/DataSource.h"

#include <QAbstractTableModel>
#include <vector>

class TField;

class DataSetTableModel : public QAbstractTableModel, public TDataLink {
    Q_OBJECT
public:
    explicit DataSetTableModel(TDataSource* source = nullptr, QObject* parent = nullptr);
    ~DataSetTableModel() override;

    // Rows announced per fetch.
    static constexpr int BatchSize = 256;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The field shown in a column (visible fields in order), or nullptr.
    TField* fieldAt(int column) const;
    // Moves the dataset to a row (the grid's current row changed).
    void setCurrentRow(int row);
    int currentRow() const;
    // The message of the last edit that the dataset refused.
    const QString& lastError() const { return m_lastError; }

signals:
    void currentRowChanged(int row);

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void RecordChanged(TField* field) override;
    void EditingChanged() override;

private:
    void rebuild();
    void ensureRowShown(qint64 row);

    std::vector<TField*> m_fields;
    int m_rows = 0;
    bool m_complete = true;
    QString m_lastError;
};
