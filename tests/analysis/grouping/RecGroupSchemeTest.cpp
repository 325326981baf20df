// The record grouping window inside the main window: made from the
// Specials menu by class name, kept in a window scheme, and found by its
// display name exactly.
#include "GroupingFixture.h"
#include "MainWindowFixture.h"

#include "analysis/grouping/DBGroupTreeView.h"
#include "analysis/grouping/FRecGrup.h"
#include "core/MessRes.h"
#include "core/StreamHL.h"
#include "datasets/EnhQuery.h"
#include "platform/classlib/ComponentStream.h"

namespace {

// Adds the grouping classes to the main window's registered classes once for the suite, after the
// base registration, so that NewSpecialChild can build "TFormNVXChildRecGroup" from its class
// name.
class RecGroupInMainWindowTest : public MainWindowTest {
protected:
    static void SetUpTestSuite()
    {
        MainWindowTest::SetUpTestSuite();
        RegisterGroupingTestClasses();
    }
    // Gives the captions in the order MDIChildren returns them; the scheme test compares this
    // order before saving and after reopening.
    QStringList childCaptions() const
    {
        QStringList captions;
        for (TFormNVXChildVoid* child : main->MDIChildren())
            captions << child->Caption();
        return captions;
    }
};

} // namespace

TEST_F(RecGroupInMainWindowTest, SchemeReopensTheWindowsWithCaptionsAndBounds)
{
    start();
    main->ItemMainNewClick();
    TFormNVXChildVoid* first = main->NewSpecialChild("TFormNVXChildRecGroup");
    TFormNVXChildVoid* second = main->NewSpecialChild("TFormNVXChildRecGroup");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(first->KindCode, 38);
    EXPECT_EQ(first->Caption(), "1 - Record Grouping");
    EXPECT_EQ(second->Caption(), "2 - Record Grouping");
    first->SetBounds(10, 20, 420, 300);
    second->SetBounds(40, 50, 430, 310);
    const QStringList order = childCaptions();

    // The scheme object gets its settings only after EditSchemeObject has written the windows into
    // the stream holder.
    TNorvexObject* scheme = main->Project()->AddObject(main->Project()->Schemes, "Grouping");
    QString name = "Grouping", description;
    TStreamHolder* holder = main->EditSchemeObject(name, description, false);
    ASSERT_NE(holder, nullptr);
    // Lines of class, caption and bounds, then each window's empty record.
    const QByteArray text = "TFormNVXChildRecGroup,2 - Record Grouping,40,50,430,310,\r\n"
                            "TFormNVXChildRecGroup,1 - Record Grouping,10,20,420,300,\r\n";
    // The stream is a four-byte little-endian length, then the text, then the records. Each line
    // here is 58 bytes, so n is 116 and the prefix is 0x74, 0, 0, 0. The eight zero bytes are two
    // windows times the four-byte empty record that SaveState writes.
    QByteArray expected;
    const quint32 n = quint32(text.size());
    expected.append(char(n & 0xFF)).append(char((n >> 8) & 0xFF)).append(char((n >> 16) & 0xFF)).append(char(n >> 24));
    expected += text + QByteArray(8, '\0');
    EXPECT_EQ(holder->GetStream()->data(), expected);
    scheme->Settings = WriteComponentRes(QString(), holder);

    main->OpenSchemeObject(scheme);
    processEvents();
    EXPECT_EQ(childCaptions(), order);
    const QList<TFormNVXChildVoid*> children = main->MDIChildren();
    // The bounds follow the order in which the windows were written, so the second window comes
    // first.
    const QRect bounds[] = {{40, 50, 430, 310}, {10, 20, 420, 300}};
    for (int i = 0; i < 2; ++i) {
        auto* window = dynamic_cast<TFormNVXChildRecGroup*>(children[i]);
        ASSERT_NE(window, nullptr) << i;
        EXPECT_EQ(window->KindCode, 38);
        EXPECT_EQ(QRect(window->Left(), window->Top(), window->Width(), window->Height()), bounds[i]);
        EXPECT_FALSE(window->Loading);
        EXPECT_TRUE(window->DBGTreeView()->FieldList()->toQStringList().isEmpty());
    }
}

TEST_F(RecGroupInMainWindowTest, ItsQueryIsFoundByTheExactDisplayNameOnly)
{
    start();
    main->ItemMainNewClick();
    auto* window = dynamic_cast<TFormNVXChildRecGroup*>(main->NewSpecialChild("TFormNVXChildRecGroup"));
    ASSERT_NE(window, nullptr);
    TEnhQuery* query = window->QueryMaster();
    EXPECT_EQ(main->FindDataSet("1 - Record Grouping->Data"), query);
    EXPECT_EQ(main->FindDataSet("1 - RECORD GROUPING->Data"), query); // the window's caption, in any case
    // Only the part before "->" ignores case. Any other change to either part, such as a missing,
    // extra or changed letter, a blank, or a different case in "Data", finds nothing.
    for (const char* nothing : {"1 - Record Grouping->Dat", "1 - Record Grouping->Data ", "1 - Record Grouping->DATA",
                                "1 - Record Groupin->Data", "1 - Record Grouping ->Data", "Record Grouping->Data",
                                "1 - Record Grouping->"})
        EXPECT_EQ(main->FindDataSet(nothing), nullptr) << nothing;
}
