#pragma once
// TFormNVXChildDataSet: the common base of the table and query windows. One
// enhanced query (QueryMaster) shown in one enhanced grid, a filter tree on
// the left that chooses which records the query shows (all of them, those
// that follow the current record of another open dataset window, or named
// condition sets kept with the window), detail links to other windows,
// file attachments per record and a live-editing strip.
//
// The filter tree has a root "Filters" with three groups in this order:
// "All the Records", "Estern Filters" (one leaf per open window that names
// this one in its detail links; the leaf's data is that window) and
// "Personal Filters" (one leaf per stored filter). Leaves carry a check box.
//
// How chosen filters become rows is the concrete window's: it keeps a
// condition list, adds each filter's conditions to it and shows the
// result. The walk over the tree is here: a filter that cannot be applied
// is reported and its leaf left unchecked, so a checked leaf always stands
// for a filter in force.
//
// Stored forms: DSetDef.h (the definition and the scheme block).

#include "core/childwin/FChlVoid.h"

#include <QStringList>
#include <typeinfo>
#include <vector>

class TCheckTreeView;
class TDataSet;
class TDataSource;
class TEnhDBGrid;
class TEnhQuery;
class TFormAttachment;
class TFormEditFilter;
class TFormGetLink;
class TLabel;
class TListView;
class TMenuItem;
class TPatternPanel;
class TPopupMenu;
class TSpeedButton;
class TSplitter;
class TStreamHolder;
class TStringHolder;
class TTreeNode;

class TFormNVXChildDataSet : public TFormNVXChildVoid {
    QV_CLASS(TFormNVXChildDataSet)
public:
    // Tree positions of the groups under the root.
    enum TFilterGroup { fgAllRecords = 0, fgExtern = 1, fgPersonal = 2 };
    static const QString GroupTexts[3];
    static const QString RecursionWarning;
    // Icons of the leaves.
    static constexpr int kExternIcon = 4;
    static constexpr int kPersonalIcon = 5;

    explicit TFormNVXChildDataSet(TComponent* owner = nullptr);
    ~TFormNVXChildDataSet() override;

    // --- Designed components ---
    TPatternPanel* PanelLeft() const;
    TCheckTreeView* TreeViewFilters() const;
    TPatternPanel* PanelLinkList() const;
    TListView* ListViewLinks() const;
    TPatternPanel* PanelGrid() const;
    TPatternPanel* PanelCBLive() const;
    TSpeedButton* BtnBeginEdit() const;
    TSpeedButton* BtnCancelUpd() const;
    TSpeedButton* BtnApplyUpd() const;
    TSpeedButton* BtnEndEdit() const;
    TEnhDBGrid* EnhDBGrid() const;
    TEnhQuery* QueryMaster() const;
    TDataSource* DSMaster() const;
    TStringHolder* SHPersonalFilters() const;
    TStringHolder* SHDbIndexesList() const;
    TStringHolder* SHAttach() const;
    TStreamHolder* SHExportFilters() const;
    TPopupMenu* PopupMenuTree() const;
    TPopupMenu* PopupMenuGrid() const;
    TPopupMenu* PopupMenuLinks() const;
    TMenuItem* MenuItem(const QString& name) const;
    TMenuItem* PopTreeExtFilterDynamic() const;
    TMenuItem* PopTreeJoinWithOR() const;

    // --- Virtual operations ---
    void AppNotify(TComponent* sender, const QString& action, const Variant& parms) override;
    void Prepare() override;
    void LoadState(QIODevice& stream) override;
    void SaveState(QIODevice& stream) override;
    // The dataset window definition (DSetDef.h) instead of the whole window.
    QByteArray WriteDefinition() override;
    void ReadDefinition(const QByteArray& definition) override;
    // Offers live edits not yet applied (a row still being typed included).
    bool SettlePendingEdits() override { return offerPendingEdits(); }

    // Adds the conditions that follow `source`'s current record; false when
    // refused (no source, or a circle of external filters). Raises
    // EFilterError when the filter cannot be built (a missing master field).
    virtual bool ApplyExternFilter(TFormNVXChildDataSet* source);
    // Adds that personal filter's conditions; raises EFilterError.
    virtual void ApplyPersonalFilter(const QString& name);
    // Rebuilds the filter from every checked leaf and shows the result.
    virtual void ApplyCheckedFilters();
    // Applies the selected node alone.
    virtual void ApplySelectedFilter();

    void FillExternFilters();
    void FillPersonalFilters();
    // "NAME#COND§COND": replaces the conditions of the personal filter of
    // that name (letter case ignored; no conditions delete it), else adds
    // a new filter.
    void StorePersonalFilter(const QString& definition);
    void SelectMasterNode();
    // Whether a checked external filter of `master` (directly or through a
    // chain) follows `detail`.
    static bool IsFilteredBy(const TFormNVXChildDataSet* master, const TFormNVXChildDataSet* detail);

    // --- Helpers of the stored lists ---
    // The link fields that this window's caption has in `master`'s detail
    // links ("" when none; case ignored).
    static QString LinkFieldsFor(const TFormNVXChildDataSet* master, const QString& detailCaption);
    // The link fields split into keys; a detail asks at every step of its
    // master, so the last split is kept while the fields stay the same.
    const QStringList& LinkKeys(const QString& fields) const;
    // A personal filter's conditions (case ignored), split at § and trimmed.
    QStringList PersonalFilterConditions(const QString& name) const;
    TTreeNode* GroupNode(TFilterGroup group) const;
    // Which group a leaf belongs to (-1 for the root and the groups).
    int LeafGroup(const TTreeNode* node) const;
    // A live dataset window that a node's data names, or nullptr.
    static TFormNVXChildDataSet* WindowOf(const TObject* data);
    // The open dataset windows, in window order.
    static QList<TFormNVXChildDataSet*> OpenDataSetWindows();

    // The dialogs' exec, replaceable by tests (QDialog::Accepted or Rejected).
    static std::function<int(TFormEditFilter&)> ExecFilterDialog;
    static std::function<int(TFormGetLink&)> ExecLinkDialog;
    static std::function<int(TFormAttachment&)> ExecAttachDialog;

    // The record key of the current record for attachments.
    QString RecordKey() const;

    // --- Published handlers ---
    void FormCreate(TObject* sender) override;
    void FormShow(TObject* sender) override;
    void FormClose(TObject* sender, TCloseAction& action) override;
    virtual void PopTreeExtFilterDynamicClick(TObject* sender);
    virtual void PopTreeJoinWithORClick(TObject* sender);
    virtual void PopTreeNewFilterClick(TObject* sender);
    virtual void PopTreeEditFilterClick(TObject* sender);
    virtual void PopTreeDeleteFilterClick(TObject* sender);
    virtual void PopTreeClearFiltersClick(TObject* sender);
    virtual void PopGridShowRecClick(TObject* sender);
    virtual void PopGridEditRecClick(TObject* sender);
    virtual void PopGridExportClick(TObject* sender);
    virtual void PopGridCopySQLClick(TObject* sender);
    virtual void PopGridShowInfClick(TObject* sender);
    virtual void PopGridDoCustomClick(TObject* sender);
    virtual void PopGridRestoreSetClick(TObject* sender);
    virtual void PopGridLinksClick(TObject* sender);
    virtual void PopGridDelLinksClick(TObject* sender);
    virtual void PopLinksAddClick(TObject* sender);
    virtual void PopLinksDeleteClick(TObject* sender);
    virtual void PopLinksEmptyClick(TObject* sender);
    virtual void ListViewLinksDblClick(TObject* sender);
    virtual void TreeViewFiltersChange(TObject* sender, TTreeNode* node);
    virtual void TreeViewFiltersChangeCheckState(TObject* sender);
    virtual void TreeViewFiltersDblClick(TObject* sender);
    virtual void TreeViewFiltersCollapsed(TObject* sender, TTreeNode* node);
    virtual void EnhDBGridDblClick(TObject* sender);
    virtual void EnhDBGridHelp(TObject* sender, QString topic, QString subTopic);
    virtual void BtnBeginEditClick(TObject* sender);
    virtual void BtnCancelUpdClick(TObject* sender);
    virtual void BtnApplyUpdClick(TObject* sender);
    virtual void BtnEndEditClick(TObject* sender);
    virtual void QueryMasterAfterOpen(TDataSet* dataSet);
    virtual void QueryMasterAfterScroll(TDataSet* dataSet);
    virtual void QueryMasterAfterSort(TObject* sender);
    virtual void QueryMasterAfterPost(TDataSet* dataSet);
    virtual void QueryMasterAfterDelete(TDataSet* dataSet);
    virtual void QueryMasterBeforeClose(TDataSet* dataSet);

    // Whether live editing is on.
    bool LiveEditing() const;
    // Whether the user may modify data (false without a main window).
    static bool UserCanModifyData();
    // Filters, links, attachments, the grid's layout and the export filters
    // are the window's stored settings: changing them needs right 3, asked
    // by every command that changes them whatever menu or key reached it.
    static bool UserMayChangeDefinition();
    // The same, saying so when refused ("You have no right to modify the
    // <what> of this window.").
    static bool CheckMayChange(const QString& what);
    static bool UserMayChangeLinks() { return CheckMayChange(QStringLiteral("links")); }

protected:
    void Notification(TComponent* component, TOperation operation) override;
    TFormNVXChildDataSet(TComponent* owner, bool fireCreate);

    // --- What the concrete window gives the walk ---
    // Its condition list, and putting one back.
    virtual QStringList Conditions() const { return {}; }
    virtual void SetConditions(const QStringList& conditions) { (void)conditions; }
    // Shows the conditions now in the list; false with `why` when that
    // failed (the window then shows what it showed before).
    virtual bool ShowConditions(QString& why)
    {
        (void)why;
        return true;
    }

    // Beeps and puts the recursion warning in the main window's status bar.
    void WarnRecursion();
    // Reports a filter that could not be applied.
    void ReportFilterFailure(const QString& filterName, const QString& why);
    // Shows the result and broadcasts "DATACHANGED"; on failure reports it,
    // unchecks every leaf and puts `kept` back.
    void ShowAndBroadcast(const QStringList& kept);

private:
    void buildDesign();
    void publishHandlers();
    void bindDesignedEvents();
    QList<TComponent*> definitionParts() const;
    TTreeNode* addLeaf(TTreeNode* group, const QString& text, TObject* data, int icon);
    void updateLiveButtons();
    void endLiveEditing();
    // Offers to apply live edits not yet applied; false when they stay
    // pending because applying them failed.
    bool offerPendingEdits();
    // Writes the pending live edits in one transaction; false, with the
    // reason shown, when the database refused them (they stay pending).
    // With `showStored` the records written are read back as stored.
    bool applyPendingEdits(bool showStored);
    // The apply and undo buttons follow the pending changes.
    void followPendingEdits();
    // The leaves checked when the rows shown were read; checked again when
    // another filter is given up.
    QList<std::pair<int, QString>> checkedLeaves() const;
    void checkLeaves(const QList<std::pair<int, QString>>& leaves);
    QList<std::pair<int, QString>> m_shownLeaves;
    // Where each group was found last: asked for several times at every
    // step of a master, it is looked for again only when the tree changed.
    struct FoundGroup {
        const TTreeNode* root = nullptr;
        int rootChildren = -1;
        int index = -1;
        TTreeNode* node = nullptr;
    };
    mutable FoundGroup m_foundGroups[3];
    mutable QString m_linkFields;
    mutable QStringList m_linkKeys;
    template <class T>
    T* part(const char* name) const;

    bool m_endingEdit = false;
    // The query's own settings before live editing began, given back when
    // it ends by any road.
    bool m_requestLiveBeforeEdit = false;
    bool m_cachedUpdatesBeforeEdit = false;
    void restoreQueryAfterEdit();
    // A part found: its name, the type asked, the component and that
    // component cast to the type (the cast is the cost kept).
    struct KeptPart {
        const char* name;
        const std::type_info* type;
        TComponent* component;
        void* typed;
        QString componentName; // shares the component's name text while it keeps it
    };
    mutable std::vector<KeptPart> m_parts;
    bool m_keepParts = true;
};

