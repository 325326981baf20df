#pragma once
// TFormCustomReport: the custom report dialog. It edits a report definition
// (title, number of levels, orientation, a new page per master record and,
// per level, the database, the query, the key fields that link it to the
// level above, the fields with their column titles and the painter's
// look) and runs it into the program's report preview. The definition and
// the run live in TCustomReport; the dialog shows and changes it.
//
// The main window edits a report object with it (name and description in,
// LoadSettings, modal, on OK SaveSettings) and runs one on a dialog never
// shown (LoadSettings, RunReport).

#include "core/childwin/FDlgVoid.h"

#include <array>
#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QIODevice;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TColorComboBox;
class TCustomReport;
class TDBRecordPainter;
class TEnhQuery;
class TFont;

class TFormCustomReport : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    explicit TFormCustomReport(QWidget* parent = nullptr);
    ~TFormCustomReport() override;

    TCustomReport* Report() const { return m_report.get(); }

    // --- Called by the main window ---
    // False (and `error` names where it stopped) when the definition does
    // not load whole: it must then be neither run nor saved over.
    bool LoadSettings(QIODevice& stream, QString* error = nullptr);
    // False (and `error` says why) when the definition cannot be stored:
    // the stream is then left as it was.
    bool SaveSettings(QIODevice& stream, QString* error = nullptr);
    void RunReport();
    void LoadReportLogo();

    // --- Controls (named as designed) ---
    QWidget* PanelName = nullptr;
    QLineEdit* EditName = nullptr;
    QLineEdit* EditDesc = nullptr;
    QLineEdit* EditTitle = nullptr;
    QPushButton* BtnPrint = nullptr;
    QGroupBox* RGModalit = nullptr;
    QButtonGroup* ModeButtons = nullptr;
    QListWidget* ListBoxSett = nullptr;
    QLabel* LabelSett = nullptr;
    QCheckBox* CBPrnLand = nullptr;
    QCheckBox* CBForceNewPage = nullptr;
    QTabWidget* PageControl = nullptr;
    QComboBox* CBDataBase = nullptr;
    QPushButton* BtnQueryEditSQL = nullptr;
    QLineEdit* EditIndex = nullptr;
    // Says, under EditIndex, which key names no field of the level above
    // (hidden while the keys link, or the fields above are not known).
    QLabel* LabelIndexProblem = nullptr;
    QPlainTextEdit* MemoSQL = nullptr;
    QListWidget* CLBFields = nullptr;
    QLineEdit* EditTitCol = nullptr;
    QPushButton* BetReadFields = nullptr;
    QPushButton* BtnAll = nullptr;
    QPushButton* BtnClear = nullptr;
    QPushButton* BtnSetFld = nullptr;
    QRadioButton* RBPrnNormal = nullptr;
    QRadioButton* RBPrnCenter = nullptr;
    QRadioButton* RBPrnStretch = nullptr;
    QPushButton* BtnFontTitle = nullptr;
    QLabel* STFontTitle = nullptr;
    TColorComboBox* ColorCBTitle = nullptr;
    QPushButton* BtnFontData = nullptr;
    QLabel* STFontData = nullptr;
    TColorComboBox* ColorCBData = nullptr;
    QSpinBox* UpDownVOff = nullptr;
    QSpinBox* UpDownHOff = nullptr;
    QSpinBox* UpDownBorder = nullptr;
    QSpinBox* UpDownBandOff = nullptr;
    QCheckBox* CBPrnTit = nullptr;
    QCheckBox* CBPrnGridTitle = nullptr;
    QCheckBox* CBPrnGridData = nullptr;
    QCheckBox* CBPaintList = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;

    // The level picked in ListBoxSett (none at first).
    TEnhQuery* CurrentQuery = nullptr;
    TDBRecordPainter* CurrentPainter = nullptr;
    // Set while the field list is filled, so that the title edit does not
    // write back.
    bool Updating = false;

    // --- Handlers ---
    void RGModalitClick();
    void ListBoxSettClick();
    void CBDataBaseChange();
    void BtnQueryEditSQLClick();
    void EditIndexChange();
    void PageControlChange();
    void BetReadFieldsClick();
    void BtnAllClick();
    void BtnClearClick();
    void CLBFieldsClick();
    void EditTitColChange();
    void BtnSetFldClick();
    void BtnFontTitleClick();
    void BtnFontDataClick();
    void BtnPrintClick();
    void BtnOkClick();

private:
    void buildControls();
    QWidget* buildDataSourcePage();
    QWidget* buildFieldsPage();
    QWidget* buildPropertiesPage();
    // The definition's title, mode and options into the controls and back.
    void showDefinition();
    void takeDefinition();
    void showPainter();
    void editFont(TFont& font, QLabel* sample);
    int currentLevel() const;
    // The field names of a level's query, read once for its statement (its
    // detail left out, the query closed again); nothing when they cannot be
    // read, or are not known yet and `read` is false.
    std::optional<QStringList> fieldsOfLevel(int level, bool read);
    QStringList readFieldNames(TEnhQuery& query);
    // Why the Detail Index linking `level` to the level above cannot link
    // it, when the fields above are known ("" otherwise).
    QString indexProblem(int level, bool read);
    void showIndexProblem(bool read);
    // Runs `change` on the current painter (nothing without a level).
    template <class F>
    void onPainter(F change);

    std::unique_ptr<TCustomReport> m_report;
    struct TKnownFields {
        QString statement; // what the names were read for
        std::optional<QStringList> names;
    };
    std::array<TKnownFields, 4> m_knownFields;
    // The levels whose Detail Index was typed in this dialog.
    std::array<bool, 4> m_indexTyped{};
};
