#pragma once
// TFormANLObjInspect ("Module Definition"): the run-time designer of
// analysis modules. The tree shows the module's sheets with their grids,
// charts and labels, and its non-visual components by kind; the tool bar
// makes new sheets (in one of seven panel layouts) and non-visual
// components, places grids, charts and labels on a panel the user clicks,
// deletes, cuts, copies and pastes components.
//
// While attached the module is in design mode and the inspector holds some
// of its events (its keys, the page control's change, clicks on panels,
// grids, charts and labels); detaching gives the components back the
// handlers they had.

#include "analysis/anldesign/DesignerFrame.h"

#include "platform/controls/ControlTypes.h"

#include <map>
#include <vector>

class QToolButton;
struct TPasteKinds;
class TControl;
class TDBChart;
class TEnhDBGrid;
class TFormNVXChildCustom;
class TLabel;
class TPageControl;
class TPanel;
class TSplitter;
class TTabSheet;
class TWinControl;

class TFormANLObjInspect : public TInspectorFrame {
    Q_OBJECT
public:
    // The tree's images.
    enum TImage {
        imgModule = 0, imgGroup = 1, imgPanels = 2, imgSheet = 3, imgGrid = 4, imgChart = 5, imgLabel = 6,
        imgDataSource = 7, imgQuery = 8, imgMemoTable = 9, imgFieldsCalc = 10, imgMasterCalc = 11, imgMixer = 12
    };
    // The fixed nodes by index (0 the root).
    enum TGroup {
        grpPanels = 1, grpDataSources, grpQueries, grpMemoTables, grpFieldsCalc, grpMasterCalc, grpMixers
    };
    // The sheet layouts of TFormSelSheetType.
    enum TLayout { lySimple, lyDouble, lyTriple, lyY, lyT, lyK, lyX };

    explicit TFormANLObjInspect(QWidget* parent = nullptr);
    ~TFormANLObjInspect() override;

    TFormNVXChildCustom* Module() const;
    void AttachModule(TFormNVXChildCustom* module);
    void DetachModule(TFormNVXChildCustom* module);

    TTreeNode* FixedNode(int index) const { return m_fixed[index]; }
    // The first free prefix<n> among the module's components.
    QString UniqueName(const QString& prefix) const;

    // --- Tool buttons ---
    QToolButton* Button(const QString& name) const;

    // The layout chooser of "New Panel": the chosen layout, or -1 on
    // Cancel. Shows TFormSelSheetType unless replaced (tests).
    std::function<int()> ChooseSheetLayout;

    // --- Published handlers ---
    void BtnNewSheetClick();
    void BtnNewDSClick();
    void BtnNewQueryClick();
    void BtnNewMTableClick();
    void BtnNewCalcFuncClick();
    void BtnNewMastCalcClick();
    void BtnNewMixerClick();
    void BtnCutClick();
    void BtnCopyClick();
    void BtnPasteClick();
    void BtnDeleteClick();
    void BtnOpenDSClick();
    void BtnCloseDSClick();
    // Handlers given to the module's components.
    void ModuleKeyDown(TObject* sender, quint16& key, TShiftState shift);
    void PageChange();
    void PlacePendingComponent(TPanel* panel);
    void GridClick(TEnhDBGrid* grid);
    void ChartClick(TDBChart* chart);
    void LabelClick(TLabel* label);

    // --- Building ---
    void BuildSheetLayout(TTabSheet* sheet, int layout);
    TPanel* MakePanel(TWinControl* parent, TAlign align);
    TSplitter* MakeSplitter(TWinControl* parent, TAlign align);
    TPanel* splitInTwo(TWinControl* parent, TAlign align);
    TPanel* splitOuterPanel(TWinControl* parent, TAlign align, TAlign innerAlign);
    // Names a pasted component and gives it its node (see the paste rule);
    // a component of no kind the tree shows is refused, said and freed.
    bool AddPastedComponent(TComponent* component, const QString& storedName);
    // What a paste into a module may create: the six non-visual kinds.
    static const TPasteKinds& PasteKinds();

    // The tab sheet that holds a control (nullptr when none).
    static TTabSheet* EnclosingSheet(const TControl* control);

protected:
    QString ObjectPrefix() const override { return QStringLiteral("[Anl] "); }
    void AttachWindow(TFormNVXChildVoid* window) override;
    void DetachWindow(TFormNVXChildVoid* window) override;
    QString PageForNode(TTreeNode* node) override;
    void UpdateButtons(TTreeNode* node) override;
    void CloseDataSets() override;
    void WindowDestroyed() override;
    bool DesignDone(IMainServices& services, TFormNVXChildVoid* window, const TDesignOutcome& outcome) override;

private:
    struct TKind;
    static const std::vector<TKind>& kinds();
    static const TKind* kindOf(const TComponent* component);
    void buildButtons();
    // Puts the selected non-visual component on the clipboard; false when nothing was copied.
    bool copySelected();
    void setPlacementEnabled(bool on);
    void releasePlacement();
    void controlClicked(TControl* control);
    TPageControl* pageControl() const;
    TTreeNode* nodeOf(const TComponent* component) const;
    TTreeNode* addComponentNode(TTreeNode* parent, TComponent* component, int image, const QString& text);
    template <class T>
    T* newNonVisual(const QString& prefix);
    void addNonVisualNode(TComponent* component, bool select);
    void hookGrid(TEnhDBGrid* grid);
    void hookChart(TDBChart* chart);
    void hookLabel(TLabel* label);
    void hookPanel(TPanel* panel);
    void showTabsByCount();
    // Keeps the handlers a component had before the inspector's hooks.
    void keepHandlers(TComponent* component);

    TTreeNode* m_fixed[8] = {};
    QHash<QString, QToolButton*> m_buttons;
    // Puts back the handlers of a component as they were before attaching.
    std::map<const TComponent*, std::function<void()>> m_restore;
};

// Registers the pages of the module inspector in the page registry.
void registerAnlFormPage();
