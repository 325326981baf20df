#pragma once
// GridWindowModel: the rows a data grid shows, as a window over the
// engine's lazy table model. The grid's views see only the rows that fit
// on screen (the window starts at Top()), each column being one grid
// column and its field; the lazy model behind it announces how far the
// dataset's rows are known and fetches more on demand. So the views hold
// nothing per dataset row and a grid over ten million rows costs what a
// grid over one page costs.

#include <QAbstractTableModel>
#include <functional>
#include <vector>

class DataSetTableModel;
class TDataSet;
class TField;

class GridWindowModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridWindowModel(DataSetTableModel* source, QObject* parent = nullptr);

    DataSetTableModel* source() const { return m_source; }
    TDataSet* dataSet() const;

    // The columns: one field (or none) each.
    void setColumns(std::vector<TField*> fields);
    TField* fieldOf(int column) const;
    // The window: the dataset row shown first and how many rows are shown.
    void setWindow(qint64 top, int rows);
    qint64 top() const { return m_top; }
    int windowRows() const { return m_rows; }
    // Rows of the dataset known so far, and whether that is all of them.
    qint64 knownRows() const;
    bool complete() const;
    // Learns about more rows (one batch of the lazy model).
    void fetchMoreRows();

    // The text of a field in a dataset row (display or edit form).
    QString fieldText(qint64 row, const TField* field, bool display) const;
    // The message of the last edit the dataset refused.
    const QString& lastError() const { return m_lastError; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // The dataset opened, closed or changed its rows (a reset of the lazy model).
    void dataSetReset();
    // The window's rows are other dataset rows: their numbers changed. Sent
    // in place of headerDataChanged, which makes every view lay out at once
    // (a master's grid pays that at each step); the grid's row headers show
    // only the current-row mark and repaint on this.
    void rowNumbersChanged();

private:
    // Rows added or taken away at the end of the window.
    void resizeWindow(int rows);
    // Tells the views that every row of the window shows other values
    // (and, when `numbersChanged`, other row numbers).
    void showNewRows(bool numbersChanged);

    DataSetTableModel* m_source;
    std::vector<TField*> m_fields;
    qint64 m_top = 0;
    int m_rows = 0;
    bool m_readOnly = false;
    QString m_lastError;
};
