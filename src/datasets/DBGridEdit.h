#pragma once
// TFormDBGridEdit: the grid's customize dialog. Five pages change the
// grid's fonts, colours, cell style and frozen columns, the set and order
// of its columns, each column's title, colour, alignment, width and font,
// and its function and signal lines. Every change reaches the grid at
// once; the grid itself puts back what it had when the dialog ends
// without OK (TEnhDBGrid::Customize).

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TColorComboBox;
class TColumn;
class TEnhDBGrid;
class TFont;
class TFontComboBox;

class TFormDBGridEdit : public QDialog {
    Q_OBJECT
public:
    explicit TFormDBGridEdit(QWidget* parent = nullptr);
    ~TFormDBGridEdit() override;

    // The grid being customized (set before showing).
    void SetGrid(TEnhDBGrid* grid) { m_grid = grid; }
    TEnhDBGrid* Grid() const { return m_grid; }

    // --- Controls (by their names) ---
    QTabWidget* PageControl = nullptr;
    QWidget *TabSheetGridProp = nullptr, *TabSheetSelField = nullptr, *TabSheetColProp = nullptr,
            *TabSheetConvert = nullptr, *TabSheetSignals = nullptr;
    QWidget* PanelBottom = nullptr;
    QPushButton *BtnSetDef = nullptr, *BtnReset = nullptr, *BtnOk = nullptr, *BtnCancel = nullptr;
    // Grid Properties
    TFontComboBox *CBFontNamData = nullptr, *CBFontNamTitle = nullptr;
    TColorComboBox *CBFontColData = nullptr, *CBFontColTitle = nullptr;
    QComboBox *CBFontSizeData = nullptr, *CBFontStyleData = nullptr, *CBFontSizeTitle = nullptr,
              *CBFontStyleTitle = nullptr, *CBCellStyle = nullptr;
    TColorComboBox *CBFixedColor = nullptr, *CBCellsColor = nullptr;
    QLineEdit* EditFixedCols = nullptr;
    QSpinBox* UpDownFixedCols = nullptr;
    // Fields selection
    QWidget* PanelLeftList = nullptr;
    QListWidget *LBAvailFields = nullptr, *LBShowCols = nullptr;
    QPushButton *BtnSelFToR = nullptr, *BtnSelFToRR = nullptr, *BtnSelFToL = nullptr, *BtnSelFToLL = nullptr,
                *BtnShowAll = nullptr, *BtnNewCol = nullptr;
    // Columns Properties
    QTreeWidget* ListViewColProp = nullptr;
    QWidget* PanelColPropB = nullptr;
    QLineEdit* EditColTitle = nullptr;
    TColorComboBox *CBColColor = nullptr, *CBColFontColor = nullptr;
    QComboBox *CBColAlign = nullptr, *CBColFontSize = nullptr, *CBColFontStyle = nullptr;
    QSlider* TBColWidth = nullptr;
    TFontComboBox* CBColFontName = nullptr;
    // Functions
    QTreeWidget* ListViewConvert = nullptr;
    QPushButton *BtnNewConvert = nullptr, *BtnDelConvert = nullptr;
    QWidget* PanelConvertC = nullptr;
    QComboBox *CBConvertColumn = nullptr, *CBConvertCond = nullptr, *CBConvertVal = nullptr, *CBConvertFunc = nullptr,
              *CBConvertParm1 = nullptr, *CBConvertParm2 = nullptr;
    QLabel *LabelFC = nullptr, *LabelFV = nullptr;
    // Signals
    QTreeWidget* ListViewSignals = nullptr;
    QPushButton *BtnNewSignal = nullptr, *BtnDelSignal = nullptr;
    QWidget* PanelSignalC = nullptr;
    QComboBox *CBSignalColumn = nullptr, *CBSignalCond = nullptr, *CBSignalVal = nullptr;
    TColorComboBox *CBSignalColorCell = nullptr, *CBSignalColorFont = nullptr;

    // --- Handlers ---
    void FormShow();
    void FormResize();
    void PageControlChange();
    void LoadFromGrid();
    void BtnSetDefClick();
    void BtnResetClick();
    void CBFontNamDataChange();
    void CBFontNamTitleChange();
    // The cell style, both colours and the frozen columns (`sender`: the
    // control that changed; nullptr applies them all).
    void CBFixedColorChange(QObject* sender = nullptr);
    void LBAvailFieldsDblClick();
    void LBShowColsDblClick();
    void BtnSelFToRClick();
    void BtnSelFToRRClick();
    void BtnSelFToLClick();
    void BtnSelFToLLClick();
    void BtnShowAllClick();
    void BtnNewColClick();
    // Moves the shown entry `from` (and its column) to the place of `to`.
    void LBShowColsDragDrop(int from, int to);
    void ListViewColPropChange();
    void EditColTitleChange();
    void ListViewConvertChange();
    void BtnNewConvertClick();
    void BtnDelConvertClick();
    void CBConvertColumnChange(QObject* sender);
    void ListViewSignalsChange();
    void BtnNewSignalClick();
    void BtnDelSignalClick();
    void CBSignalColumnChange(QObject* sender);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildGridPage();
    void buildFieldsPage();
    void buildColumnsPage();
    void buildFunctionsPage();
    void buildSignalsPage();
    void fillFontControls(const TFont& font, TFontComboBox* name, TColorComboBox* color, QComboBox* size,
                          QComboBox* style);
    void applyFontControls(TFont& font, TFontComboBox* name, TColorComboBox* color, QComboBox* size, QComboBox* style);
    void showEntry(int index);
    void hideEntry(int index);
    void refreshColPropRow(QTreeWidgetItem* item);
    TColumn* columnOfRow(QTreeWidgetItem* item) const;
    void rewriteConvertLine(QTreeWidgetItem* item);
    void rewriteSignalLine(QTreeWidgetItem* item);
    void fillLineLists();

    TEnhDBGrid* m_grid = nullptr;
    bool m_loading = true;
    bool m_updating = false;
    bool m_shown = false;
};
