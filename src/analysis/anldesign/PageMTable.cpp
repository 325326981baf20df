/*
 * Builds the inspector page for a TMemoTable in the module's inspector: Fill binds the component
 * and loads its name and title, the caption edit writes the title back through Write, and the
 * button closes the table.
 */
#include "analysis/anldesign/PageMTable.h"

#include "datasets/memotab/MemoTab.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

TPageMTable::TPageMTable(IInspectorHost& host, QWidget* parent)
    : TEditingPage(host, TInspectorKind::Module, QStringLiteral("TabSMTable"), parent)
{
    QFormLayout* rows = AddPageRows(this);
    m_name = AddRowEdit(rows, QStringLiteral("EditTableName"), QStringLiteral("Name"));
    m_caption = AddRowEdit(rows, QStringLiteral("EditTableCaption"), QStringLiteral("Title"));
    m_close = AddRowButton(rows, QStringLiteral("BtnTableClose"), QStringLiteral("Close Table"));
    ConnectNameEdit(m_name);
    connect(m_caption, &QLineEdit::textChanged, this, &TPageMTable::EditTableCaptionChange);
    connect(m_close, &QPushButton::clicked, this, &TPageMTable::BtnTableCloseClick);
}

TMemoTable* TPageMTable::table() const { return dynamic_cast<TMemoTable*>(Component()); }

void TPageMTable::Fill(TComponent* component)
{
    SetComponent(dynamic_cast<TMemoTable*>(component));
    // A component that is not a TMemoTable leaves table() null and both edits empty.
    m_name->setText(table() ? table()->Name() : QString());
    m_caption->setText(table() ? table()->Caption() : QString());
}

void TPageMTable::EditTableCaptionChange()
{
    Write([this] { table()->SetCaption(m_caption->text()); });
}

void TPageMTable::BtnTableCloseClick()
{
    // Closing does not mark the design modified, and with no table shown the click does nothing.
    if (table())
        table()->Close();
}
