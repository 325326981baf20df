/*
 * Builds the four levels of a custom report and runs the report over them. The constructor creates
 * a query, a record painter, a header band and a record band for each level, with one picture in
 * each band, and then links the queries as designed. PrepareReport sizes the bands of the levels
 * in use and saves the designed statements. It then cuts the design links and puts detail links in
 * their place, working from the deepest level in use up to the master; FinishReport undoes all of
 * this. The before-print event of each record band paints its record and reruns the link of the
 * level below, and runBuilt pairs PrepareReport with FinishReport even when generation throws.
 */
#include "reports/CustRep.h"

#include "datasets/EnhQuery.h"
#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/FieldTypes.h"
#include "platform/report/QRBands.h"
#include "platform/report/QRControls.h"
#include "platform/report/QuickRep.h"
#include "reports/CustRepLink.h"
#include "reports/DBRecPnt.h"
#include "reports/FPreview.h"

namespace {
// Space above a level's pictures in their bands.
constexpr int kPictureTop = 4;
// The height of the bands of a level not in use.
constexpr int kCollapsed = 1;
} // namespace

// Indexed by level; these names appear in the error messages that name a level.
const std::array<QString, TCustomReport::kLevels> TCustomReport::LevelNames{
    QStringLiteral("Master"), QStringLiteral("Detail"), QStringLiteral("Sub Detail"), QStringLiteral("Sub Sub Detail")};

TCustomReport::TCustomReport(TComponent* owner) : TComponent(owner)
{
    SetName(QStringLiteral("FormCustomReport"));
    QuickReport = new TQuickRep(this);
    QuickReport->SetName(QStringLiteral("QuickReport"));
    Frame = TReportFrame::Create(this, QuickReport);

    buildLevel(0, QStringLiteral("Master"), QStringLiteral("Master"));
    buildLevel(1, QStringLiteral("Detail"), QStringLiteral("Detail"));
    buildLevel(2, QStringLiteral("SubDetail"), QStringLiteral("SubDetail"));
    buildLevel(3, QStringLiteral("SubSubDetail"), QStringLiteral("SubSubDetail"));
    // The queries start chained as designed, with the master as the report's dataset;
    // PrepareReport replaces these links for a run and FinishReport gives them back.
    LinkQueriesAsDesigned();
    QuickReport->SetDataSet(QueryMaster());
    // The preview event hands the report to the preview form, which shows it; Preview returns only
    // once that preview is detached.
    QuickReport->OnPreview = [](TQuickRep* report) { FormReportPreview()->ShowReport(report); };
}

TCustomReport::~TCustomReport() = default;

// Stores each component at index `level` of its array. Levels must be built in order, because a
// sub-detail's master is the record band of the level above, read from RecordBands.
void TCustomReport::buildLevel(int level, const QString& suffix, const QString& name)
{
    auto* query = new TEnhQuery(this);
    query->SetName(QStringLiteral("Query") + name);
    query->SetWhereBoolOp(QStringLiteral("AND"));
    Queries[size_t(level)] = query;

    auto* painter = new TDBRecordPainter(this);
    painter->SetName(QStringLiteral("DBRecPaint") + name);
    painter->SetDataSet(query);
    for (TFont* font : {painter->FontHead(), painter->FontRec()}) {
        font->SetName(QStringLiteral("Arial"));
        font->SetHeight(-11);
    }
    painter->FontHead()->SetStyle({fsBold});
    painter->FontRec()->SetStyle({});
    painter->SetHOffSet(10);
    painter->SetVOffSet(6);
    painter->SetMaxSizeToCent(5);
    Painters[size_t(level)] = painter;

    // The master's header is the report's column header; the other levels'
    // headers are printed with their records.
    auto* header = new TQRBand(this);
    header->SetName(QStringLiteral("HeaderBand") + suffix);
    header->SetBandType(level == 0 ? TQRBandType::rbColumnHeader : TQRBandType::rbGroupHeader);
    header->SetParentReport(QuickReport);
    TQRBand* record = nullptr;
    if (level == 0) {
        record = new TQRBand(this);
        record->SetBandType(TQRBandType::rbDetail);
    } else {
        auto* sub = new TQRSubDetail(this);
        sub->SetBandType(TQRBandType::rbSubDetail);
        sub->SetDataSet(query);
        // Level 1 hangs on the report itself, whose dataset is the master query; deeper levels
        // hang on the record band of the level above, which must already exist.
        sub->SetMaster(level == 1 ? static_cast<TComponent*>(QuickReport) : RecordBands[size_t(level - 1)]);
        sub->SetHeaderBand(header);
        sub->SetPrintIfEmpty(true);
        record = sub;
    }
    record->SetName(level == 0 ? QStringLiteral("BandMaster") : QStringLiteral("Band") + suffix);
    record->SetParentReport(QuickReport);
    // The level is captured by value, so each band's event paints its own level and reruns the
    // level below it.
    record->BeforePrint = [this, level](TQRBand*, bool&) { recordBandBeforePrint(level); };
    HeaderBands[size_t(level)] = header;
    RecordBands[size_t(level)] = record;

    auto* headerImage = new TQRImage(this);
    headerImage->SetName(level == 0 ? QStringLiteral("QRImageHeader") : QStringLiteral("QRImageHead") + suffix);
    headerImage->SetParentBand(header);
    auto* recordImage = new TQRImage(this);
    recordImage->SetName(level == 0 ? QStringLiteral("QRImageRec") : QStringLiteral("QRImageRec") + suffix);
    recordImage->SetParentBand(record);
    HeaderImages[size_t(level)] = headerImage;
    RecordImages[size_t(level)] = recordImage;
}

void TCustomReport::LinkQueriesAsDesigned()
{
    // Chains master to detail, detail to sub-detail, and sub-detail to sub-sub-detail; the last
    // query gets no detail query here.
    for (int level = 0; level + 1 < kLevels; ++level)
        Queries[size_t(level)]->SetDetailQuery(Queries[size_t(level + 1)]);
}

// An empty folder means the default from ReportResFolder.
QString TCustomReport::ResFolder() const { return m_resFolder.isEmpty() ? ReportResFolder() : m_resFolder; }

void TCustomReport::LoadReportLogo() { Frame.LoadReportLogo(ResFolder()); }

// With a painted head, the header band gets kPictureTop (4) of room above its picture: a title row
// of 20 gives a band of 24 with the picture at 4, 20 high. Without a head the band is 20 and the
// picture sits at 0. The record band always keeps the 4-pixel gap. Both pictures span their band's
// width and stretch, uncentred, to fill it.
void TCustomReport::FitBands(TDBRecordPainter* painter, TQRBand* headerBand, TQRImage* recordImage,
                             TQRImage* headerImage, TQRBand* recordBand)
{
    const int titleHeight = painter->TitleRowHeight();
    if (painter->PaintHead()) {
        headerBand->SetHeight(titleHeight + kPictureTop);
        headerImage->SetTop(kPictureTop);
    } else {
        headerBand->SetHeight(titleHeight);
        headerImage->SetTop(0);
    }
    headerImage->SetHeight(titleHeight);
    headerImage->SetWidth(headerBand->Width());
    const int recordHeight = painter->RecordHeight();
    recordBand->SetHeight(recordHeight + kPictureTop);
    recordImage->SetTop(kPictureTop);
    recordImage->SetHeight(recordHeight);
    recordImage->SetWidth(recordBand->Width());
    for (TQRImage* image : {headerImage, recordImage}) {
        image->SetCenter(false);
        image->SetStretch(true);
    }
}

void TCustomReport::PrepareReport()
{
    QuickReport->SetReportTitle(Title);
    QuickReport->Page()->SetOrientation(Landscape ? TQRPrinterOrientation::poLandscape
                                                  : TQRPrinterOrientation::poPortrait);
    LoadReportLogo();

    // Clamped to 0..3, so a Mode of 5 uses all four levels and a negative Mode uses only the
    // master.
    const int mode = qBound(0, Mode, kLevels - 1);
    // The master's bands are never disabled here; levels deeper than `mode` are disabled and
    // collapsed to a height of kCollapsed (1).
    for (int level = 1; level < kLevels; ++level) {
        const bool used = level <= mode;
        RecordBands[size_t(level)]->SetEnabled(used);
        HeaderBands[size_t(level)]->SetEnabled(used);
        if (!used) {
            RecordBands[size_t(level)]->SetHeight(kCollapsed);
            HeaderBands[size_t(level)]->SetHeight(kCollapsed);
        }
    }
    RecordBands[0]->SetForceNewPage(ForceNewPage);

    // Closed before the statements are saved and the links are changed.
    for (TEnhQuery* query : Queries)
        query->Close();
    // Saved only on the first call since the last FinishReport, so a repeated PrepareReport keeps
    // the first saved copy rather than statements a run has already rewritten.
    if (!m_prepared)
        for (int level = 0; level < kLevels; ++level)
            m_designedSql[size_t(level)] = Queries[size_t(level)]->SQL()->toQStringList();
    m_prepared = true;
    // The design links and any links left from an earlier run are dropped, because the
    // TReportDetailLink objects made below run the detail queries instead.
    for (int level = 0; level + 1 < kLevels; ++level)
        Queries[size_t(level)]->SetDetailQuery(nullptr);
    for (auto& link : m_links)
        link.reset();

    // Each level is measured on its own records (not yet filtered by a
    // master), then closed: the level above runs it for each of its records.
    auto prepareLevel = [this](int level) {
        TDBRecordPainter* painter = Painters[size_t(level)];
        HeaderImages[size_t(level)]->Picture()->Clear();
        painter->PrepareBands(HeaderImages[size_t(level)]->Picture(), RecordImages[size_t(level)]->Picture(),
                              HeaderBands[size_t(level)]->Width());
        FitBands(painter, HeaderBands[size_t(level)], RecordImages[size_t(level)], HeaderImages[size_t(level)],
                 RecordBands[size_t(level)]);
    };
    // Runs from the deepest level in use up to level 1. Each level is opened, measured and closed,
    // and its link to the query above is made before that query is opened.
    for (int level = mode; level >= 1; --level) {
        TEnhQuery* query = Queries[size_t(level)];
        TEnhQuery* above = Queries[size_t(level - 1)];
        // A free query takes no key conditions, so it is refused as a detail when the level above
        // names keys; with no keys it is allowed and shows all its records for every master.
        if (query->FreeSQL() && !DetailKeys(above->DetailIndex()).isEmpty())
            throw EDatabaseError(QStringLiteral("The %1 level is a free query: its Detail Index can not link it to "
                                                "the %2 level.")
                                     .arg(LevelNames[size_t(level)], LevelNames[size_t(level - 1)]));
        // Cleared so the level opens on all its records for measuring.
        query->SetDetailConditions({});
        if (!query->ApplySQL(true))
            throw EDatabaseError(QStringLiteral("%1: %2").arg(LevelNames[size_t(level)], query->LastError()));
        // While this level is open, its own DetailIndex is checked against its fields for linking
        // the level below; for the deepest level in use the call does nothing.
        checkDetailKeys(level + 1);
        prepareLevel(level);
        query->Close();
        // Built from the DetailIndex of the level above; the link opens nothing until its first
        // Rerun.
        m_links[size_t(level)] = std::make_unique<TReportDetailLink>(*above, *query, above->DetailIndex());
    }

    // The master stays open for generation, and its DetailIndex is checked for level 1, which is
    // skipped when mode is 0.
    QueryMaster()->Open();
    checkDetailKeys(1);
    prepareLevel(0);
    TQRBand* bandMaster = RecordBands[0];
    TQRImage* imageRec = RecordImages[0];
    // The picture moves to the band's top, so the kPictureTop gap falls below it instead.
    if (mode == 0 || ForceNewPage) {
        imageRec->SetTop(0);
    } else {
        // Room above each master record, to set it apart from the details
        // of the one before.
        const int space = 2 * Painters[0]->VOffSet();
        bandMaster->SetHeight(bandMaster->Height() + space);
        imageRec->SetTop(imageRec->Top() + space);
    }
    Frame.FitWidths();
    QuickReport->SetDataSet(QueryMaster());
}

// `level` is the level being linked. Level 0 and levels beyond the clamped Mode are ignored, so a
// caller may pass the deepest level plus one. The keys are checked against the field names of the
// query above, which must be open.
void TCustomReport::checkDetailKeys(int level)
{
    if (level < 1 || level > qBound(0, Mode, kLevels - 1))
        return;
    TEnhQuery* above = Queries[size_t(level - 1)];
    const QString problem = DetailKeysProblem(above->DetailIndex(), LevelNames[size_t(level)],
                                              LevelNames[size_t(level - 1)], above->FieldNames());
    if (!problem.isEmpty())
        throw EDatabaseError(problem);
}

// Paints the current record of this level into its picture at the picture's width, then reruns the
// level below for that record. m_links holds nothing at index 0 or beyond the deepest level in
// use, so the last level in use reruns nothing.
void TCustomReport::recordBandBeforePrint(int level)
{
    TQRImage* image = RecordImages[size_t(level)];
    Painters[size_t(level)]->PaintRecord(image->Picture(), image->Width());
    if (level + 1 < kLevels && m_links[size_t(level + 1)])
        m_links[size_t(level + 1)]->Rerun();
}

// Statement writes are counted from every link before it is dropped.
void TCustomReport::FinishReport()
{
    m_statementsWritten = 0;
    for (auto& link : m_links) {
        if (link)
            m_statementsWritten += link->Builds();
        link.reset();
    }
    for (TEnhQuery* query : Queries)
        query->Close();
    for (int level = 0; level < kLevels; ++level) {
        TEnhQuery* query = Queries[size_t(level)];
        query->SetDetailConditions({});
        // Only when PrepareReport got as far as saving the statements; otherwise they stay as they
        // are. Calling this twice in a row restores nothing the second time.
        if (m_prepared)
            query->SQL()->Assign(m_designedSql[size_t(level)]);
    }
    m_prepared = false;
    LinkQueriesAsDesigned();
}

// FinishReport runs exactly once: before the rethrow when PrepareReport or generate throws,
// otherwise after generate.
void TCustomReport::runBuilt(const std::function<void()>& generate)
{
    try {
        PrepareReport();
        generate();
    } catch (...) {
        FinishReport();
        throw;
    }
    FinishReport();
}

void TCustomReport::RunReport()
{
    // Preview returns only after the preview is detached, so the queries and links stay prepared
    // while the preview window generates pages.
    runBuilt([this] { QuickReport->Preview(); });
}

void TCustomReport::MakePages()
{
    runBuilt([this] { QuickReport->Prepare(); });
}
