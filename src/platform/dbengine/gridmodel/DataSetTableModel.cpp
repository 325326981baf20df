/*
 * DataSetTableModel shows the linked dataset's visible fields as columns and a growing run of its
 * visible rows as rows. rebuild resets the model to at least one batch, and fetchMore adds up to
 * BatchSize rows while the dataset reports more; m_complete records whether the end was reached.
 * Cells are read by row number through VisibleRowValue. Edits move the dataset to the row and go
 * through the link's Edit, keeping any error message in m_lastError. Data-link events call rebuild
 * or ensureRowShown and emit currentRowChanged.
 */
#include "platform/dbengine/gridmodel/DataSetTableModel.h"

#include "platform/dbengine/DataSet.h"

DataSetTableModel::DataSetTableModel(TDataSource* source, QObject* parent) : QAbstractTableModel(parent)
{
    // Without a source the model is still reset, so it starts empty and complete.
    if (source)
        SetDataSource(source);
    else
        rebuild();
}

DataSetTableModel::~DataSetTableModel() = default;

void DataSetTableModel::rebuild()
{
    beginResetModel();
    m_fields.clear();
    m_rows = 0;
    m_complete = true;
    TDataSet* ds = DataSet();
    if (Active() && ds) {
        for (int i = 0; i < ds->FieldCount(); ++i)
            if (ds->Fields(i)->Visible())
                m_fields.push_back(ds->Fields(i));
        bool complete = false;
        // Covers at least one batch and the current record, e.g. with the current row at 1000,
        // 1001 rows are wanted.
        qint64 wanted = std::max<qint64>(BatchSize, ds->CurrentVisibleRow() + 1);
        m_rows = int(std::min<qint64>(ds->VisibleRowCount(wanted, &complete), wanted));
        // Complete only when the dataset has reached its end and every row it counted is
        // announced.
        m_complete = complete && m_rows >= ds->VisibleRowCount(wanted);
    }
    endResetModel();
}

int DataSetTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // The record being inserted shows as one more row while it is new.
    TDataSet* ds = DataSet();
    // An insert into an empty dataset shows as a single row, even though m_rows stays 0.
    if (ds && ds->State() == dsInsert && m_rows == 0)
        return 1;
    return m_rows;
}

int DataSetTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_fields.size()); }

TField* DataSetTableModel::fieldAt(int column) const
{
    return column >= 0 && column < int(m_fields.size()) ? m_fields[size_t(column)] : nullptr;
}

QVariant DataSetTableModel::data(const QModelIndex& index, int role) const
{
    TDataSet* ds = DataSet();
    TField* field = fieldAt(index.column());
    if (!index.isValid() || !ds || !field)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        Variant v = ds->VisibleRowValue(index.row(), field);
        // The same value is formatted for display or for editing, depending on the role.
        return field->FormatValue(v, role == Qt::DisplayRole);
    }
    case Qt::TextAlignmentRole:
        if (IsNumericType(field->DataType()))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant DataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    TField* f = fieldAt(section);
    return f ? QVariant(f->DisplayLabel()) : QVariant();
}

Qt::ItemFlags DataSetTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    TField* field = fieldAt(index.column());
    // A cell is editable only if the model is writable, the field can be modified and the field is
    // not a blob.
    if (field && !ReadOnly() && field->CanModify() && !field->IsBlob())
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TDataSet* ds = DataSet();
    TField* field = fieldAt(index.column());
    if (role != Qt::EditRole || !ds || !field)
        return false;
    try {
        // Edit acts on the current record, so the dataset is moved to the edited row first. The
        // text goes in through SetAsString, and a refusal returns false with its message kept.
        if (ds->CurrentVisibleRow() != index.row())
            ds->GotoVisibleRow(index.row());
        if (!Edit())
            return false;
        field->SetAsString(value.toString());
        m_lastError.clear();
        return true;
    } catch (const Exception& e) {
        m_lastError = e.message();
        return false;
    }
}

bool DataSetTableModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !m_complete; }

void DataSetTableModel::fetchMore(const QModelIndex& parent)
{
    TDataSet* ds = DataSet();
    if (parent.isValid() || !ds || m_complete)
        return;
    bool complete = false;
    // Asks for one more batch, e.g. with 256 rows announced and 300 available, the model grows to
    // 300 and becomes complete.
    qint64 available = ds->VisibleRowCount(qint64(m_rows) + BatchSize, &complete);
    int newRows = int(std::min<qint64>(available, qint64(m_rows) + BatchSize));
    m_complete = complete && newRows >= available;
    if (newRows > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, newRows - 1);
        m_rows = newRows;
        endInsertRows();
    }
}

void DataSetTableModel::ensureRowShown(qint64 row)
{
    while (row >= m_rows && !m_complete) {
        int before = m_rows;
        fetchMore(QModelIndex());
        // Stops when a fetch adds no rows, so a dataset that reports more without delivering
        // cannot loop forever.
        if (m_rows == before)
            break;
    }
}

void DataSetTableModel::setCurrentRow(int row)
{
    TDataSet* ds = DataSet();
    // Does nothing when the row is already current, so no move is made.
    if (!ds || !ds->Active() || row == ds->CurrentVisibleRow())
        return;
    try {
        ds->GotoVisibleRow(row);
    } catch (const Exception& e) {
        m_lastError = e.message();
    }
}

int DataSetTableModel::currentRow() const
{
    TDataSet* ds = DataSet();
    return ds && ds->Active() ? int(ds->CurrentVisibleRow()) : -1;
}

void DataSetTableModel::ActiveChanged() { rebuild(); }

void DataSetTableModel::DataSetChanged()
{
    // Rows may have come or gone: the view is told once, as a reset.
    rebuild();
    emit currentRowChanged(currentRow());
}

void DataSetTableModel::DataSetScrolled(int)
{
    ensureRowShown(currentRow());
    emit currentRowChanged(currentRow());
}

void DataSetTableModel::RecordChanged(TField*)
{
    int row = currentRow();
    // Repaints the whole current row, but only when that row is already announced to the view.
    if (row >= 0 && row < m_rows && !m_fields.empty())
        emit dataChanged(index(row, 0), index(row, int(m_fields.size()) - 1));
}

void DataSetTableModel::EditingChanged() { RecordChanged(nullptr); }
