#pragma once
// TFormReportPreview: the one window of the viewer program. It opens a
// saved report file (named on the command line or chosen in the open
// dialog) into its own printer object, shows its pages in the preview
// control, pages, zooms (whole page, 100 %, page width; the chosen mode is
// applied again when the window is resized) and prints the stored pages on
// the printer or into the file chosen in the print dialog. It reads no
// settings and writes nothing. Until a report is open it shows no page and
// its page, zoom and print commands are disabled.
//
// The main program's report preview has a class of the same name; the
// viewer's lives in its own namespace so that the two never meet.

#include "platform/classlib/Component.h"
#include "viewer/PageLabelText.h"

#include <QStringList>
#include <QWidget>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class TQRPreview;
class TQRPrinter;

namespace skellan {

class TFormReportPreview : public TQtComponent<QWidget> {
    Q_OBJECT
public:
    enum ZoomModes { zmNone = 0, zmWholePage = 1, zm100 = 2, zmPageWidth = 3 };

    // `arguments`: the command line after the program's name; the first
    // one names the file opened when the window is first shown.
    explicit TFormReportPreview(const QStringList& arguments = {}, TComponent* owner = nullptr);
    ~TFormReportPreview() override;

    TQRPrinter* ReportPrinter() const { return m_reportPrinter.get(); }
    int ZoomMode() const { return m_zoomMode; }
    // The file shown, empty before one was opened.
    const QString& FileName() const { return m_fileName; }

    // Opens a saved report file; a file that cannot be opened is reported
    // and the window keeps what it showed. True when it was opened.
    bool OpenReportFile(const QString& path);

    // --- Components ---
    TQRPreview* QRPreview = nullptr;
    QWidget* PanelButt = nullptr;
    QPushButton* BtnOpen = nullptr;
    QPushButton* BitPrint = nullptr;
    QToolButton* BtnFirst = nullptr;
    QToolButton* BtnPrior = nullptr;
    QToolButton* BtnNext = nullptr;
    QToolButton* BtnLast = nullptr;
    QToolButton* BtnZToFit = nullptr;
    QToolButton* BtnZ100x100 = nullptr;
    QToolButton* BtnZPageW = nullptr;
    // "Page 2 of 5" while a report is open.
    QLabel* LabelPage = nullptr;
    QWidget* PanelProgress = nullptr;
    QProgressBar* ProgressBar = nullptr;

    // The open dialog's filter.
    static QString OpenDialogFilter();

    // --- Handlers ---
    void FormShow();
    void FormClose();
    void FormResize();
    void BtnOpenClick();
    void BtnPrintClick();
    void BtnFirstClick();
    void BtnPriorClick();
    void BtnNextClick();
    void BtnLastClick();
    void BtnZToFitClick();
    void BtnZ100x100Click();
    void BtnZPageWClick();
    void QRPreviewProgressUpdate(int percent);
    void QRPreviewPageAvailable(int pageCount);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Enables paging, zoom and print as the report and the page shown
    // allow, and shows the page number.
    void updateCommands();
    // Widens the page label when the report's page count has more digits
    // than the label was made for.
    void fitPageLabel();

    // Translated once: the label is set on every open and page turn.
    const PageLabelText m_pageLabelText{tr("Page %1 of %2")};
    std::unique_ptr<TQRPrinter> m_reportPrinter;
    QStringList m_arguments;
    QString m_fileName;
    int m_zoomMode = zmNone;
    bool m_shown = false;
    bool m_loadingFile = false; // inside OpenReportFile's load of the file
};

} // namespace skellan
