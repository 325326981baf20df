#pragma once
// Two ways of carrying a dataset into a spreadsheet, one title row and one
// row per record:
//
// TExcelExporter writes a worksheet file of the old binary spreadsheet
// kind by itself, record by record (no spreadsheet program needed).
//
// TExcelOLESender hands the rows to the desktop's spreadsheet program.
// There is no automation interface to drive on this desktop, so it writes
// the rows into a new .xlsx workbook in a private folder of the program and,
// when made visible, opens that workbook with the desktop's handler for
// .xlsx files. "Connected" means such a handler exists and the new workbook
// with its worksheet was made. A workbook already open in a running
// spreadsheet program cannot be reached: every hand-off is a new workbook.

#include "platform/classlib/Component.h"
#include "platform/classlib/Event.h"
#include "platform/classlib/Font.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TDataSet;
class TField;

enum TExcelFileFormat { eff30, eff40, eff50 };

// Sender and the number of records about to be written.
using TExcelBeginExportEvent = TEvent<TObject*, int>;

class TExcelExporter : public TComponent {
    QV_CLASS(TExcelExporter)
public:
    // The most rows the file format addresses (row numbers are 16 bits).
    static constexpr int kMaxRows = 65536;
    // The most characters a label cell holds.
    static constexpr int kMaxLabelLength = 255;

    explicit TExcelExporter(TComponent* owner = nullptr);

    TExcelFileFormat FileFormat() const { return m_fileFormat; }
    void SetFileFormat(TExcelFileFormat format) { m_fileFormat = format; }

    // Writes the fields of `dataSet` named in `fieldNames` (all its fields
    // when null) with `titles` as the title row (the field names when null)
    // into `fileName`, replacing it only once the whole file is written.
    // A dataset that cannot be opened ends the export quietly with no file.
    // Raises EWriteError when the file cannot be written and when the
    // dataset has more records than the format holds (naming the record);
    // the previous file is then kept.
    void ExportDataSet(TDataSet* dataSet, const QString& fileName, const QStringList* titles = nullptr,
                       const QStringList* fieldNames = nullptr);

    // Texts of the last export that were cut to 255 characters.
    int CutLabels() const { return m_cutLabels; }
    // Asks a running export to stop (from OnExportRecord or a progress
    // window): it stops before the next record and writes no file.
    void Cancel() { m_cancelled = true; }
    // Whether the last export was cancelled.
    bool Cancelled() const { return m_cancelled; }

    TExcelBeginExportEvent OnBeginExport;
    TEvent<TObject*> OnExportRecord;

private:
    TExcelFileFormat m_fileFormat = eff50;
    int m_cutLabels = 0;
    bool m_cancelled = false;
};

// The desktop's default application for .xlsx files (its desktop file
// name), or empty when there is none.
using TSpreadsheetHandlerLookup = std::function<QString()>;
// Opens a file with the desktop's default application; true on success.
using TSpreadsheetOpener = std::function<bool(const QString& path)>;
// The path of a new workbook file; empty when none can be made.
using TWorkbookPathMaker = std::function<QString()>;

// The MIME type of .xlsx workbooks.
QString XlsxMimeType();
// Asks xdg-mime for the default application of .xlsx workbooks.
QString QueryDesktopSpreadsheetHandler();

class TExcelOLESender : public TComponent {
    QV_CLASS(TExcelOLESender)
public:
    // The most rows and the longest text a worksheet cell holds.
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxTextLength = 32767;

    explicit TExcelOLESender(TComponent* owner = nullptr);
    ~TExcelOLESender() override;

    TFont* TitleFont() { return &m_titleFont; }
    void SetTitleFont(const TFont& font) { m_titleFont = font; }
    TFont* CellFont() { return &m_cellFont; }
    void SetCellFont(const TFont& font) { m_cellFont = font; }
    bool IgnoreFont() const { return m_ignoreFont; }
    void SetIgnoreFont(bool ignore) { m_ignoreFont = ignore; }
    bool Visible() const { return m_visible; }
    // Making it visible while connected writes the workbook out and opens
    // it with the spreadsheet handler; the hand-off then ends the
    // connection (the next rows need Connect again).
    void SetVisible(bool visible);

    // Finds the spreadsheet handler and makes a new workbook with a
    // worksheet; shows a message and stays unconnected when either fails.
    void Connect();
    bool Connected() const { return m_connected; }
    // Fills the worksheet; does nothing unless connected.
    void SendDataSet(TDataSet* dataSet, const QStringList* fieldNames = nullptr, const QStringList* titles = nullptr);
    // The workbook of the current (or last) connection.
    QString WorkbookPath() const { return m_workbookPath; }
    // Texts of the last SendDataSet cut to the cell limit.
    int CutTexts() const { return m_cutTexts; }
    // Asks a running SendDataSet to stop before the next record (the rows
    // sent so far stay in the worksheet).
    void Cancel() { m_cancelled = true; }
    bool Cancelled() const { return m_cancelled; }

    // Replace the handler lookup and the opener (tests, other desktops).
    void SetHandlerLookup(TSpreadsheetHandlerLookup lookup) { m_lookup = std::move(lookup); }
    void SetOpener(TSpreadsheetOpener opener) { m_opener = std::move(opener); }
    // By default a new file in a private folder of the program.
    void SetWorkbookPathMaker(TWorkbookPathMaker maker) { m_pathMaker = std::move(maker); }

    TExcelBeginExportEvent OnBeginExport;
    TEvent<TObject*> OnExportRecord;

private:
    struct Workbook;
    void disconnect();
    void handOff();

    TFont m_titleFont;
    TFont m_cellFont;
    bool m_ignoreFont = true;
    bool m_visible = false;
    bool m_connected = false;
    bool m_cancelled = false;
    int m_cutTexts = 0;
    QString m_workbookPath;
    std::unique_ptr<Workbook> m_workbook;
    TSpreadsheetHandlerLookup m_lookup;
    TSpreadsheetOpener m_opener;
    TWorkbookPathMaker m_pathMaker;
};

void registerExcelExportClasses();
