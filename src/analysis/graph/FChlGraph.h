#pragma once
// TFormNVXChildGraphic: the "Generic Graph" window of the Specials menu.
// The user adds series over the datasets of the other child windows (a
// source, a graph type, an entity field and one or two value fields), pages
// through the points, and copies, saves or prints the chart. The window
// follows the others through the broadcast: it lists their datasets, drops
// the series of a source that is gone and reads them again when their data
// change. Window schemes keep the list of graphs and the chart.
//
// Its source list is the one the other analysis windows share
// (TFormNVXChildSources): after any removal the source is chosen again by
// the source itself, never by its place in the list.
//
// List items and chart series go in step: item i describes series i.

#include "analysis/mixwin/FChlSources.h"

#include <QStringList>

class TCheckBox;
class TColorComboBox;
class TComboBox;
class TDataSet;
class TDBChart;
class TImageList;
class TListItem;
class TListView;
class TMenuItem;
class TPageControl;
class TPanel;
class TPopupMenu;
class TScrollBar;
class TSpeedButton;
class TTabSheet;
class TTrackBar;

class TFormNVXChildGraphic : public TFormNVXChildSources {
    QV_CLASS(TFormNVXChildGraphic)
public:
    // The graph types offered, by list index (index + 1 = series type).
    static const QStringList& GraphTypeCaptions();
    static constexpr int kMinWidth = 300;
    static constexpr int kMinHeight = 400;

    explicit TFormNVXChildGraphic(TComponent* owner = nullptr);
    ~TFormNVXChildGraphic() override;

    // --- Designed components ---
    TPageControl* PageControl() const;
    TComboBox* CBFieldObj() const;
    TComboBox* CBFieldVal1() const;
    TComboBox* CBFieldVal2() const;
    TListView* ListViewGrfType() const;
    TColorComboBox* CCBColor() const;
    TCheckBox* CBColorMulti() const;
    TComboBox* CBLabels() const;
    TSpeedButton* BtnInsert() const;
    TSpeedButton* BtnDelete() const;
    TSpeedButton* BtnEmpty() const;
    TListView* ListViewGraph() const;
    TDBChart* DBChart() const;
    TPanel* PanelOpzioni() const;
    TTrackBar* TrackBarPPP() const;
    TScrollBar* ScrollBarPage() const;
    TPopupMenu* PopupMenu() const;
    TMenuItem* MenuItem(const QString& name) const;

    // --- Operations ---
    void AppNotify(TComponent* sender, const QString& action, const Variant& parms) override;
    void SaveState(QIODevice& stream) override;
    void LoadState(QIODevice& stream) override;
    // Lets go of the designed handlers before the components are freed
    // (a page control losing its pages reports a page change).
    void ReadDefinition(const QByteArray& definition) override;
    void RefreshSeries();
    // Removes the graphs of a closed window (`caption`), or, without one,
    // those whose dataset lacks their fields; false when any went.
    bool RemoveItemsOf(const QString& caption = QString());

    // --- Published handlers ---
    void FormCreate(TObject* sender) override;
    void FormShow(TObject* sender) override;
    void FormKeyDown(TObject* sender, quint16& key, TShiftState shift) override;
    void PageControlChange(TObject* sender);
    void CBDataSrcChange(TObject* sender) override;
    void BtnInsertClick(TObject* sender);
    void BtnDeleteClick(TObject* sender);
    void BtnEmptyClick(TObject* sender);
    void ListViewGraphClick(TObject* sender);
    void PanelOpzioniClick(TObject* sender);
    void TrackBarPPPChange(TObject* sender);
    void ScrollBarPageChange(TObject* sender);
    void PopRefreshClick(TObject* sender);
    void PopView3DClick(TObject* sender);
    void PopLegendClick(TObject* sender);
    void PopLabelsClick(TObject* sender);
    void PopLabelsXVertClick(TObject* sender);
    void PopBackGrayClick(TObject* sender);
    void PopCopyBmpClick(TObject* sender);
    void PopCopyEmfClick(TObject* sender);
    void PopSaveClick(TObject* sender);
    void PopPrintPortraitClick(TObject* sender);
    void PopPrintLandscapeClick(TObject* sender);

    // Saves the chart under `fileName` as the save dialog's filter index
    // (1 to 4) asks: a name without extension gets the filter's. False,
    // after saying why, when the extension is not one the chart is saved as.
    bool SaveChartAs(QString fileName, int filterIndex);

protected:
    void DataSetGone(const TObject* gone) override;
    void SourceDropped() override;
    void UnbindDesignedHandlers() override;

private:
    void publishGraphHandlers();
    void buildGraphDesign();
    void buildSettingsPage(TTabSheet* sheet);
    void buildGraphPage(TTabSheet* sheet);
    void buildPopupMenu();
    void bindListHandlers();
    void applySourceChoice();
    void removeGraph(int index);
    void updatePaging(bool countNow = false);
    // Add needs a source and a type, Delete a chosen graph, Empty a graph.
    void updateButtons();
    void applyBackground();
    void print(bool landscape);
    template <class T>
    T* designed(const char* name) const;

    bool m_pagingByCode = false;
    bool m_countPending = false;
    int m_seriesNumber = 0;
};

// Registers the graph window (created by class name) and the chart classes
// it stores.
void registerGraphClasses();
