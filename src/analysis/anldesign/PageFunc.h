#pragma once
// The "Func" page of the module inspector: a calculated-fields calculator
// (TDBFieldsCalc): its name, its source (a dataset of the module or the
// external source the running module is given), its result table, its
// field definitions, and a recalculation on request.

#include "analysis/DBStatis.h"
#include "analysis/anldesign/CalcPageOf.h"

class TPageFunc : public TCalcPageOf<TDBFieldsCalc> {
    Q_OBJECT
public:
    explicit TPageFunc(IInspectorHost& host, QWidget* parent = nullptr);

    void Fill(TComponent* component) override;

    QLineEdit* EditFuncName() const { return m_editName; }
    QComboBox* CBFuncDSIn() const { return m_cbDSIn; }
    QComboBox* CBFuncDSOut() const { return m_cbDSOut; }
    QPushButton* BtnFuncRecalc() const { return m_btnRecalc; }

    void EditFuncNameChange();
    void CBFuncDSInChange();
    void CBFuncDSOutChange();
    void BtnFuncRecalcClick();
    void BtnFuncNewClick() { NewDefinitionClick(); }
    void BtnFuncEditClick() { EditDefinitionClick(); }
    void BtnFuncDeleteClick() { DeleteDefinitionClick(); }
    void FillFuncList() { FillDefinitionList(); }

protected:
    bool RunDialog(TDBCalcParm& parm, TDataSet* fieldSource) override;
    QStringList RowTexts(const TDBCalcParm& parm) const override;

private:
    QLineEdit* m_editName = nullptr;
    QComboBox* m_cbDSIn = nullptr;
    QComboBox* m_cbDSOut = nullptr;
    QPushButton* m_btnRecalc = nullptr;
};
