#include "datasets/GridWindowModel.h"

#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/gridmodel/DataSetTableModel.h"

GridWindowModel::GridWindowModel(DataSetTableModel* source, QObject* parent)
    : QAbstractTableModel(parent), m_source(source)
{
    // The rows go; the columns stay until the grid sets others. A reset
    // would make the views lay out their headers again from scratch (and
    // forget the column widths), which a detail re-queried at every step
    // of its master cannot afford.
    connect(m_source, &QAbstractItemModel::modelReset, this, [this] {
        const bool topMoved = m_top != 0;
        m_top = 0;
        TDataSet* ds = dataSet();
        if (m_fields.empty() || !ds || !ds->Active())
            resizeWindow(0);
        else
            showNewRows(topMoved);
        emit dataSetReset();
    });
    connect(m_source, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& tl, const QModelIndex& br) {
        const qint64 first = std::max<qint64>(tl.row(), m_top) - m_top;
        const qint64 last = std::min<qint64>(br.row(), m_top + m_rows - 1) - m_top;
        if (first <= last && !m_fields.empty())
            emit dataChanged(index(int(first), 0), index(int(last), int(m_fields.size()) - 1));
    });
}

TDataSet* GridWindowModel::dataSet() const { return m_source->DataSet(); }

void GridWindowModel::setColumns(std::vector<TField*> fields)
{
    if (fields == m_fields)
        return;
    beginResetModel();
    m_fields = std::move(fields);
    endResetModel();
}

TField* GridWindowModel::fieldOf(int column) const
{
    return column >= 0 && column < int(m_fields.size()) ? m_fields[size_t(column)] : nullptr;
}

void GridWindowModel::setWindow(qint64 top, int rows)
{
    const bool moved = top != m_top;
    const int kept = std::min(m_rows, std::max(0, rows));
    m_top = top;
    resizeWindow(rows);
    if (moved && kept > 0) {
        if (!m_fields.empty())
            emit dataChanged(index(0, 0), index(kept - 1, int(m_fields.size()) - 1));
        emit rowNumbersChanged();
    }
}

void GridWindowModel::showNewRows(bool numbersChanged)
{
    // The window keeps its size until the grid sets it again: rows beyond
    // the dataset's show nothing meanwhile. The row headers are told only
    // when their numbers changed, and not as headerDataChanged: that makes
    // the views lay out at once, which a detail re-queried at each step of
    // its master pays for every step (the grid repaints the indicator itself).
    if (m_rows > 0) {
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_fields.size()) - 1));
        if (numbersChanged)
            emit rowNumbersChanged();
    }
}

void GridWindowModel::resizeWindow(int rows)
{
    rows = std::max(0, rows);
    if (rows < m_rows) {
        beginRemoveRows(QModelIndex(), rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    } else if (rows > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
}

qint64 GridWindowModel::knownRows() const
{
    // The record being inserted into an empty dataset shows as one row.
    return m_source->rowCount();
}

bool GridWindowModel::complete() const { return !m_source->canFetchMore(QModelIndex()); }

void GridWindowModel::fetchMoreRows() { m_source->fetchMore(QModelIndex()); }

QString GridWindowModel::fieldText(qint64 row, const TField* field, bool display) const
{
    TDataSet* ds = dataSet();
    if (!ds || !field || !ds->Active())
        return QString();
    try {
        return field->FormatValue(ds->VisibleRowValue(row, field), display);
    } catch (const Exception&) {
        return QString();
    }
}

int GridWindowModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int GridWindowModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant GridWindowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const TField* field = fieldOf(index.column());
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return fieldText(m_top + index.row(), field, role == Qt::DisplayRole);
    return QVariant();
}

QVariant GridWindowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return QVariant(m_top + section + 1);
    const TField* f = fieldOf(section);
    return f ? QVariant(f->DisplayLabel()) : QVariant();
}

Qt::ItemFlags GridWindowModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const TField* field = fieldOf(index.column());
    if (field && !m_readOnly && field->CanModify() && !field->IsBlob())
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridWindowModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TDataSet* ds = dataSet();
    TField* field = fieldOf(index.column());
    if (role != Qt::EditRole || !ds || !field || m_readOnly)
        return false;
    try {
        const qint64 row = m_top + index.row();
        if (ds->CurrentVisibleRow() != row)
            ds->GotoVisibleRow(row);
        if (!m_source->Edit())
            return false;
        field->SetAsString(value.toString());
        m_lastError.clear();
        return true;
    } catch (const Exception& e) {
        m_lastError = e.message();
        return false;
    }
}
