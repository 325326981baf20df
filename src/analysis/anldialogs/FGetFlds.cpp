/*
 * Builds a check list with "&All" and "&Clear" buttons above the OK and Cancel row. SetFields
 * replaces every item with a checkable one, checked when its name is in `checked`, matched exactly
 * with case. CheckedFields walks the items in list order and returns the text of each checked one,
 * duplicates included.
 */
#include "analysis/anldialogs/FGetFlds.h"

#include "components/pattern/PatPanel.h"
#include "analysis/anldialogs/AnlDlgButtons.h"
#include "datasets/DlgParts.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormGetFields::TFormGetFields(QWidget* parent) : TFormNVXDialogVoid(parent)
{
    setObjectName(QStringLiteral("FormGetFields"));
    setWindowTitle(QStringLiteral("Fields Selection"));
    m_panel = AddPatternPanel(new QVBoxLayout(this), QStringLiteral("PanelClient"));
    auto* column = new QVBoxLayout(m_panel);
    m_clbFields = new QListWidget(m_panel);
    m_clbFields->setObjectName(QStringLiteral("CLBFields"));
    column->addWidget(m_clbFields, 1);
    auto* row = new QHBoxLayout;
    m_btnAll = new QPushButton(QStringLiteral("&All"), m_panel);
    m_btnAll->setObjectName(QStringLiteral("BtnAll"));
    // With auto-default off, Enter typed in the dialog does not press All or Clear while they have
    // focus.
    m_btnAll->setAutoDefault(false);
    m_btnClear = new QPushButton(QStringLiteral("&Clear"), m_panel);
    m_btnClear->setObjectName(QStringLiteral("BtnClear"));
    m_btnClear->setAutoDefault(false);
    row->addWidget(m_btnAll);
    row->addWidget(m_btnClear);
    row->addStretch();
    column->addLayout(row);
    const TOkCancelButtons buttons = AddParmDialogButtons(this, column, m_panel, [this] { accept(); });
    m_btnOk = buttons.ok;
    m_btnCancel = buttons.cancel;
    connect(m_btnAll, &QPushButton::clicked, this, &TFormGetFields::BtnAllClick);
    connect(m_btnClear, &QPushButton::clicked, this, &TFormGetFields::BtnClearClick);
    resize(260, 320);
}

void TFormGetFields::SetFields(const QStringList& names, const QStringList& checked)
{
    // Earlier items are discarded, so each call starts from an empty list.
    m_clbFields->clear();
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, m_clbFields);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // With names A, B, C and checked B, only B is ticked, and CheckedFields returns just B
        // until the user changes the ticks.
        item->setCheckState(checked.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList TFormGetFields::CheckedFields() const
{
    QStringList names;
    for (int i = 0; i < m_clbFields->count(); ++i)
        if (m_clbFields->item(i)->checkState() == Qt::Checked)
            names << m_clbFields->item(i)->text();
    return names;
}

void TFormGetFields::checkAll(bool on)
{
    for (int i = 0; i < m_clbFields->count(); ++i)
        m_clbFields->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}
