// What the analysis windows share: which source entries belong to a
// window, the export title, the scheme blocks and the result table's
// definition lines, the names a scheme can keep, and the source list
// following the other windows.
#include "MixWinFixture.h"

#include "analysis/mixwin/FChlMixer.h"
#include "analysis/mixwin/FChlSources.h"
#include "datasets/EnhQuery.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/Exceptions.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dbengine/Fields.h"

#include <QBuffer>

namespace {

TEST(SourceNamesTest, AnEntryBelongsToItsWindowOnlyByTheWholeCaption)
{
    const struct {
        const char* name;
        const char* caption;
        bool belongs;
    } cases[] = {
        {"1 - Data Mixer->Resulting Series", "1 - Data Mixer", true},
        {"11 - Data Mixer->Resulting Series", "1 - Data Mixer", false},
        {"1 - Data Mixer->Resulting Series", "11 - Data Mixer", false},
        {"[Tab] Sales.Clients", "[Tab] Sales.Clients", true},
        {"[Tab] Sales.Clients old", "[Tab] Sales.Clients", false},
        {"[Tab] Sales.Client", "[Tab] Sales.Clients", false},
        {"x1 - Data Mixer->Resulting Series", "1 - Data Mixer", false},
        {"1 - data mixer->Resulting Series", "1 - Data Mixer", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFormNVXChildSources::BelongsToWindow(c.name, c.caption), c.belongs) << c.name << " / " << c.caption;
}

TEST(SourceNamesTest, ExportTitleIsTheCaptionAfterItsNumber)
{
    EXPECT_EQ(TFormNVXChildSources::ExportTitle("1 - Data Mixer"), "Data Mixer");
    EXPECT_EQ(TFormNVXChildSources::ExportTitle("2 - A - B"), "A - B");
    EXPECT_EQ(TFormNVXChildSources::ExportTitle("Statistics"), "Statistics");
}

TEST(SchemeBlocksTest, FieldDefinitionLinesReadBackAndStopAtTheFirstBadLine)
{
    TMemoTable table;
    table.FieldDefs().Add("CUST", ftString, 32);
    table.FieldDefs().Add("QTY", ftInteger, 0);
    table.FieldDefs().Add("PRICE", ftFloat, 0);
    const QByteArray lines = TFormNVXChildSources::FieldDefLines(table);
    EXPECT_EQ(lines, QByteArray("CUST|1#32\r\nQTY|3#0\r\nPRICE|6#0\r\n"));

    TMemoTable copy;
    TFormNVXChildSources::ReadFieldDefLines(copy, lines);
    EXPECT_TRUE(copy.Active());
    EXPECT_EQ(copy.FieldNames(), (QStringList{"CUST", "QTY", "PRICE"}));
    EXPECT_EQ(copy.FieldByName("QTY")->DataType(), ftInteger);

    const struct {
        const char* text;
        QStringList fields;
    } damaged[] = {
        {"A|3#0\r\nB3#0\r\nC|3#0\r\n", {"A"}},            // no "|"
        {"A|3#0\r\nB|x#0\r\nC|3#0\r\n", {"A"}},           // type not a number
        {"A|3#0\r\nB|999#0\r\n", {"A"}},                  // no such type
        {"A|1#-5\r\n", {}},                               // negative size
        {"A|1#99999999\r\n", {}},                         // absurd size
        {"|3#0\r\n", {}},                                 // no name
        {"A#B|3#0\r\n", {}},                              // "#" before "|"
    };
    for (const auto& d : damaged) {
        TMemoTable t;
        TFormNVXChildSources::ReadFieldDefLines(t, d.text);
        EXPECT_EQ(t.FieldNames(), d.fields) << d.text;
    }
}

TEST(SchemeBlocksTest, BlocksAreCountedAndACutBlockIsRefused)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TFormNVXChildSources::WriteBlock(buffer, "abc");
    TFormNVXChildSources::WriteBlock(buffer, QByteArray());
    EXPECT_EQ(buffer.data(), QByteArray("\x03\x00\x00\x00" "abc" "\x00\x00\x00\x00", 11));
    buffer.seek(0);
    EXPECT_EQ(TFormNVXChildSources::ReadBlock(buffer), "abc");
    EXPECT_EQ(TFormNVXChildSources::ReadBlock(buffer), QByteArray());
    EXPECT_THROW(TFormNVXChildSources::ReadBlock(buffer), EReadError);

    QBuffer cut;
    cut.setData(QByteArray("\x09\x00\x00\x00" "abc", 7));
    cut.open(QIODevice::ReadOnly);
    EXPECT_THROW(TFormNVXChildSources::ReadBlock(cut), EReadError);
}

TEST(SchemeBlocksTest, NamesThatTheDefinitionLinesCannotHoldAreNamed)
{
    const struct {
        QString name;
        bool ok;
    } cases[] = {
        {"TOTAL", true},     {QStringLiteral(u"Prezzo \u00e0"), true}, {"A#B", false},
        {"A|B", false},      {"A\nB", false},       {QString(QChar(0x4E2D)), false},
        {QString(256, 'x'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFormNVXChildSources::ColumnNameProblem(c.name).isEmpty(), c.ok) << c.name.toStdString();

    // A picked field is refused by the character its name holds, named.
    const struct {
        QString field;
        const char* character; // nullptr: kept
    } fields[] = {
        {"QTY", nullptr},
        {QStringLiteral(u"Prezzo \u00e0"), nullptr},
        {QStringLiteral(u"\u4EF7\u683C"), "\"\u4EF7\" (U+4EF7)"},
        {QStringLiteral(u"Euro \u20AC and \u2603"), "\"\u2603\" (U+2603)"},
        {QStringLiteral(u"note \U0001F600"), "\"\U0001F600\" (U+1F600)"},
    };
    for (const auto& f : fields) {
        const QString problem = TFormNVXChildSources::FieldNameProblem(f.field);
        EXPECT_EQ(problem.isEmpty(), f.character == nullptr) << f.field.toStdString();
        if (f.character)
            EXPECT_TRUE(problem.contains(QString::fromUtf8(f.character))) << problem.toStdString();
    }
    // Scheme bytes are never an empty or altered block.
    EXPECT_EQ(TFormNVXChildSources::SchemeText(QStringLiteral(u"Caff\u00e8"), "x"), QByteArray("Caff\xe8"));
    EXPECT_THROW(TFormNVXChildSources::SchemeText(QStringLiteral(u"\u4EF7"), "x"), EWriteError);
}

using SourceListTest = MixWinTest;

TEST_F(SourceListTest, TheListFollowsWindowsOpeningAndClosing)
{
    auto* mixer = special<TFormNVXChildMixer>("TFormNVXChildMixer");
    ASSERT_NE(mixer, nullptr);
    TFormNVXChildQuery* one = openQuery("Q1", "ORDERS", "ID");
    TFormNVXChildQuery* eleven = openQuery("Q11", "NAMES", "ID");
    auto* other = special<TFormNVXChildMixer>("TFormNVXChildMixer");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->Caption(), "2 - Data Mixer");
    // A query window lists its query under its caption, another window its
    // captioned datasets under "caption->dataset".
    EXPECT_EQ(mixer->CBDataSrc()->Items()->toQStringList(),
              (QStringList{"Q1", "Q11", "2 - Data Mixer->Resulting Series"}));
    EXPECT_EQ(mixer->CBDataSrc()->Items()->Objects(0), one->QueryMaster());

    // The list is made anew from the open windows, keeping the choice.
    mixer->CBDataSrc()->SetItemIndex(1);
    mixer->RefreshDataSources();
    EXPECT_EQ(mixer->CBDataSrc()->GetText(), "Q11");

    closeWindow(one);
    EXPECT_EQ(mixer->CBDataSrc()->Items()->toQStringList(), (QStringList{"Q11", "2 - Data Mixer->Resulting Series"}));
    EXPECT_EQ(mixer->CBDataSrc()->GetText(), "Q11");
    closeWindow(other);
    EXPECT_EQ(mixer->CBDataSrc()->Items()->toQStringList(), QStringList{"Q11"});
    (void)eleven;
}

TEST_F(SourceListTest, ADatasetFreedWithoutACloseIsForgotten)
{
    auto* mixer = special<TFormNVXChildMixer>("TFormNVXChildMixer");
    TFormNVXChildQuery* source = openQuery("Q1", "ORDERS", "ID");
    mixer->RefreshDataSources();
    mixer->CBDataSrc()->SetItemIndex(0);
    mixer->CBDataSrcChange(mixer->CBDataSrc());
    ASSERT_EQ(mixer->CurrentSource(), source->QueryMaster());
    // The main window closing all its children sends no "CLOSE".
    delete source;
    EXPECT_EQ(mixer->CurrentSource(), nullptr);
    EXPECT_EQ(mixer->CBDataSrc()->Items()->Count(), 0);
}

} // namespace

namespace {

// Each analysis window reads a stored definition of itself (as a fuzzed
// one): the designed handlers are let go before the components are freed,
// the window finds its parts again, and it works with them.
TEST_F(SourceListTest, EachWindowReadsItsOwnDefinitionAndWorksWithThePartsRead)
{
    TFormNVXChildQuery* source = openQuery("Q1", "ORDERS", "ID");
    for (const char* className : {"TFormNVXChildMixer", "TFormNVXChildCalcFields", "TFormNVXChildStatistics"}) {
        SCOPED_TRACE(className);
        auto* window = special<TFormNVXChildSources>(className);
        ASSERT_NE(window, nullptr);
        choose(window->CBDataSrc(), "Q1");
        const QByteArray definition = window->WriteDefinition();
        window->ReadDefinition(definition);
        ASSERT_NE(window->CBDataSrc(), nullptr);
        EXPECT_EQ(window->CBDataSrc(), window->FindComponent(QStringLiteral("CBDataSrc")));
        window->RefreshDataSources();
        EXPECT_EQ(window->CBDataSrc()->Items()->toQStringList().value(0), QStringLiteral("Q1"));
        choose(window->CBDataSrc(), "Q1");
        EXPECT_EQ(window->CurrentSource(), source->QueryMaster());
        // A change of the source reaches the window's parts read anew.
        BroadcastDataChanged(source, *source->QueryMaster());
        processEvents();
        closeWindow(window);
    }
}

} // namespace
