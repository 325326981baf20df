#pragma once
// TFormHtmlExporter: the "HTML Preview" window of the export dialog. The
// export dialog fills MemoTable with the rows to publish and names the
// table; the window shows the first 20 records as an HTML table in a
// local-only browser, saves the whole table as an HTML file, or hands the
// whole table to the desktop's web browser.
//
// The preview file lives in a private folder of the program and is
// removed when the window closes. A file handed to the web browser is a
// separate one: the browser may read it after the hand-off returned, so it
// stays (in the private folder) until the program ends.

#include "core/childwin/FDlgVoid.h"
#include "platform/classlib/Component.h"
#include "reports/HtmlTableProducer.h"

#include <functional>

class QCheckBox;
class QLabel;
class QSlider;
class QToolButton;
class TMemoTable;
class TPatternHolder;
class TPatternPanel;
class TStringHolder;
class TViewerBrowser;
struct TFileDialogOptions;

class TFormHtmlExporter : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    static constexpr int kPreviewRows = 20;
    static const QString SaveFilter;

    explicit TFormHtmlExporter(QWidget* parent = nullptr);
    ~TFormHtmlExporter() override;

    // The save dialog's options to use (the main window's; not owned). The
    // window keeps its own when none is set.
    TFileDialogOptions* FileDialog = nullptr;
    // The preview file.
    QString TempFileName;
    // Opens a file with the desktop's default program; true on success.
    // By default the shell's "open" (tests replace it).
    std::function<bool(const QString& path)> OpenWithShell;

    void SetPatternHolder(TPatternHolder* holder);

    // --- Components ---
    TPatternPanel* PanelTop() const { return m_panelTop; }
    TPatternPanel* PanelClient() const { return m_panelClient; }
    QToolButton* BtnRefresh() const { return m_btnRefresh; }
    QCheckBox* CBShowGrid() const { return m_cbShowGrid; }
    QSlider* TrackBarWidth() const { return m_trackBarWidth; }
    QLabel* LabelWidth() const { return m_labelWidth; }
    QToolButton* BtnSave() const { return m_btnSave; }
    QToolButton* BtnExplorer() const { return m_btnExplorer; }
    QToolButton* BtnClose() const { return m_btnClose; }
    TViewerBrowser* WebBrowser() const { return m_webBrowser; }
    TMemoTable* MemoTable() const { return m_memoTable; }
    TDataSetTableProducer& DataSetProducer() { return m_producer; }
    TStringHolder* SHContent() const { return m_shContent; }
    // The last file handed to the web browser (empty before).
    const QString& BrowserFileName() const { return m_browserFileName; }

    // --- Handlers ---
    void BtnRefreshClick();
    void CBShowGridClick();
    void TrackBarWidthChange();
    // Raise EWriteError when the file cannot be written.
    void BtnSaveClick();
    void BtnExplorerClick();
    void BtnCloseClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void FormClose();
    // Writes the table (at most `maxRows`, -1 for all) from the first
    // record into `path`, replacing it whole.
    void writeTable(const QString& path, int maxRows);
    // Runs a handler; an error is shown, not thrown into the event loop.
    void guarded(void (TFormHtmlExporter::*handler)());

    TComponent m_owner;
    TPatternPanel* m_panelTop = nullptr;
    TPatternPanel* m_panelClient = nullptr;
    QToolButton* m_btnRefresh = nullptr;
    QCheckBox* m_cbShowGrid = nullptr;
    QLabel* m_label1 = nullptr;
    QSlider* m_trackBarWidth = nullptr;
    QLabel* m_labelWidth = nullptr;
    QToolButton* m_btnSave = nullptr;
    QToolButton* m_btnExplorer = nullptr;
    QToolButton* m_btnClose = nullptr;
    TViewerBrowser* m_webBrowser = nullptr;
    TMemoTable* m_memoTable = nullptr;
    TStringHolder* m_shContent = nullptr;
    TDataSetTableProducer m_producer;
    QString m_browserFileName;
};
