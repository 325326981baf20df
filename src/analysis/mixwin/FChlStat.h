#pragma once
// TFormNVXChildStatistics, the "Statistics" window: over one source dataset
// of another window the user picks a statistic, its one or two arguments
// (field names or expressions) and a conversion; "Result" computes it with
// a TDBStatistiCalc and shows the text, or "Error!" when an argument does
// not parse. A change of the source's data computes again.
//
// Scheme record: one block (32-bit byte count and bytes): five lines, the
// source's display name, the statistic index, the two argument texts and
// the conversion index (indexes in decimal, -1 for none).

#include "analysis/mixwin/FChlFuncEdit.h"

class TComboBox;
class TDBStatistiCalc;
class TEdit;
class TSpeedButton;

class TFormNVXChildStatistics : public TFormNVXChildFuncEditor {
    QV_CLASS(TFormNVXChildStatistics)
public:
    static constexpr int kMinimumWidth = 300;
    static constexpr int kMinimumHeight = 270;
    static const QString kErrorText;

    explicit TFormNVXChildStatistics(TComponent* owner = nullptr);
    ~TFormNVXChildStatistics() override;

    // --- Designed components ---
    TComboBox* CBFunction() const { return m_cbFunction; }
    TEdit* EditArg1() const { return m_editArg1; }
    TEdit* EditArg2() const { return m_editArg2; }
    TSpeedButton* BtnCalc() const { return m_btnCalc; }
    TEdit* EditResult() const { return m_editResult; }
    TDBStatistiCalc* DBStatistiCalc() const { return m_calc; }

    // --- Virtual operations ---
    void AppNotify(TComponent* sender, const QString& action, const Variant& parms) override;
    void SaveState(QIODevice& stream) override;
    void LoadState(QIODevice& stream) override;

    // Computes the chosen statistic and shows its text.
    void Compute();

    void InsertField(const QString& name) override;
    void InsertOperator(const QString& text) override;
    void InsertFunction(const QString& text) override;

    // --- Published handlers ---
    void CBDataSrcChange(TObject* sender) override;
    virtual void CBFunctionChange(TObject* sender);
    virtual void CBConvertChange(TObject* sender);
    virtual void EditArg1Click(TObject* sender);
    virtual void EditArg2Click(TObject* sender);
    virtual void BtnCalcClick(TObject* sender);

protected:
    void FindDesignedParts() override;
    void SourceApplied(TDataSet* dataSet) override;
    // A reopened source keeps the arguments typed for it.
    void SourceReopened() override;

private:
    void buildDesign();
    void publishHandlers();
    // The edit that receives picks: the second argument when it is marked.
    TEdit* insertionTarget() const;

    TComboBox* m_cbFunction = nullptr;
    TEdit* m_editArg1 = nullptr;
    TEdit* m_editArg2 = nullptr;
    TSpeedButton* m_btnCalc = nullptr;
    TEdit* m_editResult = nullptr;
    TDBStatistiCalc* m_calc = nullptr;
};
