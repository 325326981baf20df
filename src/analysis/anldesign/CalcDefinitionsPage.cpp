/*
 * Implements the definitions list shared by the two calculator pages. The constructor builds the
 * list with its caption and New, Edit and Delete buttons; activating a row edits it and the Delete
 * key deletes it. Every change goes through storeDefinitions. It rebuilds the Functions lines from
 * the parsed definitions with one entry replaced, appended or dropped, assigns and parses them
 * again, and marks the host modified. The caller then refills the list and selects the row again.
 * Subclasses supply the calculator, its lines, its source, its dialog and its row texts.
 */
#include "analysis/anldesign/CalcDefinitionsPage.h"

#include "analysis/CalcSupport.h"
#include "analysis/FunctionCalc.h"
#include "analysis/anldesign/CalcPageParts.h"
#include "datasets/DlgParts.h"
#include "platform/classlib/StringList.h"
#include "platform/classlib/UiService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The short part of the hint is the button's text.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& hint)
{
    // For example, the hint "New|Adds a definition" gives the text "New". A hint without '|' is
    // used whole as the text.
    return AddPageButton(parent, name, hint.section(u'|', 0, 0), hint);
}

} // namespace

TCalcDefinitionsPage::TCalcDefinitionsPage(IInspectorHost& host, const QString& pageName, const Names& names,
                                           QWidget* parent)
    : TInspectorPage(host, pageName, parent)
{
    m_box = new QWidget(this);
    auto* column = new QVBoxLayout(m_box);
    column->setContentsMargins(0, 0, 0, 0);
    m_list = new QTreeWidget(m_box);
    m_list->setObjectName(names.list);
    m_list->setRootIsDecorated(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHeaderLabels(names.columns);
    auto* caption = new QLabel(names.listCaption, m_box);
    caption->setBuddy(m_list);
    column->addWidget(caption);
    column->addWidget(m_list, 1);

    auto* buttons = new QHBoxLayout;
    m_btnNew = makeButton(m_box, names.newButton, names.newHint);
    m_btnEdit = makeButton(m_box, names.editButton, names.editHint);
    m_btnDelete = makeButton(m_box, names.deleteButton, names.deleteHint);
    buttons->addWidget(m_btnNew);
    buttons->addWidget(m_btnEdit);
    buttons->addWidget(m_btnDelete);
    buttons->addStretch();
    column->addLayout(buttons);

    connect(m_btnNew, &QPushButton::clicked, this, [this] { NewDefinitionClick(); });
    connect(m_btnEdit, &QPushButton::clicked, this, [this] { EditDefinitionClick(); });
    connect(m_btnDelete, &QPushButton::clicked, this, [this] { DeleteDefinitionClick(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(m_list, &QTreeWidget::itemActivated, this, [this] { EditDefinitionClick(); });
    OnDeleteKey(m_list, [this] { DeleteDefinitionClick(); });
}

void TCalcDefinitionsPage::LoadDefinitions()
{
    // With no calculator nothing is parsed, and the list is still cleared by FillDefinitionList.
    if (TCustomFunctionCalc* calc = Calculator())
        calcsupport::ParseDefinitions(calc->Parms(), *FunctionLines());
    FillDefinitionList();
}

void TCalcDefinitionsPage::FillDefinitionList()
{
    m_list->clear();
    if (TCustomFunctionCalc* calc = Calculator())
        for (int i = 0; i < calc->Parms().Count(); ++i)
            m_list->addTopLevelItem(new QTreeWidgetItem(RowTexts(*calc->Parms().Parms(i))));
    updateButtons();
}

int TCalcDefinitionsPage::selectedRow() const
{
    QTreeWidgetItem* row = SelectedRow(m_list);
    return row ? m_list->indexOfTopLevelItem(row) : -1;
}

void TCalcDefinitionsPage::updateButtons()
{
    // A page without a calculator disables all three buttons. Edit and Delete also need a selected
    // row.
    const bool shown = Calculator() != nullptr;
    m_btnNew->setEnabled(shown);
    m_btnEdit->setEnabled(shown && selectedRow() >= 0);
    m_btnDelete->setEnabled(shown && selectedRow() >= 0);
}

bool TCalcDefinitionsPage::storeDefinitions(int index, const TDBCalcParm* changed)
{
    // Callers have already checked that a calculator exists; this method does not check again.
    TCustomFunctionCalc* calc = Calculator();
    const TDBFuncList& parms = calc->Parms();
    QStringList lines;
    try {
        for (int i = 0; i < parms.Count(); ++i) {
            if (i != index)
                lines << TDBFuncList::ParmToText(parms.Parms(i));
            else if (changed)
                lines << TDBFuncList::ParmToText(changed);
        }
        if (index == parms.Count() && changed)
            lines << TDBFuncList::ParmToText(changed);
    } catch (const EDefinitionError& e) {
        UiService().showMessage(TMessageKind::Warning, e.message());
        return false;
    }
    FunctionLines()->Assign(lines);
    // Parsing again keeps the parsed list and the list view in step with the lines just written.
    calcsupport::ParseDefinitions(calc->Parms(), *FunctionLines());
    Host().MarkModified();
    return true;
}

void TCalcDefinitionsPage::NewDefinitionClick()
{
    if (!Calculator())
        return;
    TDBCalcParm parm;
    parm.DataType = 0; // the dialog starts on the first type
    if (!RunDialog(parm, SourceDataSet()))
        return;
    // The count is taken before storing, so it becomes the row index of the appended definition,
    // which is then selected.
    const int count = Calculator()->Parms().Count();
    if (storeDefinitions(count, &parm)) {
        FillDefinitionList();
        m_list->setCurrentItem(m_list->topLevelItem(count));
    }
}

void TCalcDefinitionsPage::EditDefinitionClick()
{
    const int row = selectedRow();
    if (!Calculator() || row < 0 || row >= Calculator()->Parms().Count())
        return;
    // The dialog works on a copy, so Cancel leaves the stored definition untouched.
    TDBCalcParm parm = *Calculator()->Parms().Parms(row);
    if (!RunDialog(parm, SourceDataSet()))
        return;
    if (storeDefinitions(row, &parm)) {
        FillDefinitionList();
        m_list->setCurrentItem(m_list->topLevelItem(row));
    }
}

void TCalcDefinitionsPage::DeleteDefinitionClick()
{
    const int row = selectedRow();
    if (!Calculator() || row < 0 || row >= Calculator()->Parms().Count())
        return;
    // After a delete the list is refilled with no row selected, so Edit and Delete are disabled
    // again.
    if (storeDefinitions(row, nullptr))
        FillDefinitionList();
}
