#pragma once
// The "MCalc" page of the module inspector: a master-statistics calculator
// (TDBMasterStatCalc): its name, its detail data (a dataset of the module
// or the external source), its master dataset, its result table, its group
// key and grouping, its statistic definitions, and a recalculation on
// request.

#include "analysis/DBStatis.h"
#include "analysis/anldesign/CalcPageOf.h"

class QCheckBox;

class TPageMCalc : public TCalcPageOf<TDBMasterStatCalc> {
    Q_OBJECT
public:
    explicit TPageMCalc(IInspectorHost& host, QWidget* parent = nullptr);

    void Fill(TComponent* component) override;

    QLineEdit* EditMastName() const { return m_editName; }
    QComboBox* CBMastDSIn() const { return m_cbDSIn; }
    QComboBox* CBMastDSMs() const { return m_cbDSMs; }
    QComboBox* CBMastDSOut() const { return m_cbDSOut; }
    QLineEdit* EditMastKeys() const { return m_editKeys; }
    QCheckBox* CBMastGroupBy() const { return m_cbGroupBy; }
    QPushButton* BtnMastCalc() const { return m_btnCalc; }

    void EditMastNameChange();
    void CBMastDSInChange();
    void CBMastDSMsChange();
    void CBMastDSOutChange();
    void EditMastKeysChange();
    void CBMastGroupByClick();
    void BtnMastCalcClick();
    void BtnFunMNewClick() { NewDefinitionClick(); }
    void BtnFunMEditClick() { EditDefinitionClick(); }
    void BtnFunMDeleteClick() { DeleteDefinitionClick(); }
    void FillFunMList() { FillDefinitionList(); }

protected:
    bool RunDialog(TDBCalcParm& parm, TDataSet* fieldSource) override;
    QStringList RowTexts(const TDBCalcParm& parm) const override;

private:
    QLineEdit* m_editName = nullptr;
    QComboBox* m_cbDSIn = nullptr;
    QComboBox* m_cbDSMs = nullptr;
    QComboBox* m_cbDSOut = nullptr;
    QLineEdit* m_editKeys = nullptr;
    QCheckBox* m_cbGroupBy = nullptr;
    QPushButton* m_btnCalc = nullptr;
};
