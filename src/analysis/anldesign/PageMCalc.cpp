/*
 * Builds the inspector page for a TDBMasterStatCalc on top of TCalcPageOf, which receives the
 * names and texts of the definitions list, its three buttons and its three column headers. The
 * constructor places name, detail, master, output, key and grouping controls above the definitions
 * box and a refresh button. Fill loads them from the shown calculator, and each handler writes one
 * setting back. RunDialog and RowTexts give the base its definition dialog and the texts of each
 * list row.
 */
#include "analysis/anldesign/PageMCalc.h"

#include "analysis/anldialogs/FFunMPrm.h"
#include "datasets/DlgParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

TPageMCalc::TPageMCalc(IInspectorHost& host, QWidget* parent)
    : TCalcPageOf(host, QStringLiteral("TabSMasterCalc"),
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
    m_cbGroupBy = new QCheckBox(QStringLiteral("Aggregate On Key"), this);
    m_cbGroupBy->setObjectName(QStringLiteral("CBMastGroupBy"));
    SetDialogHint(m_cbGroupBy, QStringLiteral("|Raggruppa i record con la stessa chiave, come il GROUP BY di una Query"));
    grid->addWidget(m_cbGroupBy, 5, 1);
    // The definitions box spans both columns of row 6, and only that row stretches, so extra
    // height goes to the list.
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
    connect(m_cbGroupBy, &QCheckBox::clicked, this, [this] { CBMastGroupByClick(); });
    connect(m_btnCalc, &QPushButton::clicked, this, [this] { BtnMastCalcClick(); });
    // Starts with no calculator, so the controls open empty.
    Fill(nullptr);
}

void TPageMCalc::Fill(TComponent* component)
{
    const TDBMasterStatCalc* c = FillShared(component, m_editName, m_cbDSIn, m_cbDSOut);
    // Name, detail and output lists are filled by FillShared, which also yields the calculator;
    // the master list gets the design as owner only when a calculator is shown.
    FillDataSetList(m_cbDSMs, c ? Host().Designed() : nullptr, c ? c->MasterDataSet() : nullptr);
    m_editKeys->setText(c ? c->GroupKey() : QString());
    m_cbGroupBy->setChecked(c && c->Aggregate());
    // Refresh is enabled only for a shown calculator whose Tag is not -1; CBMastDSInChange applies
    // the same test after a source change.
    m_btnCalc->setEnabled(c && c->Tag() != -1);
}

void TPageMCalc::EditMastNameChange()
{
    RenameFrom(m_editName);
}

void TPageMCalc::CBMastDSInChange()
{
    if (TakeSource(m_cbDSIn))
        m_btnCalc->setEnabled(calc()->Tag() != -1);
}

void TPageMCalc::CBMastDSMsChange()
{
    // Master, key and grouping edits follow one pattern: nothing is written unless Writable, and
    // each write marks the design modified.
    if (!Writable())
        return;
    calc()->SetMasterDataSet(dynamic_cast<TDataSet*>(SelectedComponent(m_cbDSMs)));
    Host().MarkModified();
}

void TPageMCalc::CBMastDSOutChange()
{
    TakeResultTable(m_cbDSOut);
}

void TPageMCalc::EditMastKeysChange()
{
    if (!Writable())
        return;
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
    Recalculate();
}

bool TPageMCalc::RunDialog(TDBCalcParm& parm, TDataSet* fieldSource)
{
    return RunParmDialog(Host().FunMParmDialog(), parm, fieldSource);
}

QStringList TPageMCalc::RowTexts(const TDBCalcParm& parm) const
{
    // The three texts match the three column headers given to the base; Stat picks the caption,
    // and value gives an empty text for a Stat the captions do not hold.
    return {parm.Name, TCustomStatistiCalc::StatisticCaptions().value(parm.Stat), parm.Func};
}
