// The component clipboard takes its bytes as outside input: only
// registered component classes of the kinds the target holds, intact
// streams, no window at any level, and references only among the
// components of the module pasted into.
#include "analysis/anldesign/ComponentClipboard.h"

#include "analysis/anldesign/DataFormKinds.h"
#include "analysis/anldesign/DesignerCommands.h"
#include "analysis/anldesign/FANLInsp.h"
#include "analysis/custom/FChlCust.h"
#include "analysis/anldesign/RegisterDesigners.h"
#include "analysis/dataform/FChlDFrm.h"
#include "datasets/EnhQuery.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/dbengine/DataSource.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct ClipboardFixture : ::testing::Test {
    static void SetUpTestSuite()
    {
        registerInspectors();
        registerCustomClasses();
        registerDataFormClasses();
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

const TPasteKinds& moduleKinds() { return TFormANLObjInspect::PasteKinds(); }

// A short string as streams write it: one length byte, then the characters.
QByteArray str(const QByteArray& text) { return char(text.size()) + text; }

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
    const TPastedComponent pasted = ReadPastedComponent(ComponentClipboardData(dataSource), &target, moduleKinds());
    ASSERT_NE(pasted.component, nullptr) << pasted.error.toStdString();
    EXPECT_EQ(pasted.storedName, "OrdersSource");
    EXPECT_EQ(pasted.component->Name(), "Component1");
    EXPECT_EQ(pasted.component->Owner(), &target);
    // "ModuleA.Orders" is looked for in the target only.
    EXPECT_EQ(static_cast<TDataSource*>(pasted.component)->DataSet(), sameName);
}

TEST_F(ClipboardFixture, ReferenceMissingInTheTargetIsLeftEmpty)
{
    const TPastedComponent pasted = ReadPastedComponent(ComponentClipboardData(dataSource), &target, moduleKinds());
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
        const TPastedComponent pasted = ReadPastedComponent(c.data, &target, moduleKinds());
        EXPECT_EQ(pasted.component, nullptr) << c.what;
        EXPECT_TRUE(pasted.error.contains(QString::fromLatin1(c.expected))) << c.what << ": " << pasted.error.toStdString();
        EXPECT_EQ(target.ComponentCount(), 0) << c.what;
    }
}

// Streams that would make a window, a timer or a buffer of their own
// choosing are refused before anything of theirs is created.
TEST_F(ClipboardFixture, PasteCreatesOnlyTheKindsItsTargetHolds)
{
    // A data source that holds a visible top-level window.
    const QByteArray window = "TPF0" + str("TDataSource") + str("Src") + '\0' + str("TForm") + str("Evil")
                              + str("Visible") + '\x09' + str("Caption") + '\x06' + str("PASTED WINDOW")
                              + QByteArray(2, '\0') + '\0';
    // A grid that carries a running timer and a button.
    const QByteArray grid = "TPF0" + str("TEnhDBGrid") + str("Grid") + '\0' + str("TTimer") + str("Tick")
                            + str("Interval") + '\x02' + '\x01' + QByteArray(2, '\0') + str("TButton")
                            + str("Press") + QByteArray(2, '\0') + '\0';
    const QByteArray timer = "TPF0" + str("TTimer") + str("Tick") + str("OnTimer") + '\x07' + str("BtnCloseClick")
                             + QByteArray(2, '\0');
    // A holder that asks for a buffer of 2 GB.
    const QByteArray bigHolder = QByteArray("TPF0") + str("TStreamHolder") + str("Big") + str("DataSize")
                                 + QByteArray("\x04\xff\xff\xff\x7f", 5) + QByteArray(2, '\0');
    ASSERT_EQ(bigHolder.size(), 38);
    struct Case {
        const char* what;
        QByteArray data;
        const TPasteKinds& kinds;
        const char* expected;
    };
    const Case cases[] = {
        {"window inside, module", window, moduleKinds(), "TForm"},
        {"window inside, data form", window, DataFormPasteKinds(), "TForm"},
        {"grid with timer, data form", grid, DataFormPasteKinds(), "cannot hold a TTimer"},
        {"grid, module", grid, moduleKinds(), "has no place in an analysis module"},
        {"timer bound to a handler, module", timer, moduleKinds(), "a TTimer has no place in an analysis module"},
        {"timer, data form", timer, DataFormPasteKinds(), "a TTimer has no place in a data form"},
        {"holder of 2 GB, module", bigHolder, moduleKinds(), "TStreamHolder has no place"},
    };
    TFormNVXChildCustom module;
    const int owned = module.ComponentCount();
    for (const Case& c : cases) {
        const int topLevel = QApplication::topLevelWidgets().size();
        const TPastedComponent pasted = ReadPastedComponent(c.data, &module, c.kinds);
        EXPECT_EQ(pasted.component, nullptr) << c.what;
        EXPECT_TRUE(pasted.error.contains(QString::fromLatin1(c.expected))) << c.what << ": " << pasted.error.toStdString();
        EXPECT_EQ(module.ComponentCount(), owned) << c.what;
        EXPECT_EQ(QApplication::topLevelWidgets().size(), topLevel) << c.what;
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_NE(w->windowTitle(), "PASTED WINDOW") << c.what;
    }
}

TEST_F(ClipboardFixture, SystemClipboardCarriesOurTypeOnly)
{
    CopyComponentToClipboard(query);
    EXPECT_TRUE(ClipboardHasComponent());
    EXPECT_EQ(ClipboardComponentData(), ComponentClipboardData(query));
}

// The name a paste gives for a moment does not keep the stored name from
// the pasted component, whatever the stored name is.
TEST_F(ClipboardFixture, PastedComponentKeepsAStoredNameThatOnlyItCarries)
{
    for (const char* stored : {"Component1", "OrdersSource"}) {
        TComponent module;
        dataSource->SetName(QString::fromLatin1(stored));
        const TPastedComponent pasted = ReadPastedComponent(ComponentClipboardData(dataSource), &module, moduleKinds());
        ASSERT_NE(pasted.component, nullptr) << pasted.error.toStdString();
        EXPECT_EQ(PastedComponentName(pasted.component, pasted.storedName, "DataSource"), stored);
        // Named so, as the inspectors name it, the stored name is taken for
        // any other component.
        pasted.component->SetName(PastedComponentName(pasted.component, pasted.storedName, "DataSource"));
        auto* other = new TDataSource(&module);
        other->SetName(QString::fromLatin1(stored) + "_");
        EXPECT_EQ(PastedComponentName(other, pasted.storedName, "DataSource"), "DataSource1") << stored;
    }
}
