/*
 * Columns that have a pick list are edited in an editable combo box, filled from that column's
 * word source each time an editor opens. Other columns use the standard delegate. The value is
 * read and written through the combo's edit text, so a typed word that is not in the list is still
 * stored.
 */
#include "dbtools/tables/PickListDelegate.h"

#include <QComboBox>

QWidget* TPickListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    auto it = m_lists.find(index.column());
    if (it == m_lists.end())
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    // NoInsert keeps typed words out of the drop-down list, while currentText still passes them to
    // the model.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(m_rows);
    box->addItems(it->second());
    return box;
}

void TPickListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor); box && m_lists.count(index.column())) {
        box->setEditText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TPickListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor); box && m_lists.count(index.column())) {
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
