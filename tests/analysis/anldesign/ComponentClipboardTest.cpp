// The component clipboard takes its bytes as outside input: only
// registered component classes, intact streams, no window, and references
// only among the components of the module pasted into.
#include "analysis/anldesign/ComponentClipboard.h"

#include "analysis/custom/FChlCust.h"
#include "analysis/anldesign/RegisterDesigners.h"
#include "datasets/EnhQuery.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/dbengine/DataSource.h"

#include <gtest/gtest.h>

namespace {

struct ClipboardFixture : ::testing::Test {
    static void SetUpTestSuite()
    {
        registerInspectors();
        registerCustomClasses();
    }
    TComponent source;
    TComponent target;
    TEnhQuery* query = new TEnhQuery(&source);
    TDataSource* dataSource = new TDataSource(&source);
    ClipboardFixture()
    {
        source.SetName("ModuleA");
        target.SetName("ModuleB");
        query->SetName("Orders");
        dataSource->SetName("OrdersSource");
        dataSource->SetDataSet(query);
    }
};

// Replaces the first `from` by `to` (same length) in `data`.
QByteArray patched(QByteArray data, const QByteArray& from, const QByteArray& to)
{
    const qsizetype at = data.indexOf(from);
    EXPECT_GE(at, 0);
    data.replace(at, from.size(), to);
    return data;
}

} // namespace

TEST_F(ClipboardFixture, PasteGivesTheStoredNameBackAndResolvesReferencesInTheTarget)
{
    auto* sameName = new TEnhQuery(&target);
    sameName->SetName("Orders");
    const TPastedComponent pasted = ReadPastedComponent(ComponentClipboardData(dataSource), &target);
    ASSERT_NE(pasted.component, nullptr) << pasted.error.toStdString();
    EXPECT_EQ(pasted.storedName, "OrdersSource");
    EXPECT_EQ(pasted.component->Name(), "Component1");
    EXPECT_EQ(pasted.component->Owner(), &target);
    // "ModuleA.Orders" is looked for in the target only.
    EXPECT_EQ(static_cast<TDataSource*>(pasted.component)->DataSet(), sameName);
}

TEST_F(ClipboardFixture, ReferenceMissingInTheTargetIsLeftEmpty)
{
    const TPastedComponent pasted = ReadPastedComponent(ComponentClipboardData(dataSource), &target);
    ASSERT_NE(pasted.component, nullptr) << pasted.error.toStdString();
    EXPECT_EQ(static_cast<TDataSource*>(pasted.component)->DataSet(), nullptr);
}

TEST_F(ClipboardFixture, HostileStreamsAreRefusedAndLeaveNothingBehind)
{
    const QByteArray good = ComponentClipboardData(query);
    QByteArray hugeString = good;
    // The short string of the class name claims more bytes than follow.
    hugeString[hugeString.indexOf("TEnhQuery") - 1] = char(0xF0);
    TFormNVXChildCustom window;
    struct Case {
        const char* what;
        QByteArray data;
        const char* expected;
    };
    const Case cases[] = {
        {"unknown class", patched(good, "TEnhQuery", "TEvlQuery"), "TEvlQuery"},
        {"cut short", good.left(good.size() - 6), "cannot be pasted"},
        {"length past the end", hugeString, "cannot be pasted"},
        {"not a stream", QByteArray("hello, world"), "cannot be pasted"},
        {"trailing bytes", good + QByteArray(5, '\0'), "follow the component"},
        {"a whole window", WriteComponent(&window), "is a window"},
        {"nothing", QByteArray(), "no component"},
    };
    for (const Case& c : cases) {
        const TPastedComponent pasted = ReadPastedComponent(c.data, &target);
        EXPECT_EQ(pasted.component, nullptr) << c.what;
        EXPECT_TRUE(pasted.error.contains(QString::fromLatin1(c.expected))) << c.what << ": " << pasted.error.toStdString();
        EXPECT_EQ(target.ComponentCount(), 0) << c.what;
    }
}

TEST_F(ClipboardFixture, SystemClipboardCarriesOurTypeOnly)
{
    CopyComponentToClipboard(query);
    EXPECT_TRUE(ClipboardHasComponent());
    EXPECT_EQ(ClipboardComponentData(), ComponentClipboardData(query));
}
