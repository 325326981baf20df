// The project security dialog: what OK writes, and what it refuses.
#include "core/mainwin/FPrjProp.h"
#include "core/project/ProjectSecurity.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/classlib/StringList.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Separates a user's stored value from its rights digits in a user line.
const QString kSection(QChar(0x00A7));

class SecurityDialog : public ::testing::Test {
public: // the cases below reach in
    // Installs the scripted UI for each case, so the dialog's messages are recorded in ui, where
    // the cases read them back.
    void SetUp() override { useUi = std::make_unique<TUiServiceOverride>(ui); }

    // Opens the dialog on `lines` as the caller would.
    void open(const QStringList& start, bool owner = true)
    {
        // The dialog edits lines in place through SecurityLines, so lines must outlive it;
        // FormShow fills the controls from those lines.
        lines.Assign(start);
        dialog = std::make_unique<TFormPrjProperties>();
        dialog->SecurityLines = &lines;
        dialog->IsOwner = owner;
        dialog->FormShow();
    }
    void select(int row) { dialog->ListViewUsers()->setCurrentItem(dialog->ListViewUsers()->topLevelItem(row)); }
    bool pressOk()
    {
        // Runs the dialog's OK directly; a refused OK leaves the result something other than
        // Accepted.
        dialog->accept();
        return dialog->result() == QDialog::Accepted;
    }
    QString userValue(int line) const
    {
        // Returns the text between the first '=' and the section sign: for ANNA=hash§10100 it is
        // the hash.
        const QString& text = lines.Strings(line);
        const qsizetype eq = text.indexOf('=');
        return text.mid(eq + 1, text.indexOf(kSection) - eq - 1);
    }

    // Because ui is declared before useUi and lines before dialog, teardown removes the override
    // before the service and the dialog before the lines it points at.
    ScriptedUiService ui;
    std::unique_ptr<TUiServiceOverride> useUi;
    TStringList lines;
    std::unique_ptr<TFormPrjProperties> dialog;
};

QStringList securedLines()
{
    // Hashed once, so every call returns the very same lines, which the cases compare against
    // securedLines() again after OK.
    static const QString master = ProjectSecurity::HashPassword("MASTER");
    static const QString anna = ProjectSecurity::HashPassword("ANNA1");
    return {"CHECKSEC=1", "MASTERPASS=" + master, "LOCALSAVE=0", "LOCALPATH=",
            "ANNA=" + anna + kSection + "10100", "OLD=PLAIN" + kSection + "00001"};
}

TEST_F(SecurityDialog, OkWithoutChangesKeepsTheLinesByteForByte)
{
    const QStringList before = securedLines();
    open(before);
    select(0);
    select(1); // looking at users changes nothing
    EXPECT_TRUE(dialog->EditPass()->text().isEmpty()) << "a stored value is never shown";
    ASSERT_TRUE(pressOk());
    EXPECT_EQ(lines.toQStringList(), before);
    // The lines the controls describe are the same lines: nothing is hashed again.
    EXPECT_EQ(dialog->ResultLines(), before);
}

TEST_F(SecurityDialog, TypedPasswordsAreStoredAsHashesThatVerify)
{
    open(securedLines());
    dialog->EditPassMaster()->setText("new master");
    select(1);
    dialog->EditPass()->setText("fresh");
    ASSERT_TRUE(pressOk()) << ui.questions().back().text.toStdString();
    const QString master = lines.Strings(1).mid(QString("MASTERPASS=").size());
    EXPECT_TRUE(ProjectSecurity::IsHashed(master));
    EXPECT_TRUE(ProjectSecurity::VerifyPassword("NEW MASTER", master)) << "typed text is stored upper-cased";
    EXPECT_TRUE(ProjectSecurity::VerifyPassword("FRESH", userValue(5)));
    EXPECT_FALSE(lines.Strings(5).contains("FRESH"));
    EXPECT_EQ(lines.Strings(4), securedLines()[4]) << "an untouched user keeps its value";
}

// Starting from no lines, checking the security box and adding one user writes five lines. Boxes
// with tags 1 and 4 left checked give 10010, so each tag picks the place of its digit.
TEST_F(SecurityDialog, RightsDigitsFollowTheTagsOfTheBoxes)
{
    open({});
    dialog->CBSec()->click();
    dialog->EditPassMaster()->setText("m");
    dialog->BtnNew()->click();
    dialog->EditName()->setText("clerk");
    dialog->EditPass()->setText("pw");
    for (int tag : {1, 4, 5})
        dialog->CBRight(tag)->click();
    dialog->CBRight(5)->click(); // and off again
    ASSERT_TRUE(pressOk());
    ASSERT_EQ(lines.Count(), 5);
    EXPECT_EQ(lines.Strings(0), "CHECKSEC=1");
    EXPECT_EQ(lines.Strings(2), "LOCALSAVE=0");
    EXPECT_EQ(lines.Strings(3), "LOCALPATH=");
    EXPECT_TRUE(lines.Strings(4).startsWith("CLERK="));
    EXPECT_TRUE(lines.Strings(4).endsWith(kSection + "10010"));
}

// Each case edits a freshly opened dialog. OK must then be refused with exactly one message
// containing the expected words, and the lines must stay as they were.
TEST_F(SecurityDialog, RefusesLinesThatWouldBreakLogins)
{
    struct Case {
        const char* what;
        std::function<void(SecurityDialog&)> edit;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"a new user without password", [](SecurityDialog& t) { t.dialog->BtnNew()->click(); }, "no password"},
        {"\"=\" in a name", [](SecurityDialog& t) { t.select(0); t.dialog->EditName()->setText("A=B"); }, "can not hold"},
        {"section sign in a name",
         [](SecurityDialog& t) { t.select(0); t.dialog->EditName()->setText("A" + kSection); }, "can not hold"},
        {"two users named alike",
         [](SecurityDialog& t) { t.select(1); t.dialog->EditName()->setText("anna"); }, "Two users"},
        {"a typed password another user has",
         [](SecurityDialog& t) { t.select(1); t.dialog->EditPass()->setText("anna1"); }, "same password"},
        {"two typed passwords alike",
         [](SecurityDialog& t) {
             // Typing x for one user and X for another clashes, because typed text is upper-cased
             // before comparison.
             t.select(0);
             t.dialog->EditPass()->setText("x");
             t.select(1);
             t.dialog->EditPass()->setText("X");
         },
         "same password"},
        {"a user with the master password",
         [](SecurityDialog& t) { t.select(1); t.dialog->EditPass()->setText("master"); }, "master password"},
        {"the check on with no master password",
         [](SecurityDialog& t) {
             // Empties the master password in the lines and opens a new dialog on them, since
             // open() has already filled the first dialog from securedLines().
             t.lines.SetStrings(1, "MASTERPASS=");
             t.dialog = std::make_unique<TFormPrjProperties>();
             t.dialog->SecurityLines = &t.lines;
             t.dialog->IsOwner = true;
             t.dialog->FormShow();
         },
         "master password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(securedLines());
        // Counted after open(), so that the refusal's message is the only question added.
        const size_t asked = ui.questions().size();
        c.edit(*this);
        // Taken after the edit, because the last case changes the lines itself before OK.
        const QStringList before = lines.toQStringList();
        EXPECT_FALSE(pressOk());
        EXPECT_EQ(lines.toQStringList(), before) << "a refused OK writes nothing";
        ASSERT_EQ(ui.questions().size(), asked + 1);
        EXPECT_TRUE(ui.questions().back().text.contains(c.message)) << ui.questions().back().text.toStdString();
    }
}

// A non-owner gets no security box and no master password field but can still change rights: tag 2
// on ANNA's 10100 gives 11100, while the master line stays the same.
TEST_F(SecurityDialog, AUserWhoIsNotTheOwnerEditsUsersOnly)
{
    open(securedLines(), false);
    EXPECT_FALSE(dialog->CBSec()->isEnabled());
    EXPECT_TRUE(dialog->EditPassMaster()->isHidden());
    EXPECT_TRUE(dialog->PanelUsers()->isEnabled());
    select(0);
    dialog->CBRight(2)->click();
    ASSERT_TRUE(pressOk());
    EXPECT_EQ(lines.Strings(1), securedLines()[1]);
    EXPECT_TRUE(lines.Strings(4).endsWith(kSection + "11100"));
}

// With no user selected, typing in the user fields or clicking a rights box does not stick; the
// fields stay empty and the box stays unchecked.
TEST_F(SecurityDialog, EditsWithoutASelectedUserStayEmpty)
{
    open(securedLines());
    dialog->ListViewUsers()->clearSelection();
    dialog->EditName()->setText("GHOST");
    dialog->EditPass()->setText("BOO");
    dialog->CBRight(1)->click();
    EXPECT_TRUE(dialog->EditName()->text().isEmpty());
    EXPECT_TRUE(dialog->EditPass()->text().isEmpty());
    EXPECT_FALSE(dialog->CBRight(1)->isChecked());
}

} // namespace
