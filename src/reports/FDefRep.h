#pragma once
// TFormDefaultReport: the ready-made report of a grid's fields. It carries
// a report (the program's frame: page header with the logo, title, date
// and page number; title band; page footer), a column header band whose
// picture holds the column titles and a detail band whose picture holds
// one record, both drawn by its record painter, and previews it in the
// program's preview window. It is never shown itself.
//
// The export and print dialog sets the dataset, the title, the orientation
// and the painter's properties, then calls RunReport.

#include "platform/classlib/Component.h"
#include "reports/ReportFrame.h"

#include <QString>

class TDataSet;
class TDBRecordPainter;
class TQRBand;
class TQRImage;
class TQuickRep;

class TFormDefaultReport : public TComponent {
public:
    explicit TFormDefaultReport(TComponent* owner = nullptr);
    ~TFormDefaultReport() override;

    // --- Set by the caller before the run ---
    TDataSet* ReportDataSet() const { return m_reportDataSet; }
    void SetReportDataSet(TDataSet* dataSet);
    const QString& Title() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }
    bool Landscape() const { return m_landscape; }
    void SetLandscape(bool landscape) { m_landscape = landscape; }
    // The folder of "RepLogo.Ini" and "ShortCap.TXT": the Res folder beside
    // the program unless set.
    QString ResFolder() const;
    void SetResFolder(const QString& folder) { m_resFolder = folder; }

    // --- Components ---
    TQuickRep* QuickReport = nullptr;
    TReportFrame Frame;
    TQRBand* ColumnHeaderBand = nullptr;
    TQRImage* QRImageHeader = nullptr;
    TQRBand* DetailBand = nullptr;
    TQRImage* QRImageRec = nullptr;
    TDBRecordPainter* DBRecordPainter = nullptr;

    // Builds the report and previews it; returns when the preview closes.
    void RunReport();
    // The steps of RunReport before the preview: the report's dataset,
    // title and orientation, the Res files, and the bands sized to the
    // painter's measures.
    void PrepareReport();
    // Reads the logo ("RepLogo.Ini") and the short titles ("ShortCap.TXT").
    void LoadReportFiles();

    // --- Handlers ---
    void DetailBandBeforePrint(TQRBand* sender, bool& printBand);
    void QuickReportPreview(TQuickRep* report);

    void Notification(TComponent* component, TOperation operation) override;

private:
    TDataSet* m_reportDataSet = nullptr;
    QString m_title;
    bool m_landscape = false;
    QString m_resFolder;
};
