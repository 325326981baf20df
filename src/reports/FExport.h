#pragma once
// TFormExportPrint: the "Data Export / Print" dialog on a data grid. The
// user picks and orders the grid's fields, then exports them (delimited
// text, the old binary spreadsheet file, the desktop's spreadsheet
// program, HTML, a new Paradox, dBASE or FoxPro table, an existing table
// or the clipboard) or prints them as the default grid report. Its
// settings can be kept as named export filters, stored by the caller as
// the filter list's component stream.
//
// Exports walk the dataset from its first record, show their progress and
// stop on Cancel (the Cancel button while an export runs, or Esc); an
// export that did not end well says what happened and keeps no half-made
// file or table.

#include "core/childwin/FDlgVoid.h"
#include "platform/classlib/Component.h"
#include "platform/classlib/Font.h"
#include "platform/classlib/UiService.h"
#include "reports/ExportFilters.h"
#include "reports/ExportRows.h"

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TDataSet;
class TDBGrid;
class TExcelExporter;
class TExcelOLESender;
class TFormDefaultReport;
class TFormHtmlExporter;
class TImageComboBox;
class TImageList;
class TListItem;
class TListView;
class TTable;

// Shows the table picker and, on OK, calls `use` with the picked database
// and table while the picker still holds its connection; true on OK.
using TExportTablePicker = std::function<bool(
    QWidget* parent, const std::function<void(const QString& databaseName, const QString& tableName)>& use)>;
// The table picker the "Existing Table" export shows (set by the program;
// none: that export says it is not available).
void SetExportTablePicker(TExportTablePicker picker);

class TFormExportPrint : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    // The export targets, in the order of CBExportMode.
    enum TExportTarget {
        etText, etXls, etSpreadsheet, etHtml, etParadox, etDBase, etFoxPro, etExistingTable, etClipboard
    };

    explicit TFormExportPrint(QWidget* parent = nullptr);
    ~TFormExportPrint() override;

    // --- Set by the caller ---
    TDBGrid* Grid = nullptr;
    // The save dialog's options to use (the main window's; not owned); the
    // dialog keeps its own when none is set.
    TFileDialogOptions* FileDialog = nullptr;
    // No filter stream: the filter panel, the name, Save and OK are hidden.
    bool GridOnly = false;

    // --- State ---
    TDataSet* SourceDataSet() const { return m_sourceDataSet; }
    bool FiltersModified() const { return m_filtersModified; }
    TFont& TitleFont() { return m_titleFont; }
    TFont& DataFont() { return m_dataFont; }

    void LoadFilters(QIODevice& stream);
    void SaveFilters(QIODevice& stream);

    // --- Components ---
    TListView* ListViewExports() const { return m_listViewExports; }
    QLineEdit* EditName() const { return m_editName; }
    QListWidget* CheckListFields() const { return m_checkListFields; }
    QLineEdit* EditSep() const { return m_editSep; }
    QCheckBox* CBQuoted() const { return m_cbQuoted; }
    TImageComboBox* CBExportMode() const { return m_cbExportMode; }
    QProgressBar* ProgressBar() const { return m_progressBar; }
    QSpinBox* UpDownVOff() const { return m_upDownVOff; }
    QSpinBox* UpDownHOff() const { return m_upDownHOff; }
    QSpinBox* UpDownBorder() const { return m_upDownBorder; }
    QCheckBox* CBPrnLand() const { return m_cbPrnLand; }
    QCheckBox* CBPrnGrid() const { return m_cbPrnGrid; }
    QCheckBox* CBPrnShort() const { return m_cbPrnShort; }
    QRadioButton* RBPrnNormal() const { return m_rbPrnNormal; }
    QRadioButton* RBPrnCenter() const { return m_rbPrnCenter; }
    QRadioButton* RBPrnStretch() const { return m_rbPrnStretch; }
    QPushButton* BtnSave() const { return m_btnSave; }
    QPushButton* BtnOk() const { return m_btnOk; }
    QPushButton* BtnCancel() const { return m_btnCancel; }
    QPushButton* BtnFontTitle() const { return m_btnFontTitle; }
    QPushButton* BtnFontData() const { return m_btnFontData; }
    QLabel* LabelNameFilt() const { return m_labelNameFilt; }
    QWidget* PatternPanTree() const { return m_patternPanTree; }
    TExcelExporter* ExcelExporter() const { return m_excelExporter; }
    TExcelOLESender* ExcelOLESend() const { return m_excelOLESend; }
    TImageList* ImageListExp() const { return m_imageListExp; }

    // The field list as it stands, and the checked columns in list order.
    std::vector<TExportFieldEntry> FieldEntries() const;
    void SetFieldEntries(const std::vector<TExportFieldEntry>& entries);
    std::vector<TExportColumn> CheckedColumns() const;
    // The dialog's settings as a filter holds them, and setting them.
    TExportFilterSettings CurrentSettings() const;
    void ApplySettings(const TExportFilterSettings& settings);

    // Progress and Cancel of the export that runs (tests cancel through it).
    TExportProgress* RunningExport() const { return m_running; }
    // Called with each progress report of a running export (tests).
    std::function<void(qint64 position, qint64 maximum)> OnExportProgress;

    // --- Handlers ---
    void FormShow();
    void BtnAllClick();
    void BtnClearClick();
    void BtnMoveUpClick();
    void BtnMoveDnClick();
    void BtnSaveClick();
    void ListViewExportsDblClick();
    void ListViewExportsDelete();
    void BtnExportClick();
    void BtnPrintClick();
    void BtnFontTitleClick();
    void BtnFontDataClick();
    void BtnCancelClick();

    // --- The exports (BtnExportClick runs the one chosen) ---
    void ExportText();
    void ExportXls();
    void SendToExcel();
    void ExportHtml();
    void ExportNewTable(int kind);
    void ExportExistingTable();
    void CopyToClipboard();
    // Points the HTML exporter's table at the checked fields of the
    // dataset, from its first record, and names it; false when that failed
    // (the reason was shown).
    bool PrepareHtmlExporter(TFormHtmlExporter& exporter);
    // Sets up the default grid report as the print settings say.
    void ConfigureReport(TFormDefaultReport& report);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    QWidget* buildFieldsPanel();
    QWidget* buildExportPage();
    QWidget* buildPrintPage();
    void fillImages();
    void fieldsFromGrid();
    std::vector<TExportFieldEntry> gridColumns() const;
    void selectField(int row);
    void swapFields(int a, int b);
    void updateFontHints();
    void editFont(TFont& font, QPushButton* button);
    // Runs an export with progress and Cancel; errors end it with a message.
    void runExport(const std::function<void(TExportProgress&)>& work);
    void reportResult(const TExportResult& result, const QString& target);
    TFileDialogOptions& fileDialog();
    // A chosen save name; empty when the user cancelled.
    QString chooseFile(const QString& filter, const QStringList& extensions, bool restoreFilter);
    bool haveData();
    void setRunning(bool running);

    TComponent m_owner;
    TDataSet* m_sourceDataSet = nullptr;
    bool m_filtersModified = false;
    bool m_shown = false;
    bool m_closingByBox = false;
    TFont m_titleFont;
    TFont m_dataFont;
    TFileDialogOptions m_ownFileDialog;
    TExportProgress* m_running = nullptr;

    QWidget* m_patternPanTree = nullptr;
    QWidget* m_patternPanel = nullptr;
    TListView* m_listViewExports = nullptr;
    QLabel* m_labelNameFilt = nullptr;
    QLineEdit* m_editName = nullptr;
    QPushButton* m_btnSave = nullptr;
    QLabel* m_labelFields = nullptr;
    QListWidget* m_checkListFields = nullptr;
    QTabWidget* m_pageControl = nullptr;
    QLineEdit* m_editSep = nullptr;
    QCheckBox* m_cbQuoted = nullptr;
    TImageComboBox* m_cbExportMode = nullptr;
    QPushButton* m_btnExport = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_btnFontTitle = nullptr;
    QPushButton* m_btnFontData = nullptr;
    QSpinBox* m_upDownVOff = nullptr;
    QSpinBox* m_upDownHOff = nullptr;
    QSpinBox* m_upDownBorder = nullptr;
    QCheckBox* m_cbPrnLand = nullptr;
    QCheckBox* m_cbPrnGrid = nullptr;
    QCheckBox* m_cbPrnShort = nullptr;
    QRadioButton* m_rbPrnNormal = nullptr;
    QRadioButton* m_rbPrnCenter = nullptr;
    QRadioButton* m_rbPrnStretch = nullptr;
    QPushButton* m_btnPrint = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    TExcelExporter* m_excelExporter = nullptr;
    TExcelOLESender* m_excelOLESend = nullptr;
    TImageList* m_imageListExp = nullptr;
    TTable* m_tableExp = nullptr;
};

// The export and print dialog on `grid` as the main window runs it: the
// filters are read from `filterStream` (none: grid only), `caption` names
// the filter; when the filters were changed and kept, the stream is
// emptied and the filters written to it. True when the stream changed.
bool RunExportPrintDialog(TComponent* grid, QIODevice* filterStream, const QString& caption);
