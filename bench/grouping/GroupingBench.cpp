// The grouping tree over a table of 1,000,000 rows: 10 countries of
// 100,000 rows each, every row with a customer of its own.
// - First level: rebuilding the tree (the grouped query opened, the
//   distinct countries read) beside the raw DISTINCT query stepped to its
//   end with the SQLite C API.
// - Expanding a country: its first screen of customers (one block of the
//   tree) beside the C API stepping the same statement for as many rows;
//   the tree must not read the rest of the 100,000.
// Both sides open the file as our driver does (read-write, no mutex, WAL,
// busy timeout) and are checked to give the same values. Memory: peak
// growth of an expansion in a fresh process, over a baseline taken just
// before it. The two cases of each ratio run in 9 alternating pairs
// (QV_BENCH_PAIRS) and the ratio is the median of the pairs' ratios.

#include "BenchTiming.h"
#include "ChildRun.h"
#include "MedianRatios.h"
#include "MemoryCases.h"

#include "analysis/grouping/DBGroupTreeView.h"
#include "components/trees/TreeNode.h"
#include "datasets/EnhQuery.h"
#include "datasets/RegisterDatasets.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Registration.h"

#include <QApplication>
#include <QDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <memory>

namespace {

constexpr int kRows = 1000000;
constexpr int kCountries = 10;
const char* const kExpanded = "C03";

QString& tableFile()
{
    static QString file;
    return file;
}

QString makeTable()
{
    // printf's own % signs stay out of QString::arg.
    const QString script =
        QStringLiteral("PRAGMA journal_mode = WAL;"
                       "CREATE TABLE SALES (ID INTEGER PRIMARY KEY, COUNTRY VARCHAR(8), CUST VARCHAR(12), AMOUNT FLOAT);"
                       "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ")
        + QString::number(kRows - 1)
        + QStringLiteral(") INSERT INTO SALES SELECT i, printf('C%02d', i % ") + QString::number(kCountries)
        + QStringLiteral("), printf('K%07d', (i * 7919) % ") + QString::number(kRows)
        + QStringLiteral("), i * 0.25 FROM n;");
    return benchmem::CachedSqliteFile(QDir::tempPath() + QStringLiteral("/quarvel-bench"),
                                      QStringLiteral("grouping-1m-v2.sqlite"), script);
}

// The C API side, opened as our driver opens a file.
class RawSide {
public:
    explicit RawSide(const QString& file)
    {
        sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_busy_timeout(m_db, 5000);
        sqlite3_exec(m_db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    }
    ~RawSide() { sqlite3_close_v2(m_db); }
    // The first column of up to `limit` rows (all when negative); a text
    // parameter is bound when given.
    QStringList values(const char* sql, int limit, const char* parameter = nullptr)
    {
        QStringList out;
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        if (parameter)
            sqlite3_bind_text(stmt, 1, parameter, -1, SQLITE_STATIC);
        while ((limit < 0 || out.size() < limit) && sqlite3_step(stmt) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return out;
    }

private:
    sqlite3* m_db = nullptr;
};

const char* const kFirstLevelSql = "SELECT DISTINCT COUNTRY FROM SALES ORDER BY COUNTRY";
const char* const kExpandSql = "SELECT DISTINCT CUST FROM SALES WHERE (COUNTRY = ?) ORDER BY CUST";

// Our side: the database, the grouped query and the tree.
class TreeSide {
public:
    explicit TreeSide(const QString& file)
    {
        db = std::make_unique<TDatabase>();
        db->SetDatabaseName(QStringLiteral("GROUPBENCH"));
        db->SetDriverName(QStringLiteral("SQLITE"));
        db->SetLoginPrompt(false);
        db->Params()->Add(QStringLiteral("DATABASE NAME=") + file);
        db->Open();
        query = std::make_unique<TEnhQuery>();
        query->SetDatabaseName(QStringLiteral("GROUPBENCH"));
        query->ZFrom()->Add(QStringLiteral("SALES"));
        tree = std::make_unique<TDBGroupTreeView>();
        tree->SetQuery(query.get());
        tree->SetFieldList({QStringLiteral("COUNTRY"), QStringLiteral("CUST")});
    }
    QStringList firstLevel()
    {
        tree->Rebuild();
        return texts(tree->Root());
    }
    TTreeNode* country(const QString& text) const
    {
        for (int i = 0; i < tree->Root()->Count(); ++i)
            if (tree->Root()->Item(i)->Text() == text)
                return tree->Root()->Item(i);
        return nullptr;
    }
    static QStringList texts(const TTreeNode* node)
    {
        QStringList out;
        for (int i = 0; i < node->Count(); ++i)
            out << node->Item(i)->Text();
        return out;
    }

    std::unique_ptr<TDatabase> db;
    std::unique_ptr<TEnhQuery> query;
    std::unique_ptr<TDBGroupTreeView> tree;
};

std::unique_ptr<TreeSide>& treeSide()
{
    static std::unique_ptr<TreeSide> side;
    return side;
}
std::unique_ptr<RawSide>& rawSide()
{
    static std::unique_ptr<RawSide> side;
    return side;
}

void ours_first_level(benchmark::State& state)
{
    TreeSide& side = *treeSide();
    for (auto _ : state) {
        const QStringList values = side.firstLevel();
        if (values.size() != kCountries)
            return state.SkipWithError("the tree's first level is wrong");
    }
}

void raw_first_level(benchmark::State& state)
{
    for (auto _ : state) {
        const QStringList values = rawSide()->values(kFirstLevelSql, -1);
        if (values.size() != kCountries)
            return state.SkipWithError("the raw first level is wrong");
    }
}

void ours_expand_group(benchmark::State& state)
{
    TreeSide& side = *treeSide();
    for (auto _ : state) {
        state.PauseTiming();
        side.firstLevel();
        TTreeNode* node = side.country(QString::fromLatin1(kExpanded));
        state.ResumeTiming();
        node->setExpanded(true);
        if (node->Count() != side.tree->FetchBlock())
            return state.SkipWithError("the expansion read more or less than its first block");
    }
}

void raw_expand_group(benchmark::State& state)
{
    const int block = treeSide()->tree->FetchBlock();
    for (auto _ : state) {
        const QStringList values = rawSide()->values(kExpandSql, block, kExpanded);
        if (values.size() != block)
            return state.SkipWithError("the raw expansion is wrong");
    }
}

// Child side of the memory case: peak growth of one expansion.
int memoryChild(const QString& file)
{
    TreeSide side(file);
    side.firstLevel();
    TTreeNode* node = side.country(QString::fromLatin1(kExpanded));
    benchmem::PeakGrowth growth;
    node->setExpanded(true);
    benchmem::PrintFigure("peak_growth_kib", double(growth.growthKiB()));
    return node->Count() > 0 ? 0 : 1;
}

void memory_expand_group(benchmark::State& state)
{
    benchmem::ChildPeakMemory(state, {QStringLiteral("--grouping_memory_child"), tableFile()});
}

class GroupingRatios : public benchratio::MedianRatioReporter {
protected:
    void printRatios() override
    {
        printf("  fair peer: the SQLite C API, opened as our driver opens a file (read-write, no mutex, WAL,\n"
               "  busy timeout), running the same DISTINCT statements\n");
        ratio("first level of 1,000,000 rows, tree / raw DISTINCT", "ours_first_level", "raw_first_level", 1.5);
        ratio("first screen of a 100,000-row group, tree / raw", "ours_expand_group", "raw_expand_group", 1.5);
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerDbEngineClasses();
    registerDatasetClasses();
    tableFile() = makeTable();
    if (tableFile().isEmpty())
        return 1;
    if (argc == 3 && std::strcmp(argv[1], "--grouping_memory_child") == 0)
        return memoryChild(QString::fromLocal8Bit(argv[2]));

    treeSide() = std::make_unique<TreeSide>(tableFile());
    rawSide() = std::make_unique<RawSide>(tableFile());
    // Both sides give the same values before anything is timed.
    const QStringList ourLevel = treeSide()->firstLevel();
    if (ourLevel != rawSide()->values(kFirstLevelSql, -1)) {
        fprintf(stderr, "the first levels differ\n");
        return 1;
    }
    TTreeNode* node = treeSide()->country(QString::fromLatin1(kExpanded));
    if (ourLevel.size() != kCountries || !node) {
        fprintf(stderr, "the table has not the %d countries expected\n", kCountries);
        return 1;
    }
    node->setExpanded(true);
    const QStringList screen = TreeSide::texts(node);
    if (screen != rawSide()->values(kExpandSql, treeSide()->tree->FetchBlock(), kExpanded)) {
        fprintf(stderr, "the expanded groups differ\n");
        return 1;
    }
    const int groupSize = rawSide()->values(kExpandSql, -1, kExpanded).size();
    printf("expanding %s read %d of its %d customers\n", kExpanded, int(screen.size()), groupSize);

    benchmark::RegisterBenchmark("ours_first_level", ours_first_level)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("raw_first_level", raw_first_level)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ours_expand_group", ours_expand_group)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("raw_expand_group", raw_expand_group)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("memory_expand_group", memory_expand_group)
        ->Iterations(1)
        ->Repetitions(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    GroupingRatios reporter;
    benchratio::RunPaired(reporter, benchratio::PairCount(9));
    benchmark::Shutdown();
    // The tree goes while the application it belongs to is still there.
    treeSide().reset();
    rawSide().reset();
    return 0;
}
