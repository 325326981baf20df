#pragma once
// TFormNVXChildMixer, the "Data Mixer" window: the user picks columns from
// the datasets of the other child windows, ticks key fields among the
// names all picked datasets share, and joins the datasets on those keys
// with a TDBDatasetMixer, either one row per distinct key ("Mix Data") or
// one row per record of the first column's dataset ("Look Up"). The result
// is a memory table ("Resulting Series") that other windows can use in
// turn: after each mix the window announces it ("DATACHANGED").
//
// The window follows its sources: a closing window takes its columns
// along and the rest is mixed again; a change of a source's data mixes
// again. A source whose dataset is closed for the moment, or whose window
// closes and opens again under the same caption (a window reopened), keeps
// its columns; only a dataset that is gone, or that lost a field, costs a
// column.
//
// Scheme record: three blocks (32-bit byte count and bytes): the column
// list as a component resource, the key list as a component resource whose
// item texts carry "1" (ticked) or "0" in front, and the result table's
// field definitions as "name|type#size" lines.

#include "analysis/mixwin/FChlSources.h"

#include <QStringList>

class TCheckListBox;
class TComboBox;
class TDBDatasetMixer;
class TDataSource;
class TEdit;
class TEnhDBGrid;
class TListItem;
class TListView;
class TMemoTable;
class TPageControl;
class TSpeedButton;
class TTabSheet;

class TFormNVXChildMixer : public TFormNVXChildSources {
    QV_CLASS(TFormNVXChildMixer)
public:
    static constexpr int kFixedHeight = 350;
    static constexpr int kMinimumWidth = 382;

    explicit TFormNVXChildMixer(TComponent* owner = nullptr);
    ~TFormNVXChildMixer() override;

    // --- Designed components ---
    TPageControl* PageControl() const { return m_pageControl; }
    TTabSheet* TabSheetSett() const { return m_tabSett; }
    TTabSheet* TabSheetGrid() const { return m_tabGrid; }
    TComboBox* CBField() const { return m_cbField; }
    TEdit* EditNewName() const { return m_editNewName; }
    TSpeedButton* BtnInsert() const { return m_btnInsert; }
    TSpeedButton* BtnDelete() const { return m_btnDelete; }
    TSpeedButton* BtnEmpty() const { return m_btnEmpty; }
    TListView* ListViewFields() const { return m_listViewFields; }
    TCheckListBox* CLBKey() const { return m_clbKey; }
    TSpeedButton* BtnDataMix() const { return m_btnDataMix; }
    TSpeedButton* BtnLookUp() const { return m_btnLookUp; }
    TEnhDBGrid* DBGridMix() const { return m_grid; }
    TDataSource* DSMaster() const { return m_dsMaster; }
    TMemoTable* TableMaster() const { return m_tableMaster; }
    TDBDatasetMixer* DataMixer() const { return m_mixer; }

    // --- Virtual operations ---
    void AppNotify(TComponent* sender, const QString& action, const Variant& parms) override;
    void SaveState(QIODevice& stream) override;
    void LoadState(QIODevice& stream) override;

    // Rebuilds the candidate keys from the listed columns, keeping ticks.
    void RefreshKeyList();
    // Puts the column list and the ticked keys into the mixer and mixes.
    void ApplyDefinition();
    // Drops the columns whose dataset is gone or lost its field (a dataset
    // closed for the moment, or whose window is reopening, keeps them);
    // when any went, the rest is mixed again and the answer is false.
    bool RemoveItemsOf();
    // The ticked key names in list order.
    QStringList TickedKeys() const;

    // --- Published handlers ---
    void CBDataSrcChange(TObject* sender) override;
    virtual void CBFieldChange(TObject* sender);
    virtual void BtnInsertClick(TObject* sender);
    virtual void BtnDeleteClick(TObject* sender);
    virtual void BtnEmptyClick(TObject* sender);
    virtual void BtnDataMixClick(TObject* sender);
    virtual void BtnLookUpClick(TObject* sender);
    virtual void DataMixerAfterMix(TObject* sender, TDataSet* dataSet);

protected:
    void FindDesignedParts() override;
    void DataSetGone(const TObject* gone) override;
    void SourceDropped() override;
    // The columns of windows that closed: those whose window opened again
    // under the same caption take its dataset, the others go; then the
    // rest is mixed again.
    void SettleClosedSources() override;

private:
    void buildDesign();
    void publishHandlers();
    void mixInMode(bool lookUp);
    int selectedIndex() const;
    TDataSet* itemDataSet(const TListItem* item) const;

    TPageControl* m_pageControl = nullptr;
    TTabSheet* m_tabSett = nullptr;
    TTabSheet* m_tabGrid = nullptr;
    TComboBox* m_cbField = nullptr;
    TEdit* m_editNewName = nullptr;
    TSpeedButton* m_btnInsert = nullptr;
    TSpeedButton* m_btnDelete = nullptr;
    TSpeedButton* m_btnEmpty = nullptr;
    TListView* m_listViewFields = nullptr;
    TCheckListBox* m_clbKey = nullptr;
    TSpeedButton* m_btnDataMix = nullptr;
    TSpeedButton* m_btnLookUp = nullptr;
    TEnhDBGrid* m_grid = nullptr;
    TDataSource* m_dsMaster = nullptr;
    TMemoTable* m_tableMaster = nullptr;
    TDBDatasetMixer* m_mixer = nullptr;
    // The candidate key names of the last rebuild.
    QStringList m_keyNames;
};
