// The custom report's settings stream: its bytes, the design defaults of an
// empty stream, a full round trip, damaged and truncated streams, and what
// cannot be stored.
#include "CustRepFixture.h"

#include "datasets/EnhQuery.h"
#include "datasets/RegisterDatasets.h"
#include "platform/classlib/DateTime.h"
#include "reports/DBRecPnt.h"
#include "reports/RegisterReports.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

namespace {

// Saves into an in-memory buffer and returns whatever was written. A failed save fails the calling
// test with the error text, but the bytes are still returned.
QByteArray saved(TCustomReport& report)
{
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    QString error;
    EXPECT_TRUE(report.SaveSettings(out, &error)) << error.toStdString();
    return out.data();
}

// Loads from a read-only buffer holding a copy of the bytes and hands back LoadSettings' result,
// so each caller checks success and the error text itself.
bool load(TCustomReport& report, const QByteArray& bytes, QString* error = nullptr)
{
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    return report.LoadSettings(in, error);
}

// Reads the little-endian 16-bit word at offset at. The helpers below use it for the title count
// and for each component's size.
quint16 word(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(bytes.constData() + at));
}

// The eight counted components after the title and the three words.
struct Component {
    QByteArray className, name;
    // Byte count of the component's resource, not counting its own 2-byte size word.
    qsizetype size = 0;
};
// Walks the components in stream order. Each is a 2-byte size followed by that many bytes. Those
// bytes are checked for a fixed six-byte head, a 32-bit count, the text TPF0, a length-prefixed
// class name and a length-prefixed component name. The stream must end exactly after the last
// component.
std::vector<Component> componentsOf(const QByteArray& bytes)
{
    std::vector<Component> out;
    // Skips the title's count word, the title bytes it counts and the three 2-byte option words.
    // For the title Sales that is 2 + 6 + 6 = 14.
    qsizetype at = 2 + word(bytes, 0) + 6;
    // Stops once fewer than two bytes are left. A single stray trailing byte then makes the check
    // after the loop fail.
    while (at + 2 <= bytes.size()) {
        const quint16 size = word(bytes, at);
        const QByteArray resource = bytes.mid(at + 2, size);
        EXPECT_EQ(resource.left(6), QByteArray::fromHex("ff0a00003010"));
        // The 32-bit count covers the resource after its first ten bytes (the six-byte head plus
        // the count itself). A 300-byte resource therefore holds 290.
        EXPECT_EQ(qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(resource.constData() + 6)),
                  quint32(size - 10));
        EXPECT_EQ(resource.mid(10, 4), QByteArray("TPF0"));
        const int classLength = uchar(resource.at(14));
        const int nameLength = uchar(resource.at(15 + classLength));
        out.push_back({resource.mid(15, classLength), resource.mid(16 + classLength, nameLength), size});
        at += 2 + size;
    }
    EXPECT_EQ(at, bytes.size());
    return out;
}

// The definition with the name stored for component `index` (0 to 7)
// replaced: the record's name, the resource's size and the count follow.
QByteArray withStoredName(const QByteArray& bytes, int index, const QByteArray& name)
{
    qsizetype at = 2 + word(bytes, 0) + 6;
    for (int i = 0; i < index; ++i)
        at += 2 + word(bytes, at);
    const quint16 size = word(bytes, at);
    QByteArray resource = bytes.mid(at + 2, size);
    const int classLength = uchar(resource.at(14));
    // The class name's length byte sits at 14 and its text at 15, so the name's length byte
    // follows the class. For TEnhQuery (9 bytes) it is at 24.
    const qsizetype nameAt = 15 + classLength;
    const int oldLength = uchar(resource.at(nameAt));
    // Replaces the length byte and the text together. The empty name of one case leaves a lone
    // zero byte, shrinking the resource by the old name's length.
    resource.replace(nameAt, 1 + oldLength, char(name.size()) + name);
    // Both counts are rewritten after the change: the inner one as the new size less 10, the outer
    // word as the new size. Storing QueryDetail as an empty name takes 11 bytes off each.
    qToLittleEndian(quint32(resource.size() - 10), resource.data() + 6);
    QByteArray count(2, '\0');
    qToLittleEndian(quint16(resource.size()), count.data());
    // Everything before and after the component is kept as it was, so the components that follow
    // are unchanged.
    return bytes.left(at) + count + resource + bytes.mid(at + 2 + size);
}

class CustomReportStreamTest : public ::testing::Test {
protected:
    // Registers the dataset and report classes before each test. The stream names each component's
    // class, as componentsOf shows.
    void SetUp() override
    {
        registerDatasetClasses();
        RegisterReportsClasses();
    }
};

TEST_F(CustomReportStreamTest, SalesIsWrittenByteForByte)
{
    TCustomReport report;
    report.Title = QStringLiteral("Sales");
    report.Mode = 1;
    report.Landscape = false;
    report.ForceNewPage = true;
    // A new query's default date range starts from today: fixed here.
    for (TEnhQuery* q : report.Queries) {
        q->SetDefDTFrom(EncodeDate(2024, 1, 1));
        q->SetDefDTTo(EncodeDate(2024, 12, 31));
    }
    const QByteArray bytes = saved(report);

    // Title count 6 covers Sales plus a closing zero byte. Then come mode 1, landscape 0 and
    // force-new-page 1 as little-endian words.
    EXPECT_EQ(bytes.left(14), QByteArray::fromHex("0600") + "Sales" + QByteArray::fromHex("00" "0100" "0000" "0100"));
    const std::vector<Component> components = componentsOf(bytes);
    // Queries and painters alternate level by level, master first, each under the report's own
    // component name.
    const std::vector<std::pair<QByteArray, QByteArray>> expected = {
        {"TEnhQuery", "QueryMaster"},        {"TDBRecordPainter", "DBRecPaintMaster"},
        {"TEnhQuery", "QueryDetail"},        {"TDBRecordPainter", "DBRecPaintDetail"},
        {"TEnhQuery", "QuerySubDetail"},     {"TDBRecordPainter", "DBRecPaintSubDetail"},
        {"TEnhQuery", "QuerySubSubDetail"},  {"TDBRecordPainter", "DBRecPaintSubSubDetail"},
    };
    ASSERT_EQ(components.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(components[i].className, expected[i].first);
        EXPECT_EQ(components[i].name, expected[i].second);
    }

    QFile golden(QStringLiteral(CUSTREP_GOLDEN "/Sales.crs"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // Comparing hex with spaces makes a failing diff readable byte by byte.
    EXPECT_EQ(bytes.toHex(' '), golden.readAll().toHex(' '));
}

TEST_F(CustomReportStreamTest, AnEmptyStreamLeavesTheDesignDefaults)
{
    TCustomReport report;
    // An empty stream counts as a successful load and changes nothing. The values below are
    // therefore the report's design defaults, including the master query's link to the detail
    // query and the master painter reading the master query.
    EXPECT_TRUE(load(report, QByteArray()));
    EXPECT_EQ(report.Title, QString());
    EXPECT_EQ(report.Mode, 0);
    EXPECT_FALSE(report.Landscape);
    EXPECT_FALSE(report.ForceNewPage);
    EXPECT_EQ(report.QueryMaster()->DetailQuery(), report.QueryDetail());
    EXPECT_EQ(report.Painters[0]->VOffSet(), 6);
    EXPECT_EQ(report.Painters[0]->MaxSizeToCent(), 5);
    EXPECT_EQ(report.Painters[0]->DataSet(), report.QueryMaster());
}

TEST_F(CustomReportStreamTest, AllEightComponentsComeBack)
{
    TCustomReport original;
    // The accented title checks that such a character survives the stream, unlike the one refused
    // in WhatCannotBeStoredLeavesTheStoredDefinition.
    original.Title = QStringLiteral("Città e regioni");
    original.Mode = 3;
    original.Landscape = true;
    for (int level = 0; level < TCustomReport::kLevels; ++level) {
        TEnhQuery* q = original.Queries[size_t(level)];
        q->SetDatabaseName(QStringLiteral("DB%1").arg(level));
        q->ZFrom()->Assign(QStringList{QStringLiteral("T%1").arg(level)});
        q->SetDetailIndex(QStringLiteral("K%1").arg(level));
        TDBRecordPainter* p = original.Painters[size_t(level)];
        p->SetHOffSet(20 + level);
        p->SetColorHead(clYellow);
        p->SetPaintMode(TRecPaintMode::rpmStretch);
        p->FontRec()->SetName(QStringLiteral("Courier New"));
        p->FieldList()->Assign(QStringList{QStringLiteral("A%1").arg(level), QStringLiteral("B")});
        p->TitleList()->Assign(QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")});
    }
    const QByteArray bytes = saved(original);

    TCustomReport copy;
    ASSERT_TRUE(load(copy, bytes));
    EXPECT_EQ(copy.Title, original.Title);
    EXPECT_EQ(copy.Mode, 3);
    EXPECT_TRUE(copy.Landscape);
    EXPECT_FALSE(copy.ForceNewPage);
    for (int level = 0; level < TCustomReport::kLevels; ++level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(copy.Queries[size_t(level)]->DatabaseName(), QStringLiteral("DB%1").arg(level));
        EXPECT_EQ(copy.Queries[size_t(level)]->DetailIndex(), QStringLiteral("K%1").arg(level));
        TDBRecordPainter* p = copy.Painters[size_t(level)];
        EXPECT_EQ(p->HOffSet(), 20 + level);
        EXPECT_EQ(p->ColorHead(), clYellow);
        EXPECT_EQ(p->PaintMode(), TRecPaintMode::rpmStretch);
        EXPECT_EQ(p->FontRec()->Name(), QStringLiteral("Courier New"));
        EXPECT_EQ(p->FieldList()->toQStringList(), QStringList({QStringLiteral("A%1").arg(level), "B"}));
        // After loading, each painter reads the query of its own level.
        EXPECT_EQ(p->DataSet(), copy.Queries[size_t(level)]);
    }
    // Saving the loaded copy gives the same bytes, so a round trip loses and reorders nothing.
    EXPECT_EQ(saved(copy), bytes);
}

TEST_F(CustomReportStreamTest, ATruncatedStreamKeepsWhatWasRead)
{
    TCustomReport original;
    original.Title = QStringLiteral("Cut");
    original.Mode = 2;
    original.QueryMaster()->SetDatabaseName(QStringLiteral("MASTERDB"));
    original.Painters[0]->SetHOffSet(33);
    original.QueryDetail()->SetDatabaseName(QStringLiteral("DETAILDB"));
    const QByteArray bytes = saved(original);
    const std::vector<Component> components = componentsOf(bytes);
    // Cut in the middle of the third component (the detail query).
    const qsizetype third = 2 + 4 + 6 + 2 + components[0].size + 2 + components[1].size;
    // For the title Cut (count 4), third adds 2 + 4 for the title, 6 for the options, and the
    // first two components with their size words. It lands on the third component's size word.
    TCustomReport copy;
    // Half of the third component is kept, so the load fails. What was read before it stays
    // applied, and the detail query keeps its empty default.
    EXPECT_FALSE(load(copy, bytes.left(third + 2 + components[2].size / 2)));
    EXPECT_EQ(copy.Title, QStringLiteral("Cut"));
    EXPECT_EQ(copy.Mode, 2);
    EXPECT_EQ(copy.QueryMaster()->DatabaseName(), QStringLiteral("MASTERDB"));
    EXPECT_EQ(copy.Painters[0]->HOffSet(), 33);
    EXPECT_EQ(copy.QueryDetail()->DatabaseName(), QString());

    // Cut inside the options: the title stays, the mode too.
    TCustomReport early;
    // 2 + 4 + 3 keeps the title, the whole mode word and one byte of the landscape word.
    EXPECT_FALSE(load(early, bytes.left(2 + 4 + 3)));
    EXPECT_EQ(early.Title, QStringLiteral("Cut"));
    EXPECT_EQ(early.Mode, 2);
}

TEST_F(CustomReportStreamTest, ALevelStoredUnderAnotherNameIsReadIntoTheReportsOwnComponent)
{
    TCustomReport original;
    original.Mode = 3;
    for (int level = 0; level < TCustomReport::kLevels; ++level)
        original.Queries[size_t(level)]->SetDatabaseName(QStringLiteral("DB%1").arg(level));
    original.Painters[1]->SetHOffSet(40);
    const QByteArray bytes = saved(original);
    struct Case {
        int component;
        const char* storedName;
    };
    // The detail query under a misspelt name, a painter under the name of
    // another of the report's components, a query under no name.
    for (const Case c : {Case{2, "QueryDetaiX"}, Case{3, "QueryMaster"}, Case{4, ""}}) {
        SCOPED_TRACE(c.storedName);
        TCustomReport copy;
        QString error;
        // Each case loads: a component is placed by its position in the stream, not by its stored
        // name. Its data lands in the report's own component for that slot, and every name stays
        // the report's.
        ASSERT_TRUE(load(copy, withStoredName(bytes, c.component, c.storedName), &error)) << error.toStdString();
        EXPECT_EQ(copy.QueryDetail()->Name(), "QueryDetail");
        EXPECT_EQ(copy.Painters[1]->Name(), "DBRecPaintDetail");
        EXPECT_EQ(copy.QuerySubDetail()->Name(), "QuerySubDetail");
        EXPECT_EQ(copy.QueryMaster()->Name(), "QueryMaster");
        EXPECT_EQ(copy.QueryDetail()->DatabaseName(), "DB1");
        EXPECT_EQ(copy.Painters[1]->HOffSet(), 40);
        // Saved again, it is the definition as first saved, and it loads whole.
        const QByteArray again = saved(copy);
        // Saving writes the report's own names, so the renamed definition comes back as the bytes
        // first saved.
        EXPECT_EQ(again, bytes);
        TCustomReport third;
        EXPECT_TRUE(load(third, again));
        // The last query's database shows that the components after the renamed one were still
        // read.
        EXPECT_EQ(third.QuerySubSubDetail()->DatabaseName(), "DB3");
    }
}

TEST_F(CustomReportStreamTest, ADefinitionThatDoesNotLoadWholeNamesWhereItStopped)
{
    TCustomReport original;
    original.Title = QStringLiteral("Cut");
    original.Mode = 3;
    const QByteArray bytes = saved(original);
    const std::vector<Component> components = componentsOf(bytes);
    // Offsets of each component's size word, counted from the end of the Cut title and the three
    // options.
    qsizetype start = 2 + 4 + 6;
    std::vector<qsizetype> starts;
    for (const Component& c : components) {
        starts.push_back(start);
        start += 2 + c.size;
    }
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* named;
    };
    // TDBRecordPainter and DBRecPaintDetail are both 16 bytes (length byte 0x10), so the altered
    // class name keeps every size intact. Only the detail painter's record matches this pattern.
    QByteArray wrongClass = bytes;
    wrongClass.replace(QByteArray("\x10TDBRecordPainter\x10" "DBRecPaintDetail"),
                       QByteArray("\x10TDBRecordPainteX\x10" "DBRecPaintDetail"));
    const Case cases[] = {
        {"cut in the title", bytes.left(4), "title"},
        {"cut in the options", bytes.left(2 + 4 + 3), "options"},
        {"cut in the detail query", bytes.left(starts[2] + 2 + components[2].size / 2), "Detail level"},
        {"cut before the last painter", bytes.left(starts[7]), "Sub Sub Detail level"},
        {"a painter of an unknown class", wrongClass, "Detail level"},
    };
    // starts[7] ends the stream just before the last painter, so its message names the Sub Sub
    // Detail level. After each failure the queries still carry names starting with Query.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCustomReport copy;
        QString error;
        EXPECT_FALSE(load(copy, c.bytes, &error));
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.named))) << error.toStdString();
        for (TEnhQuery* q : copy.Queries)
            EXPECT_TRUE(q->Name().startsWith("Query")) << q->Name().toStdString();
    }
}

TEST_F(CustomReportStreamTest, ATitleCountBeyondTheTitleBufferIsRefusedAsDamaged)
{
    struct Case {
        int count;
        bool read;
    };
    // 1025 is accepted. With 1026 or 0xFFFF nothing is applied, not even the mode that follows the
    // title.
    for (const Case c : {Case{1025, true}, Case{1026, false}, Case{0xFFFF, false}}) {
        SCOPED_TRACE(c.count);
        QByteArray bytes(2, '\0');
        qToLittleEndian(quint16(c.count), bytes.data());
        // The title is Long padded with zeros up to the count, then mode 2 follows. The zero after
        // Long ends the title that is read.
        bytes += QByteArray("Long") + QByteArray(c.count - 4, '\0');
        bytes += QByteArray::fromHex("0200");
        TCustomReport report;
        // The result is ignored; only what was applied is checked.
        load(report, bytes);
        EXPECT_EQ(report.Title, c.read ? QStringLiteral("Long") : QString());
        EXPECT_EQ(report.Mode, c.read ? 2 : 0);
    }
}

TEST_F(CustomReportStreamTest, WhatCannotBeStoredLeavesTheStoredDefinition)
{
    TCustomReport report;
    report.Title = QStringLiteral("Kept");
    QBuffer stream;
    // The first save fills the stream. Each failing save below goes to the same stream, whose
    // bytes must stay as they were.
    stream.open(QIODevice::ReadWrite);
    ASSERT_TRUE(report.SaveSettings(stream));
    const QByteArray before = stream.data();

    struct Case {
        const char* what;
        std::function<void(TCustomReport&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"a component of 64 KiB",
         [](TCustomReport& r) {
             QStringList many;
             // The names run from FIELD_0 (7 characters) to FIELD_6999 (10), about 68,890 bytes of
             // text. That is more than the painter's 16-bit size word can count.
             for (int i = 0; i < 7000; ++i)
                 many << QStringLiteral("FIELD_%1").arg(i);
             r.Painters[2]->FieldList()->Assign(many);
         },
         "Sub Detail level can not be stored: DBRecPaintSubDetail"},
        {"a title the project file cannot hold", [](TCustomReport& r) { r.Title = QStringLiteral("Total ∑"); },
         "\"∑\""},
        {"a text of a query the project file cannot hold",
         [](TCustomReport& r) { r.QueryDetail()->ZWhere()->Assign(QStringList{QStringLiteral("NAME = 'Ω'")}); },
         "Detail level can not be stored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh report, so the one change is what makes the save fail.
        TCustomReport changed;
        c.change(changed);
        QString error;
        EXPECT_FALSE(changed.SaveSettings(stream, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
        EXPECT_EQ(stream.data(), before);
    }
}

} // namespace
