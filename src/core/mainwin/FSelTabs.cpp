/*
 * Offers a database's tables as a check list and reports the ones the user ticked. The caller
 * fills the list with SetTables before the dialog is shown and reads CheckedTables after it
 * closes. The All and None buttons tick or clear every row through checkAll. OK and Cancel come
 * from ObjectDialogParts, and there is no check on OK, so OK always closes the dialog.
 */
#include "core/mainwin/FSelTabs.h"

#include "components/pattern/PatPanel.h"
#include "core/mainwin/FRenObj.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormSelectTables::TFormSelectTables(QWidget* parent) : TFormNVXDialogVoid(parent)
{
    setObjectName(QStringLiteral("FormSelectTables"));
    setWindowTitle(QStringLiteral("Tables Creation"));
    m_panel = ObjectDialogParts::MakeClientPanel(*this);
    auto* column = new QVBoxLayout(m_panel);
    column->addWidget(new QLabel(QStringLiteral("Select tables to create automatically"), m_panel));
    m_list = new QListWidget(m_panel);
    m_list->setObjectName(QStringLiteral("CheckListTabs"));
    // Stretch factor 1 gives the list all of the extra height in the fixed 360-pixel dialog.
    column->addWidget(m_list, 1);
    auto* choose = new QHBoxLayout;
    m_all = new QPushButton(QStringLiteral("&All"), m_panel);
    m_all->setObjectName(QStringLiteral("BtnSelectAll"));
    m_none = new QPushButton(QStringLiteral("&None"), m_panel);
    m_none->setObjectName(QStringLiteral("BtnSelectNone"));
    choose->addWidget(m_all);
    choose->addWidget(m_none);
    choose->addStretch();
    column->addLayout(choose);
    ObjectDialogParts::AddOkCancel(*this, *column, m_panel, m_ok, m_cancel);
    connect(m_all, &QPushButton::clicked, this, &TFormSelectTables::BtnSelectAllClick);
    connect(m_none, &QPushButton::clicked, this, &TFormSelectTables::BtnSelectNoneClick);
    setFixedSize(kDesignedWidth, 360);
}

void TFormSelectTables::SetTables(const QStringList& tables)
{
    // Clearing first means that a second call replaces the offer rather than adding to it.
    // Duplicate names become separate rows.
    m_list->clear();
    for (const QString& table : tables) {
        auto* item = new QListWidgetItem(table, m_list);
        // Rows are not checkable by default, so the flag must be set before setCheckState shows a
        // box.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

QStringList TFormSelectTables::CheckedTables() const
{
    QStringList checked;
    // The rows are walked by index, so the result keeps the order of the list, not the order of
    // ticking.
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            checked << m_list->item(i)->text();
    return checked;
}

void TFormSelectTables::checkAll(bool on)
{
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}
