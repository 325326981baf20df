#pragma once
// TFormNVXChildCalcFields, the "Calculated Fields" window: over one source
// dataset of another window the user lists result columns, each a copy of
// a source field (no function) or an expression with a conversion mode;
// Calculate fills a memory table ("Calculated Fields") with one row per
// source record through a TDBFieldsCalc and announces it ("DATACHANGED"),
// so that other windows can use it as a source. A change of the source's
// data calculates again.
//
// Scheme record: three blocks (32-bit byte count and bytes): the source's
// display name, the column list as a component resource, and the result
// table's field definitions as "name|type#size" lines.

#include "analysis/mixwin/FChlFuncEdit.h"

class TDBFieldsCalc;
class TDataSource;
class TEdit;
class TEnhDBGrid;
class TListView;
class TMemoTable;
class TPageControl;
class TSpeedButton;
class TTabSheet;

class TFormNVXChildCalcFields : public TFormNVXChildFuncEditor {
    QV_CLASS(TFormNVXChildCalcFields)
public:
    static constexpr int kMinimumWidth = 300;
    static constexpr int kMinimumHeight = 378;
    // The second column of the list is this much narrower than the list.
    static constexpr int kFunctionColumnMargin = 115;

    explicit TFormNVXChildCalcFields(TComponent* owner = nullptr);
    ~TFormNVXChildCalcFields() override;

    // --- Designed components ---
    TPageControl* PageControl() const { return m_pageControl; }
    TEdit* EditFldName() const { return m_editFldName; }
    TEdit* EditFunc() const { return m_editFunc; }
    TListView* ListViewFields() const { return m_listViewFields; }
    TSpeedButton* BtnInsert() const { return m_btnInsert; }
    TSpeedButton* BtnDelete() const { return m_btnDelete; }
    TSpeedButton* BtnEmpty() const { return m_btnEmpty; }
    TSpeedButton* BtnCalculate() const { return m_btnCalculate; }
    TEnhDBGrid* DBGridStat() const { return m_grid; }
    TMemoTable* TableMaster() const { return m_tableMaster; }
    TDBFieldsCalc* DBFieldsCalc() const { return m_calc; }

    // --- Virtual operations ---
    void AppNotify(TComponent* sender, const QString& action, const Variant& parms) override;
    void SaveState(QIODevice& stream) override;
    void LoadState(QIODevice& stream) override;

    // Builds the definitions from the list and fills the result table.
    void Calculate();

    void InsertField(const QString& name) override;
    void InsertOperator(const QString& text) override;
    void InsertFunction(const QString& text) override;

    // --- Published handlers ---
    virtual void EditFldNameClick(TObject* sender);
    virtual void EditFuncClick(TObject* sender);
    virtual void BtnInsertClick(TObject* sender);
    virtual void BtnDeleteClick(TObject* sender);
    virtual void BtnEmptyClick(TObject* sender);
    virtual void BtnCalculateClick(TObject* sender);
    virtual void ListViewFieldsResize(TObject* sender);
    virtual void DBFieldsCalcAfterCalc(TObject* sender, TDataSet* dataSet);

protected:
    void FindDesignedParts() override;
    void SourceApplied(TDataSet* dataSet) override;

private:
    void buildDesign();
    void publishHandlers();

    TPageControl* m_pageControl = nullptr;
    TTabSheet* m_tabSett = nullptr;
    TTabSheet* m_tabGrid = nullptr;
    TEdit* m_editFldName = nullptr;
    TEdit* m_editFunc = nullptr;
    TListView* m_listViewFields = nullptr;
    TSpeedButton* m_btnInsert = nullptr;
    TSpeedButton* m_btnDelete = nullptr;
    TSpeedButton* m_btnEmpty = nullptr;
    TSpeedButton* m_btnCalculate = nullptr;
    TEnhDBGrid* m_grid = nullptr;
    TDataSource* m_dsMaster = nullptr;
    TMemoTable* m_tableMaster = nullptr;
    TDBFieldsCalc* m_calc = nullptr;
};
