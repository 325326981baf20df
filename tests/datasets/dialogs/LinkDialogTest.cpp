// The link definition dialog: which windows it offers, the key fields of
// the chosen window's query, and the link line it gives back.

#include "DialogTestSupport.h"

#include "datasets/FGetLink.h"
#include "platform/classlib/ScriptedUiService.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {
// Helpers read the data-source combo box and the check list of key fields in display order.
class LinkDialogTest : public DialogDbTest {
protected:
    static QStringList offered(const TFormGetLink& dialog)
    {
        QStringList captions;
        for (int i = 0; i < dialog.CBDataSrc()->count(); ++i)
            captions << dialog.CBDataSrc()->itemText(i);
        return captions;
    }
    static QStringList fields(const TFormGetLink& dialog)
    {
        QStringList names;
        for (int i = 0; i < dialog.CLBFields()->count(); ++i)
            names << dialog.CLBFields()->item(i)->text();
        return names;
    }
    static void check(TFormGetLink& dialog, const QStringList& names)
    {
        // Each name must match exactly one item. A misspelt or duplicated name fails the assertion
        // instead of being skipped.
        for (const QString& name : names) {
            const QList<QListWidgetItem*> found = dialog.CLBFields()->findItems(name, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << name.toStdString();
            found.first()->setCheckState(Qt::Checked);
        }
    }
};
} // namespace

TEST_F(LinkDialogTest, OffersTheOtherDataSetWindowsThatAreNotClosing)
{
    // asking is the window the dialog serves. It is left out of the list even when it is passed
    // among the candidates.
    FakeDataSetWindow asking(QStringLiteral("[Tab] DLGTEST.PEOPLE"));
    FakeDataSetWindow orders(QStringLiteral("[Qry] DLGTEST.Orders"));
    FakeDataSetWindow closing(QStringLiteral("[Tab] DLGTEST.OLD"));
    closing.Closing = true;
    // A plain child window has no query named QueryMaster, so it is not offered and QueryMasterOf
    // gives nullptr.
    TFormNVXChildVoid plain; // a window without a dataset
    plain.SetCaption(QStringLiteral("[Frm] Form"));
    FakeDataSetWindow items(QStringLiteral("[Tab] DLGTEST.ITEMS"));

    TFormGetLink dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Link Definition"));
    dialog.FillDataSources(&asking, {&orders, &asking, &closing, &plain, &items});
    // The candidates keep their given order, minus asking, the closing window and the plain one.
    EXPECT_EQ(offered(dialog), (QStringList{"[Qry] DLGTEST.Orders", "[Tab] DLGTEST.ITEMS"}));
    // Filling the list picks nothing, so no query is opened until a window is chosen.
    EXPECT_EQ(dialog.CBDataSrc()->currentIndex(), -1);
    EXPECT_EQ(TFormGetLink::QueryMasterOf(&plain), nullptr);
    EXPECT_EQ(TFormGetLink::QueryMasterOf(&items), items.Query());
}

TEST_F(LinkDialogTest, ChoosingAWindowOpensItsQueryAndListsItsFields)
{
    FakeDataSetWindow asking(QStringLiteral("Master"));
    FakeDataSetWindow detail(QStringLiteral("Detail"));
    ASSERT_FALSE(detail.Query()->Active());
    TFormGetLink dialog;
    dialog.FillDataSources(&asking, {&asking, &detail});
    // With asking excluded, index 0 is detail. Choosing it opens detail's query and lists its
    // fields in column order.
    dialog.CBDataSrc()->setCurrentIndex(0);
    EXPECT_TRUE(detail.Query()->Active());
    EXPECT_EQ(fields(dialog), (QStringList{"NAME", "AGE", "BORN", "CITY"}));
    EXPECT_EQ(dialog.ChosenQuery(), detail.Query());
}

TEST_F(LinkDialogTest, AQueryThatCannotOpenOffersNoFields)
{
    FakeDataSetWindow broken(QStringLiteral("Broken"));
    broken.Query()->ZFrom()->Clear();
    // An unknown table makes the query fail to open when chosen, and the dialog then lists no
    // fields.
    broken.Query()->ZFrom()->Add(QStringLiteral("NO_SUCH_TABLE"));
    TFormGetLink dialog;
    // nullptr as the asking window excludes nothing from the candidates.
    dialog.FillDataSources(nullptr, {&broken});
    dialog.CBDataSrc()->setCurrentIndex(0);
    EXPECT_EQ(dialog.CLBFields()->count(), 0);
}

TEST_F(LinkDialogTest, TheLinkLineNamesTheCheckedFieldsInListOrder)
{
    FakeDataSetWindow detail(QStringLiteral("[Tab] DLGTEST.PEOPLE"));
    struct Case {
        int result;
        bool choose;
        QStringList checked;
        bool ok;
        QString line;
    };
    // The line is the caption, '=', then the checked fields joined by ';' in list order, not check
    // order: checking CITY then NAME gives NAME;CITY.
    const Case cases[] = {
        {QDialog::Accepted, true, {"CITY", "NAME"}, true, "[Tab] DLGTEST.PEOPLE=NAME;CITY"},
        {QDialog::Accepted, true, {"AGE"}, true, "[Tab] DLGTEST.PEOPLE=AGE"},
        {QDialog::Accepted, true, {}, false, ""},      // no key field: no link
        {QDialog::Rejected, true, {"AGE"}, false, "untouched"},
        {QDialog::Accepted, false, {}, false, "untouched"}, // no window chosen
    };
    for (const Case& c : cases) {
        TFormGetLink dialog;
        dialog.FillDataSources(nullptr, {&detail});
        if (c.choose)
            dialog.CBDataSrc()->setCurrentIndex(0);
        check(dialog, c.checked);
        // line starts as "untouched" so that an unchanged argument can be told from a cleared one.
        QString caption, line = QStringLiteral("untouched");
        // A rejected dialog or no chosen window leaves line as it was. An accepted dialog with a
        // window but no checked field returns false and clears line.
        EXPECT_EQ(dialog.ReadLinkDef(c.result, caption, line), c.ok) << c.checked.join(',').toStdString();
        EXPECT_EQ(line, c.line);
        if (c.ok) {
            EXPECT_EQ(caption, QStringLiteral("[Tab] DLGTEST.PEOPLE"));
        }
    }
}

TEST_F(LinkDialogTest, AWindowWhoseLinkLineCannotBeStoredIsRefused)
{
    // The stored line "caption=fields" would read back cut at the caption's
    // "="; the window's definition is code page 1252.
    const struct {
        QString caption;
        QString told;
    } cases[] = {
        {QStringLiteral("[Qry] A=B"), QStringLiteral("[Qry] A=B")},
        {QStringLiteral("[Qry] \u0141\u00f3d\u017a"), QStringLiteral("\"\u0141\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        FakeDataSetWindow detail(c.caption);
        ScriptedUiService ui;
        TUiServiceOverride use(ui);
        TFormGetLink dialog;
        dialog.FillDataSources(nullptr, {&detail});
        dialog.CBDataSrc()->setCurrentIndex(0);
        check(dialog, {"NAME"});
        // The refused OK leaves result short of Accepted and raises one message. ReadLinkDef then
        // returns false even when told the dialog was accepted.
        dialog.BtnOkClick();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_EQ(ui.questions().size(), 1u);
        EXPECT_TRUE(ui.questions()[0].text.contains(c.told)) << ui.questions()[0].text.toStdString();
        QString caption, line = QStringLiteral("untouched");
        EXPECT_FALSE(dialog.ReadLinkDef(QDialog::Accepted, caption, line));
    }
}

// The whole run: the windows come from the main window's MDI area.
TEST_F(LinkDialogTest, GetLinkDefRunsOnTheMainWindowsChildren)
{
    // Declared before the windows, services is destroyed after them, so it stays registered while
    // they exist.
    FakeMainServices services;
    FakeDataSetWindow asking(QStringLiteral("Master"));
    FakeDataSetWindow first(QStringLiteral("First"));
    FakeDataSetWindow second(QStringLiteral("Second"));
    const QList<TFormNVXChildVoid*> open = TFormGetLink::OpenChildWindows();
    // OpenChildWindows reports all three windows, asking included. The dialog drops asking, which
    // leaves the two entries checked in the timer.
    EXPECT_EQ(open.size(), 3);
    EXPECT_TRUE(open.contains(&first) && open.contains(&second) && open.contains(&asking));

    TFormGetLink dialog;
    // The zero-delay timer runs from the event loop that GetLinkDef enters, so the lambda plays
    // the user while the dialog is up.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(dialog.CBDataSrc()->count(), 2);
        dialog.CBDataSrc()->setCurrentIndex(dialog.CBDataSrc()->findText(QStringLiteral("Second")));
        check(dialog, {"BORN"});
        dialog.BtnOk()->click();
    });
    QString caption, line;
    EXPECT_TRUE(dialog.GetLinkDef(&asking, caption, line));
    EXPECT_EQ(caption, QStringLiteral("Second"));
    EXPECT_EQ(line, QStringLiteral("Second=BORN"));

    TFormGetLink cancelled;
    QTimer::singleShot(0, &cancelled, [&] {
        cancelled.CBDataSrc()->setCurrentIndex(0);
        check(cancelled, {"AGE"});
        cancelled.BtnCancel()->click();
    });
    line.clear();
    // Cancel makes GetLinkDef return false and leaves line as it was, here empty.
    EXPECT_FALSE(cancelled.GetLinkDef(&asking, caption, line));
    EXPECT_TRUE(line.isEmpty());
}

TEST_F(LinkDialogTest, OkWithoutAWindowOrAKeyFieldSaysWhatIsMissingAndStaysOpen)
{
    ScriptedUiService ui;
    TUiServiceOverride use(ui);
    FakeDataSetWindow detail(QStringLiteral("[Tab] DLGTEST.PEOPLE"));
    TFormGetLink alone;
    // With no candidate windows, OK says that none is open.
    alone.FillDataSources(nullptr, {});
    alone.BtnOkClick();
    TFormGetLink dialog;
    dialog.FillDataSources(nullptr, {&detail});
    // Index -1 clears the choice, so OK asks for a window to link to.
    dialog.CBDataSrc()->setCurrentIndex(-1);
    dialog.BtnOkClick();
    dialog.CBDataSrc()->setCurrentIndex(0);
    // A chosen window without checked fields makes OK ask for key fields.
    dialog.BtnOkClick();
    QStringList said;
    for (const auto& q : ui.questions())
        said << q.text;
    EXPECT_EQ(said, (QStringList{"No other table or query window is open: open the one to link to first.",
                                 "Choose the module to link to.",
                                 "Check the key fields whose values the linked window follows."}));
    // None of the three refused clicks set a result.
    EXPECT_EQ(dialog.result(), 0);
    check(dialog, {"AGE"});
    dialog.BtnOkClick();
    // Once a key field is checked, OK accepts.
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}
