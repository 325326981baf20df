#pragma once
// TFormReportPreview: the one report preview window of the program. Every
// report shows its pages here: the report's preview event hands the report
// to the window (ShowReport), which attaches its preview control to the
// report's printer object and shows itself; the report's preview operation
// returns when the window closes. In the window the user pages, zooms,
// sets the copies and the printer, prints, saves the report as a saved
// report file and mails it. Save and Mail wait until the report is
// complete; so does Print, which runs the report again.

#include "platform/classlib/Component.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QToolButton;
class TMAPISender;
class TQRPreview;
class TQRPrinter;
class TQuickRep;

class TFormReportPreview : public TQtComponent<QWidget> {
    Q_OBJECT
public:
    explicit TFormReportPreview(TComponent* owner = nullptr);
    ~TFormReportPreview() override;

    // The report whose pages the window shows (not owned), or none.
    TQuickRep* ActiveReport() const { return m_activeReport; }
    // What a report's preview event does: remember the report, attach the
    // preview control to its printer object, show the window.
    void ShowReport(TQuickRep* report);

    // --- Components ---
    TQRPreview* QRPreview = nullptr;
    QWidget* PanelButt = nullptr;
    QPushButton* BtnSetPrinter = nullptr;
    QPushButton* BitPrint = nullptr;
    QPushButton* BtnSave = nullptr;
    QPushButton* BtnSend = nullptr;
    QPushButton* BtnClose = nullptr;
    QLabel* Label1 = nullptr;
    // "Page N of M" of the page shown.
    QLabel* LabelPage = nullptr;
    // The copies, 1 to 32 (an edit with its up-down in one control).
    QSpinBox* UpDownNCopies = nullptr;
    QToolButton* BtnFirst = nullptr;
    QToolButton* BtnPrior = nullptr;
    QToolButton* BtnNext = nullptr;
    QToolButton* BtnLast = nullptr;
    QToolButton* BtnZToFit = nullptr;
    QToolButton* BtnZ100x100 = nullptr;
    QToolButton* BtnZPageW = nullptr;
    QWidget* PanelProgress = nullptr;
    QProgressBar* ProgressBar = nullptr;
    TMAPISender* MAPISender = nullptr;

    // The filter of the save dialog.
    static QString SaveDialogFilter();

    // --- Handlers ---
    void FormShow();
    void FormClose();
    void QRPreviewPageAvailable(int pageCount);
    void QRPreviewProgressUpdate(int percent);
    void BtnFirstClick();
    void BtnPriorClick();
    void BtnNextClick();
    void BtnLastClick();
    void BtnZ100x100Click();
    void BtnZToFitClick();
    void BtnZPageWClick();
    void BtnSetPrinterClick();
    void BtnPrintClick();
    void BtnSaveClick();
    void BtnSendClick();
    void BtnCloseClick();

    void Notification(TComponent* component, TOperation operation) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TQRPrinter* printer() const;
    bool reportFinished() const;
    // Enables the commands that need a complete report.
    void updateCommands();
    void updatePageLabel();
    void detachPrinter();

    TQuickRep* m_activeReport = nullptr;
    QPointer<TQRPrinter> m_printer;
    QString m_saveFolder; // where the last report was saved in this run
};

// The program's one preview window, made on first use and freed when the
// application quits.
TFormReportPreview* FormReportPreview();
