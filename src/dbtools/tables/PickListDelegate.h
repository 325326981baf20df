#pragma once
// An item delegate that gives chosen columns of a table an editable drop-
// down list of suggestions (a pick list): the user picks a word or types
// another.

#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>
#include <map>

class TPickListDelegate : public QStyledItemDelegate {
public:
    explicit TPickListDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    // The words column `column` offers, asked each time an editor opens.
    void SetPickList(int column, std::function<QStringList()> words) { m_lists[column] = std::move(words); }
    // Rows the drop-down shows at once.
    void SetDropDownRows(int rows) { m_rows = rows; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    std::map<int, std::function<QStringList()>> m_lists;
    int m_rows = 12;
};
