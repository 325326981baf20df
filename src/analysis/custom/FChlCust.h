#pragma once
// TFormNVXChildCustom: an analysis module. The user composes it at run time
// from queries, memory tables, calculators, data mixers, grids and charts on
// tab sheets; the project stores the whole window as one component stream
// and the main window reads it back by class name. Once it holds its
// components the window wires their events (Prepare), keeps the results
// current when data change inside it or in other windows, lets the user
// pick an external source and a date range, refreshes everything on request
// and offers popup menus on its grids and charts.
//
// Cascade of a data change on dataset D (a query opened or sorted, a
// table sorted, a calculator's or mixer's result refilled): the mixers
// that use D mix again, then the master-statistics calculators over D,
// then the field calculators over D calculate again, then the chart
// series over D read their points, then "DATACHANGED" tells the other
// windows. Each recalculated component's own event carries the change on.
// A recalculation runs inside a TRecalcGuard for the table it refills, so
// a calculator over its own result, or two modules using each other as
// external source, stop at the second visit instead of looping.
//
// Long work processes pending events between components. A window closed
// meanwhile is hidden at once but freed only once that work has returned,
// and the work stops at its next step.

#include "core/childwin/FChlVoid.h"

#include <QPointer>
#include <vector>

class TComboBox;
class TDataSet;
class TDateTimePicker;
class TDBChart;
class TDBDatasetMixer;
class TDBFieldsCalc;
class TDBMasterStatCalc;
class TEnhDBGrid;
class TEnhQuery;
class TLabel;
class TMemoTable;
class TMenuItem;
class TPatternPanel;
class TPopupMenu;
class TSpeedButton;
class TStreamHolder;
class TStringHolder;

class TFormNVXChildCustom : public TFormNVXChildVoid {
    QV_CLASS(TFormNVXChildCustom)
public:
    static constexpr int kKindCode = 33;
    // The date pickers are in use when the date panel is wider than this.
    static constexpr int kDateRangeMinWidth = 100;
    // A press this close to a chart's left or right edge pages it.
    static constexpr int kPagingEdge = 20;

    explicit TFormNVXChildCustom(TComponent* owner = nullptr);
    ~TFormNVXChildCustom() override;

    // --- Designed components (nullptr when a stream holds none) ---
    TPatternPanel* PanelRefresh() const;
    TPatternPanel* PatPanelDTPick() const;
    TSpeedButton* BtnRefresh() const;
    TDateTimePicker* DTPickBeg() const;
    TDateTimePicker* DTPickEnd() const;
    TPatternPanel* PatPanelExtSrc() const;
    TLabel* LabelExternSrc() const;
    TComboBox* CBExternDataSrc() const;
    TPopupMenu* PopupMenuDefGrid() const;
    TPopupMenu* PopupMenuDefGraph() const;
    TStringHolder* SHInfo() const;
    TStreamHolder* SHExportFilters() const;
    TMenuItem* MenuItem(const QString& name) const;

    // --- State that is not stored ---
    // Set by the module designer while it edits the window: the window
    // refuses to close, and its data-changed handlers and RefreshAll do
    // nothing.
    bool DesignMode = false;
    bool InDesignMode() const { return DesignMode; }
    void SetDesignMode(bool on) { DesignMode = on; }
    // The dataset chosen in CBExternDataSrc (nullptr: none). Cleared when
    // it is freed or its window closes.
    TDataSet* ExternDataSet() const { return m_externDataSet; }

    // --- Operations ---
    void Prepare() override;
    void AppNotify(TComponent* sender, const QString& action, const Variant& parms) override;
    // The whole window, less what belongs to the program or to other
    // windows (the background pattern, the external source).
    QByteArray WriteDefinition() override;
    // Series belong to the module and a chart only shows them: those whose
    // chart went (a chart or its sheet deleted, the template chart of a new
    // module) are freed, else they would be stored and read back as
    // orphans. Prepare and WriteDefinition do so too.
    void FreeOrphanSeries();
    // Refills CBExternDataSrc from the other child windows, keeping the
    // selected text selected when it is still offered.
    void RefreshExternSources();
    // Reopens every query (with the date range when it is in use), then
    // recalculates what follows the external source and remixes every
    // mixer. Nothing in design mode. The first show of the window runs it
    // unless it ran before.
    void RefreshAll();
    // Whether the date pickers are in use.
    bool DateRangeInUse() const;
    // Whether a loop that processes events is running on this window.
    bool Busy() const { return m_busyDepth > 0; }

    // --- Published handlers ---
    void FormCreate(TObject* sender) override;
    void FormShow(TObject* sender) override;
    void FormClose(TObject* sender, TCloseAction& action) override;
    void FormKeyDown(TObject* sender, quint16& key, TShiftState shift) override;
    void BtnRefreshClick(TObject* sender);
    void CBExternDataSrcChange(TObject* sender);
    void DBGridDblClick(TObject* sender);
    void DBChartMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    // Data-changed handlers assigned by Prepare.
    void QueryAfterOpen(TDataSet* dataSet);
    void QueryAfterSort(TObject* sender);
    void TableAfterSort(TObject* sender);
    void CalcAfterCalc(TObject* sender, TDataSet* result);
    void MixerAfterMix(TObject* sender, TDataSet* result);
    // Grid popup.
    void PopDefGridShowRecClick(TObject* sender);
    void PopDefGridExportClick(TObject* sender);
    void PopDefGridDoCustomClick(TObject* sender);
    void PopDefGridRestoreSetClick(TObject* sender);
    // Chart popup.
    void PopDefGrafView3DItemClick(TObject* sender);
    void PopDefGrafLegendaItemClick(TObject* sender);
    void PopLabelsItemClick(TObject* sender);
    void PopDefGrafLabelsXVertItemClick(TObject* sender);
    void PopDefGrafBackGrayItemClick(TObject* sender);
    void PopDefGrafIncPPPItemClick(TObject* sender);
    void PopDefGrafDecPPPItemClick(TObject* sender);
    void PopDefGrafAllPPPItemClick(TObject* sender);
    void PopDefGrafCopyBmpItemClick(TObject* sender);
    void PopDefGrafCopyEmfItemClick(TObject* sender);
    void PopDefGrafSaveItemClick(TObject* sender);
    void PopDefGrafPrintPortraitItemClick(TObject* sender);
    void PopDefGrafPrintLandScapeItemClick(TObject* sender);

    // The whole cascade of a change of `dataSet` (see above).
    void DataChanged(TDataSet* dataSet);
    // "Reduce Points x Page" on a chart: from all points (0) to the
    // largest count from 10 down that still gives more than one page,
    // else one less; never below 1.
    static void ReducePointsPerPage(TDBChart& chart);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    class TBusyScope;
    friend class TBusyScope;

    void publishCustomHandlers();
    void buildCustomDesign();
    void buildRefreshPanel();
    void buildGridPopup();
    void buildGraphPopup();
    void buildTemplateContent();
    template <class T>
    T* designed(const char* name) const;
    template <class T>
    std::vector<T*> owned() const;

    // Processes pending events; false when the window closed or went
    // meanwhile (the caller stops at once, touching nothing of the window).
    bool pump();
    void addExternSourcesOf(TFormNVXChildVoid* window);
    void setExternDataSet(TDataSet* dataSet);
    void dropExternDataSet();
    // Recalculates the calculators whose source is `dataSet`.
    bool recalcCalculatorsOver(TDataSet* dataSet);
    void freeAfterClose();
    TEnhDBGrid* popupGridTarget() const;
    TDBChart* popupChartTarget() const;
    void printChart(bool landscape);

    TDataSet* m_externDataSet = nullptr;
    int m_busyDepth = 0;
    bool m_freeAfterBusy = false;
    // RefreshAll ran at least once; the refresh of the first show is pending.
    bool m_refreshed = false;
    bool m_firstRefreshPending = false;
    // RefreshAll is reopening the queries (the mixers wait for its end).
    bool m_reopeningQueries = false;
};

// Registers the analysis module window for component streams and for the
// main window's creation by class name.
void registerCustomClasses();
