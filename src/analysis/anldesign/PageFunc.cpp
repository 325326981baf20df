/*
 * Lays out and wires the calculated-fields page on top of the shared calculator page template: a
 * name edit, input and output dataset lists, the definitions box the base supplies, and a
 * recalculate button. Each handler hands its widget to a base helper for renaming, taking the
 * source, taking the result table or recalculating. The two overrides tell the base which
 * parameter dialog edits a definition and what a definition's list row shows.
 */
#include "analysis/anldesign/PageFunc.h"

#include "analysis/anldialogs/FFuncPrm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

// The base receives the object names and captions of its definition list and of its new, edit and
// delete buttons, plus the two column headers that RowTexts fills.
TPageFunc::TPageFunc(IInspectorHost& host, QWidget* parent)
    : TCalcPageOf(host, QStringLiteral("TabSDBFunc"),
                  {QStringLiteral("LVFuncParms"), QStringLiteral("Fields"), QStringLiteral("BtnFuncNew"),
                   QStringLiteral("New Field"), QStringLiteral("BtnFuncEdit"), QStringLiteral("Edit Field"),
                   QStringLiteral("BtnFuncDelete"), QStringLiteral("Elimina Campo"),
                   {QStringLiteral("Result Field"), QStringLiteral("Function")}},
                  parent)
{
    auto* grid = new QGridLayout(this);
    m_editName = AddPageEdit(this, grid, 0, QStringLiteral("EditFuncName"), QStringLiteral("Name"));
    m_cbDSIn = AddPageList(this, grid, 1, QStringLiteral("CBFuncDSIn"), QStringLiteral("In Tab."),
                           QStringLiteral("|Selezionare la tabella o Query da usare come sorgente"));
    m_cbDSOut = AddPageList(this, grid, 2, QStringLiteral("CBFuncDSOut"), QStringLiteral("Out Tab."),
                   QStringLiteral("|Selezionare la Tabella Memo da utilizzare per salvare il risultato"));
    grid->addWidget(DefinitionsBox(), 3, 0, 1, 2);
    grid->setRowStretch(3, 1);
    m_btnRecalc = AddPageButton(this, QStringLiteral("BtnFuncRecalc"), QStringLiteral("Refresh"),
                                QStringLiteral("|Recalculate all fields"));
    grid->addWidget(m_btnRecalc, 4, 1, Qt::AlignRight);

    connect(m_editName, &QLineEdit::textChanged, this, [this] { EditFuncNameChange(); });
    connect(m_cbDSIn, &QComboBox::currentIndexChanged, this, [this] { CBFuncDSInChange(); });
    connect(m_cbDSOut, &QComboBox::currentIndexChanged, this, [this] { CBFuncDSOutChange(); });
    connect(m_btnRecalc, &QPushButton::clicked, this, [this] { BtnFuncRecalcClick(); });
    // Filling with no component starts the page empty, with the recalculate button off.
    Fill(nullptr);
}

void TPageFunc::Fill(TComponent* component)
{
    const TDBFieldsCalc* c = FillShared(component, m_editName, m_cbDSIn, m_cbDSOut);
    // Recalculation is offered only for input entries past the first two, so an index of 0 or 1
    // leaves the button off, as does having no calculator.
    m_btnRecalc->setEnabled(c && m_cbDSIn->currentIndex() > 1);
}

void TPageFunc::EditFuncNameChange()
{
    RenameFrom(m_editName);
}

void TPageFunc::CBFuncDSInChange()
{
    // Only a dataset of the module can be calculated here.
    if (TakeSource(m_cbDSIn))
        m_btnRecalc->setEnabled(m_cbDSIn->currentIndex() > 1);
}

void TPageFunc::CBFuncDSOutChange()
{
    TakeResultTable(m_cbDSOut);
}

void TPageFunc::BtnFuncRecalcClick()
{
    Recalculate();
}

bool TPageFunc::RunDialog(TDBCalcParm& parm, TDataSet* fieldSource)
{
    return RunParmDialog(Host().FuncParmDialog(), parm, fieldSource);
}

QStringList TPageFunc::RowTexts(const TDBCalcParm& parm) const
{
    // One row per definition: the result field name, then the function, in the order of the two
    // headers given to the base.
    return {parm.Name, parm.Func};
}
