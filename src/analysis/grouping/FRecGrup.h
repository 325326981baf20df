#pragma once
// TFormNVXChildRecGroup: the "Record Grouping" window of the Specials menu.
// On its "Settings" page the user picks a project database, a table and
// the fields to group by; its "Data" page shows the table's records in a
// grid beside a grouping tree (TDBGroupTreeView) on the same query, so
// that clicking a group shows that group's records.
//
// The window belongs to no project object and keeps nothing in window
// schemes (the base window's empty record). It announces "DATACHANGED" for
// its query after each tree click, and reads its rows again when another
// window announces a change of a dataset on the same table.

#include "core/childwin/FChlVoid.h"

class TDataSource;
class TDBGroupTreeView;
class TEnhDBGrid;
class TEnhQuery;
class TComboBox;
class TListBox;
class TMenuItem;
class TPageControl;
class TPatternPanel;
class TPopupMenu;
class TTabSheet;
class TTreeNode;

class TFormNVXChildRecGroup : public TFormNVXChildVoid {
    QV_CLASS(TFormNVXChildRecGroup)
public:
    explicit TFormNVXChildRecGroup(TComponent* owner = nullptr);
    ~TFormNVXChildRecGroup() override;

    // --- Designed components ---
    TPageControl* PageControl() const;
    TTabSheet* TabSheetSett() const;
    TTabSheet* TabSheetData() const;
    TComboBox* CBDataBase() const;
    TComboBox* CBTable() const;
    TPatternPanel* PanelFld() const;
    TPatternPanel* PanelFld1() const;
    TPatternPanel* PanelFld2() const;
    TListBox* ListBoxFldTab() const;
    TListBox* ListBoxFldGrp() const;
    TDBGroupTreeView* DBGTreeView() const;
    TEnhDBGrid* DBGridGrup() const;
    TEnhQuery* QueryMaster() const;
    TDataSource* DSMaster() const;
    TPopupMenu* PopupMenuGrid() const;
    TMenuItem* MenuItem(const QString& name) const;

    // Whether the settings changed since the tree was last built.
    bool Dirty() const { return m_dirty; }

    void AppNotify(TComponent* sender, const QString& action, const Variant& parms) override;

    // --- Published handlers ---
    void FormCreate(TObject* sender) override;
    virtual void CBDataBaseChange(TObject* sender);
    virtual void CBTableChange(TObject* sender);
    virtual void ListBoxFldTabDblClick(TObject* sender);
    virtual void ListBoxFldGrpDblClick(TObject* sender);
    virtual void PageControlChange(TObject* sender);
    virtual void DBGTreeViewClick(TObject* sender);
    virtual void PanelFldResize(TObject* sender);
    virtual void PopGridShowRecClick(TObject* sender);
    virtual void PopGridExportClick(TObject* sender);
    virtual void PopGridDoCustomClick(TObject* sender);
    virtual void PopGridRestoreSetClick(TObject* sender);

    // Lets go of the designed components' events before they are freed,
    // reads the stored window and binds the events of the parts read.
    void ReadDefinition(const QByteArray& definition) override;

private:
    void unbindEvents();
    void buildDesign();
    void publishHandlers();
    void bindEvents();
    // Whether a dataset reads the table this window shows.
    bool readsSameTable(const TComponent* dataSet) const;

    bool m_dirty = true;
};

// Registers the grouping tree and the window for creation by class name.
void registerGroupingClasses();
