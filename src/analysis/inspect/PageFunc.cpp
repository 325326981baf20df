/*
 * The inspector page for a TDBFieldsCalc: its name, its source dataset with the tag that comes
 * with the source choice, its result memo table, and its list of field definitions. The shared
 * definitions base draws that list and its New, Edit and Delete buttons, and asks this page for
 * the calculator, the function lines, the source dataset, a dialog that edits one definition, and
 * a row's texts. Fill loads a component, or nothing, into the controls; each change handler writes
 * into the calculator only while Writable() holds, then marks the host modified.
 */
#include "analysis/inspect/PageFunc.h"

#include "analysis/DBStatis.h"
#include "analysis/anldialogs/FFuncPrm.h"
#include "analysis/inspect/InspectorLists.h"
#include "analysis/inspect/PageParts.h"
#include "core/childwin/FChlVoid.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/UiService.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

// The base gets the list's name, the group caption, the three buttons' names and captions, and the
// column headers, which match the two texts RowTexts gives per row.
TPageFunc::TPageFunc(IInspectorHost& host, QWidget* parent)
    : TCalcDefinitionsPage(host, QStringLiteral("TabSDBFunc"),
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
    // Starting with no component leaves the controls empty and the page disabled until Fill is
    // given a calculator.
    Fill(nullptr);
}

// Null when the page holds no component or one of another class, which is why the accessors below
// check it before use.
TDBFieldsCalc* TPageFunc::calc() const
{
    return dynamic_cast<TDBFieldsCalc*>(Component());
}

TCustomFunctionCalc* TPageFunc::Calculator() const
{
    return calc();
}

TStringList* TPageFunc::FunctionLines() const
{
    return calc() ? calc()->Functions() : nullptr;
}

TDataSet* TPageFunc::SourceDataSet() const
{
    return calc() ? calc()->DataSet() : nullptr;
}

void TPageFunc::Fill(TComponent* component)
{
    SetComponent(dynamic_cast<TDBFieldsCalc*>(component));
    TDBFieldsCalc* c = calc();
    const TComponent* owner = Host().Designed();
    m_editName->setText(c ? c->Name() : QString());
    // Without a calculator each list is filled with a null owner, no selected dataset and tag 0.
    FillExternSourceList(m_cbDSIn, c ? owner : nullptr, c ? c->DataSet() : nullptr, c ? c->Tag() : 0);
    FillComponentListOf<TMemoTable>(m_cbDSOut, c ? owner : nullptr, c ? c->ResultTable() : nullptr);
    // Refresh needs a calculator and a source entry at index 2 or beyond; choosing either of the
    // list's first two entries leaves it disabled.
    m_btnRecalc->setEnabled(c && m_cbDSIn->currentIndex() > 1);
    LoadDefinitions();
    setEnabled(c != nullptr);
}

void TPageFunc::EditFuncNameChange()
{
    if (Writable())
        Host().RenameFromEdit(Component(), m_editName);
}

void TPageFunc::CBFuncDSInChange()
{
    if (!Writable())
        return;
    const TSourceChoice choice = ExternSourceChoice(m_cbDSIn);
    // The choice carries both the dataset and the tag; the stored tag is what BtnFuncRecalcClick
    // checks before running.
    calc()->SetDataSet(choice.dataSet);
    calc()->SetTag(choice.tag);
    // The button follows the same index rule that Fill applies.
    m_btnRecalc->setEnabled(m_cbDSIn->currentIndex() > 1);
    Host().MarkModified();
}

void TPageFunc::CBFuncDSOutChange()
{
    if (!Writable())
        return;
    calc()->SetResultTable(dynamic_cast<TMemoTable*>(SelectedComponent(m_cbDSOut)));
    Host().MarkModified();
}

void TPageFunc::BtnFuncRecalcClick()
{
    TDBFieldsCalc* c = calc();
    // Nothing runs without a calculator or while its tag is -1.
    if (!c || c->Tag() == -1)
        return;
    // Prepare(false) comes before Calculate; RunCalculation shows the hourglass and reports any
    // Exception's message.
    RunCalculation([c] {
        c->Prepare(false);
        c->Calculate();
    });
}

// The host's shared dialog gets the source for its field choices and the definition; parm is
// overwritten only when the dialog is accepted, otherwise it stays as it was and false comes back.
bool TPageFunc::RunDialog(TDBCalcParm& parm, TDataSet* fieldSource)
{
    TFormFuncParm& dialog = Host().FuncParmDialog();
    dialog.SetDataSet(fieldSource);
    dialog.FillFrom(parm);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.ReadInto(parm);
    return true;
}

QStringList TPageFunc::RowTexts(const TDBCalcParm& parm) const
{
    // Two texts in the order of the "Result Field" and "Function" headers.
    return {parm.Name, parm.Func};
}
