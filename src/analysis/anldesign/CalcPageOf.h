#pragma once
// What the calculated-fields and master-statistics pages do alike, for a
// calculator class with a source (DataSet), a result table, definition
// lines (Functions), Prepare and Calculate: reading the shown calculator,
// taking a choice of the source and result lists, running its parameter
// dialog, and recalculating on request.

#include "analysis/anldesign/CalcDefinitionsPage.h"
#include "analysis/anldesign/DesignerLists.h"
#include "analysis/anldesign/CalcPageParts.h"
#include "core/childwin/FChlVoid.h"
#include "datasets/memotab/MemoTab.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

template <class Calc>
class TCalcPageOf : public TCalcDefinitionsPage {
protected:
    using TCalcDefinitionsPage::TCalcDefinitionsPage;

    Calc* calc() const { return dynamic_cast<Calc*>(Component()); }
    TCustomFunctionCalc* Calculator() const override { return calc(); }
    TStringList* FunctionLines() const override { return calc() ? calc()->Functions() : nullptr; }
    TDataSet* SourceDataSet() const override { return calc() ? calc()->DataSet() : nullptr; }

    // Shows `component` when it is a Calc (else empties the page) in the
    // controls both pages have; answers the calculator shown.
    Calc* FillShared(TComponent* component, QLineEdit* name, QComboBox* source, QComboBox* result)
    {
        SetComponent(dynamic_cast<Calc*>(component));
        Calc* c = calc();
        const TComponent* owner = c ? Host().Designed() : nullptr;
        name->setText(c ? c->Name() : QString());
        FillExternSourceList(source, owner, c ? c->DataSet() : nullptr, c ? c->Tag() : 0);
        FillComponentListOf<TMemoTable>(result, owner, c ? c->ResultTable() : nullptr);
        LoadDefinitions();
        setEnabled(c != nullptr);
        return c;
    }
    // The name edit's change.
    void RenameFrom(QLineEdit* edit)
    {
        if (Writable())
            Host().RenameFromEdit(Component(), edit);
    }
    // The source list's choice: the dataset, and the Tag that tells the
    // external source. False when nothing may be written.
    bool TakeSource(const QComboBox* list)
    {
        if (!Writable())
            return false;
        const TSourceChoice choice = ExternSourceChoice(list);
        calc()->SetDataSet(choice.dataSet);
        calc()->SetTag(choice.tag);
        Host().MarkModified();
        return true;
    }
    void TakeResultTable(const QComboBox* list)
    {
        if (!Writable())
            return;
        calc()->SetResultTable(dynamic_cast<TMemoTable*>(SelectedComponent(list)));
        Host().MarkModified();
    }
    // Calculates again, unless the source is the one the running module
    // is given.
    void Recalculate()
    {
        Calc* c = calc();
        if (!c || c->Tag() == -1)
            return;
        RunCalculation([c] {
            c->Prepare(false);
            c->Calculate();
        });
    }
    // Shows a parameter dialog (FillFrom, ReadInto) on `parm`.
    template <class Dialog>
    static bool RunParmDialog(Dialog& dialog, TDBCalcParm& parm, TDataSet* fieldSource)
    {
        dialog.SetDataSet(fieldSource);
        dialog.FillFrom(parm);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        dialog.ReadInto(parm);
        return true;
    }
};
