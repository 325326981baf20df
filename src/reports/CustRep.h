#pragma once
// TCustomReport: the components of a custom report and its run. A custom
// report has one to four levels (master, detail, sub-detail and
// sub-sub-detail); each level is an enhanced query with a record painter
// that draws its column titles and its records. The report lays out the
// program's frame (CustRepFrame: page header with the logo, title band,
// page footer) and, per level, a header band and a record band whose
// pictures the level's painter draws.
//
// A level below the master is linked to the level above by the above
// query's DetailIndex, every key of which must be a field of the level
// above (else the report refuses to run, naming the key and the level).
// Its statement is built once before the report runs,
// with the key fields as bound parameters; for each record of the level
// above only the parameter values change and the query runs again (the
// statement is never written again per record).
//
// This component is the "FormCustomReport" of the stored definition: the
// painters name their queries as "FormCustomReport.QueryMaster" and so on,
// so the component's name must stay.

#include "platform/classlib/Component.h"
#include "reports/ReportFrame.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class QIODevice;
class TDBRecordPainter;
class TEnhQuery;
class TQRBand;
class TQRImage;
class TQuickRep;
class TReportDetailLink;

class TCustomReport : public TComponent {
public:
    static constexpr int kLevels = 4;
    // The level names as the dialog lists them.
    static const std::array<QString, kLevels> LevelNames;

    explicit TCustomReport(TComponent* owner = nullptr);
    ~TCustomReport() override;

    // --- The definition besides the components ---
    QString Title;
    // Number of levels below the master (0 to 3).
    int Mode = 0;
    bool Landscape = false;
    // A new page for every master record.
    bool ForceNewPage = false;

    // --- Components, by level (0 master ... 3 sub-sub-detail) ---
    std::array<TEnhQuery*, kLevels> Queries{};
    std::array<TDBRecordPainter*, kLevels> Painters{};
    TEnhQuery* QueryMaster() const { return Queries[0]; }
    TEnhQuery* QueryDetail() const { return Queries[1]; }
    TEnhQuery* QuerySubDetail() const { return Queries[2]; }
    TEnhQuery* QuerySubSubDetail() const { return Queries[3]; }

    TQuickRep* QuickReport = nullptr;
    TReportFrame Frame;
    // HeaderBandMaster (column header), HeaderBandDetail ... (group headers).
    std::array<TQRBand*, kLevels> HeaderBands{};
    // BandMaster (detail of the report), BandDetail ... (sub-details).
    std::array<TQRBand*, kLevels> RecordBands{};
    std::array<TQRImage*, kLevels> HeaderImages{};
    std::array<TQRImage*, kLevels> RecordImages{};

    // --- Settings stream (CustRepStream.cpp) ---
    // Reads a definition: an empty stream leaves the design defaults. The
    // first fault (a short stream, a title count beyond the title buffer, a
    // component that cannot be read) ends the reading; what was read
    // stays. False when the reading stopped at a fault, and `error` names
    // where (the title, the options, or the level and its component).
    // Each level is read into the report's own components, which keep
    // their names whatever name the stream stored for them.
    bool LoadSettings(QIODevice& stream, QString* error = nullptr);
    // Replaces the stream's content with the definition. Nothing is
    // written unless the whole definition can be stored: a title or text
    // that code page 1252 cannot hold, or a component whose stream does not
    // fit its 16-bit count, leaves the stream as it was and `error` says
    // why.
    bool SaveSettings(QIODevice& stream, QString* error = nullptr);

    // --- Running ---
    // The Res folder of "RepLogo.Ini": beside the program unless set.
    QString ResFolder() const;
    void SetResFolder(const QString& folder) { m_resFolder = folder; }
    void LoadReportLogo();
    // Builds the report from the definition: the bands of the levels in
    // use sized to their painters, the others collapsed; the detail queries
    // prepared for their masters' keys; the master query open. Raises the
    // database's error when a query cannot be built or opened.
    void PrepareReport();
    // PrepareReport, then the preview; returns when the preview closes.
    void RunReport();
    // Generates the pages without a preview (saving, printing, tests).
    void MakePages();
    // Closes the queries and gives back the design links between them.
    void FinishReport();

    // Sizes a level's bands to its painter's measures.
    static void FitBands(TDBRecordPainter* painter, TQRBand* headerBand, TQRImage* recordImage,
                         TQRImage* headerImage, TQRBand* recordBand);

    // How often the statements of the levels below the master were written
    // in the last run (once per level, plus the changes to and from a
    // master record with an empty key).
    int DetailStatementsWritten() const { return m_statementsWritten; }

    // Each level names the next one as its detail query, as designed.
    void LinkQueriesAsDesigned();

private:
    void buildLevel(int level, const QString& suffix, const QString& name);
    // Raises an error naming the key when the DetailIndex of the (open)
    // level above `level` names what is not one of its fields.
    void checkDetailKeys(int level);
    // PrepareReport, `generate`, and FinishReport also when it fails.
    void runBuilt(const std::function<void()>& generate);
    // The before-print event of a record band: the level's record picture,
    // then the level below runs for this record.
    void recordBandBeforePrint(int level);

    std::array<std::unique_ptr<TReportDetailLink>, kLevels> m_links;
    QString m_resFolder;
    int m_statementsWritten = 0;
    // The statements of the levels as they were before the run, given back
    // afterwards (a run writes the key conditions into them).
    std::array<QStringList, kLevels> m_designedSql;
    bool m_prepared = false;
};
