/*
 * The inspector page for a TDBMasterStatCalc: its name, its detail source with a tag, its master
 * dataset, its result memo table, the group key, whether records with the same key are aggregated,
 * and its list of function definitions. The shared definitions base keeps that list and its
 * buttons and asks this page for the calculator, the function lines, the source dataset, the
 * dialog for one definition and a row's texts. Fill loads a component, or nothing, into every
 * control; each change handler writes one setting into the calculator only while Writable() holds,
 * then marks the host modified.
 */
#include "analysis/inspect/PageMCalc.h"

#include "analysis/DBStatis.h"
#include "analysis/anldialogs/FFunMPrm.h"
#include "analysis/inspect/InspectorLists.h"
#include "analysis/inspect/PageParts.h"
#include "core/childwin/FChlVoid.h"
#include "datasets/DlgParts.h"
#include "datasets/memotab/MemoTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

// Three column headers here, matching the three texts RowTexts gives: result field, statistic
// caption, arguments.
TPageMCalc::TPageMCalc(IInspectorHost& host, QWidget* parent)
    : TCalcDefinitionsPage(host, QStringLiteral("TabSMasterCalc"),
                           {QStringLiteral("LVFunMParms"), QStringLiteral("Functions"), QStringLiteral("BtnFunMNew"),
                            QStringLiteral("New Function"), QStringLiteral("BtnFunMEdit"),
                            QStringLiteral("Edit Function"), QStringLiteral("BtnFunMDelete"),
                            QStringLiteral("Delete Function"),
                            {QStringLiteral("Result Field"), QStringLiteral("Function"), QStringLiteral("Arguments")}},
                           parent)
{
    auto* grid = new QGridLayout(this);
    m_editName = AddPageEdit(this, grid, 0, QStringLiteral("EditMastName"), QStringLiteral("Name"));
    m_cbDSIn = AddPageList(this, grid, 1, QStringLiteral("CBMastDSIn"), QStringLiteral("Data Tab."),
                           QStringLiteral("|Selezionare la Query Detail da usare come sorgente"));
    m_cbDSMs = AddPageList(this, grid, 2, QStringLiteral("CBMastDSMs"), QStringLiteral("T. Master"),
                           QStringLiteral("|Selezionare la Query da usare come Master"));
    m_cbDSOut = AddPageList(this, grid, 3, QStringLiteral("CBMastDSOut"), QStringLiteral("Out Tab."));
    m_editKeys = AddPageEdit(this, grid, 4, QStringLiteral("EditMastKeys"), QStringLiteral("Key"));
    // The check box has no caption cell: it sits alone in the control column of row 5.
    m_cbGroupBy = new QCheckBox(QStringLiteral("Aggregate On Key"), this);
    m_cbGroupBy->setObjectName(QStringLiteral("CBMastGroupBy"));
    SetDialogHint(m_cbGroupBy, QStringLiteral("|Raggruppa i record con la stessa chiave, come il GROUP BY di una Query"));
    grid->addWidget(m_cbGroupBy, 5, 1);
    grid->addWidget(DefinitionsBox(), 6, 0, 1, 2);
    grid->setRowStretch(6, 1);
    m_btnCalc = AddPageButton(this, QStringLiteral("BtnMastCalc"), QStringLiteral("Refresh"),
                              QStringLiteral("|Redo all calculations"));
    grid->addWidget(m_btnCalc, 7, 1, Qt::AlignRight);

    connect(m_editName, &QLineEdit::textChanged, this, [this] { EditMastNameChange(); });
    connect(m_cbDSIn, &QComboBox::currentIndexChanged, this, [this] { CBMastDSInChange(); });
    connect(m_cbDSMs, &QComboBox::currentIndexChanged, this, [this] { CBMastDSMsChange(); });
    connect(m_cbDSOut, &QComboBox::currentIndexChanged, this, [this] { CBMastDSOutChange(); });
    connect(m_editKeys, &QLineEdit::textChanged, this, [this] { EditMastKeysChange(); });
    // clicked, unlike toggled, is not emitted by setChecked, so Fill's setChecked does not reach
    // this handler.
    connect(m_cbGroupBy, &QCheckBox::clicked, this, [this] { CBMastGroupByClick(); });
    connect(m_btnCalc, &QPushButton::clicked, this, [this] { BtnMastCalcClick(); });
    // Starting with no component leaves every control empty and the page disabled.
    Fill(nullptr);
}

TDBMasterStatCalc* TPageMCalc::calc() const
{
    return dynamic_cast<TDBMasterStatCalc*>(Component());
}

TCustomFunctionCalc* TPageMCalc::Calculator() const
{
    return calc();
}

TStringList* TPageMCalc::FunctionLines() const
{
    return calc() ? calc()->Functions() : nullptr;
}

TDataSet* TPageMCalc::SourceDataSet() const
{
    return calc() ? calc()->DataSet() : nullptr;
}

void TPageMCalc::Fill(TComponent* component)
{
    SetComponent(dynamic_cast<TDBMasterStatCalc*>(component));
    TDBMasterStatCalc* c = calc();
    // With no calculator every list gets a null owner, so none of them is filled from the designed
    // window.
    const TComponent* owner = c ? Host().Designed() : nullptr;
    m_editName->setText(c ? c->Name() : QString());
    FillExternSourceList(m_cbDSIn, owner, c ? c->DataSet() : nullptr, c ? c->Tag() : 0);
    FillDataSetList(m_cbDSMs, owner, c ? c->MasterDataSet() : nullptr);
    FillComponentListOf<TMemoTable>(m_cbDSOut, owner, c ? c->ResultTable() : nullptr);
    m_editKeys->setText(c ? c->GroupKey() : QString());
    // Unchecked when there is no calculator.
    m_cbGroupBy->setChecked(c && c->Aggregate());
    // Unlike the function page, the button here depends on the stored tag alone: any tag but -1
    // enables it.
    m_btnCalc->setEnabled(c && c->Tag() != -1);
    LoadDefinitions();
    setEnabled(c != nullptr);
}

void TPageMCalc::EditMastNameChange()
{
    if (Writable())
        Host().RenameFromEdit(Component(), m_editName);
}

void TPageMCalc::CBMastDSInChange()
{
    if (!Writable())
        return;
    const TSourceChoice choice = ExternSourceChoice(m_cbDSIn);
    calc()->SetDataSet(choice.dataSet);
    calc()->SetTag(choice.tag);
    // The button follows the tag of the new choice at once.
    m_btnCalc->setEnabled(choice.tag != -1);
    Host().MarkModified();
}

void TPageMCalc::CBMastDSMsChange()
{
    if (!Writable())
        return;
    // A selection that is not a dataset sets a null master.
    calc()->SetMasterDataSet(dynamic_cast<TDataSet*>(SelectedComponent(m_cbDSMs)));
    Host().MarkModified();
}

void TPageMCalc::CBMastDSOutChange()
{
    if (!Writable())
        return;
    calc()->SetResultTable(dynamic_cast<TMemoTable*>(SelectedComponent(m_cbDSOut)));
    Host().MarkModified();
}

void TPageMCalc::EditMastKeysChange()
{
    if (!Writable())
        return;
    // The key is stored as typed on each text change, with no trimming or checking here.
    calc()->SetGroupKey(m_editKeys->text());
    Host().MarkModified();
}

void TPageMCalc::CBMastGroupByClick()
{
    if (!Writable())
        return;
    calc()->SetAggregate(m_cbGroupBy->isChecked());
    Host().MarkModified();
}

void TPageMCalc::BtnMastCalcClick()
{
    TDBMasterStatCalc* c = calc();
    // Nothing runs without a calculator or while its tag is -1.
    if (!c || c->Tag() == -1)
        return;
    // Prepare(false) before Calculate; RunCalculation turns an Exception into an error message
    // under the hourglass.
    RunCalculation([c] {
        c->Prepare(false);
        c->Calculate();
    });
}

// parm is overwritten only when the dialog is accepted; a cancel returns false with parm
// unchanged.
bool TPageMCalc::RunDialog(TDBCalcParm& parm, TDataSet* fieldSource)
{
    TFormFunMParm& dialog = Host().FunMParmDialog();
    dialog.SetDataSet(fieldSource);
    dialog.FillFrom(parm);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.ReadInto(parm);
    return true;
}

QStringList TPageMCalc::RowTexts(const TDBCalcParm& parm) const
{
    // value() gives the caption for parm.Stat, or an empty text when StatisticCaptions has none
    // for it.
    return {parm.Name, TCustomStatistiCalc::StatisticCaptions().value(parm.Stat), parm.Func};
}
