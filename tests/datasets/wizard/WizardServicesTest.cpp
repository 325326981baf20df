// The wizard as the main window reaches it: the two hooks, run modally as
// the callers run them, with the names and descriptions they carry.

#include "WizardTestSupport.h"

#include "core/childwin/LayerServices.h"
#include "datasets/FSQLWizardServices.h"
#include "platform/dbengine/Table.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace {

// Runs `step` on the wizard once it is shown modally.
void whenShown(std::function<void(TFormSQLWizard&)> step)
{
    // singleShot with a zero delay queues the step on the event loop, so it runs only once the
    // hook has entered the wizard's modal loop; calling the step directly would find no modal
    // widget yet.
    QTimer::singleShot(0, [step] {
        // activeModalWidget gives the topmost modal widget; if it is missing or is not a wizard,
        // the cast yields null and the test records a failure instead of crashing.
        auto* w = qobject_cast<TFormSQLWizard*>(QApplication::activeModalWidget());
        if (!w) {
            ADD_FAILURE() << "no wizard shown";
            return;
        }
        step(*w);
        // If the step left the wizard open, for example after a refused Ok, reject ends the modal
        // loop so that the hook returns and the test does not hang.
        if (w->isVisible())
            w->reject();
    });
}

// Adds a TLayerServices to the wizard fixture's database, with its hooks filled by
// RegisterWizardServices.
class WizardServices : public WizardDbTest {
protected:
    void SetUp() override
    {
        WizardDbTest::SetUp();
        RegisterWizardServices(services);
    }
    TLayerServices services;
};

} // namespace

TEST_F(WizardServices, TheObjectEditorCarriesNameAndDescription)
{
    // ASSERT stops the test here if registration left this hook empty, rather than calling an
    // empty hook.
    ASSERT_TRUE(services.EditQueryObjectWithWizard);
    TEnhQuery* q = makeQuery({"ITEMS"}, {"*"});
    QString name = QStringLiteral("Sales"), description = QStringLiteral("old");
    QString title;
    // The lambda captures by reference because it runs later, inside the hook call below, while
    // these locals are still alive.
    whenShown([&](TFormSQLWizard& w) {
        title = w.windowTitle();
        w.EditQName()->setText(QStringLiteral("Sales2"));
        w.EditQDesc()->setText(QStringLiteral("new"));
        w.BtnOk()->click();
    });
    // With a last argument of true the title carries the object name, here "SQL Wizard - Sales".
    // Ok writes the edited fields back through the name and description references.
    EXPECT_TRUE(services.EditQueryObjectWithWizard(q, false, name, description, true));
    EXPECT_EQ(title, QStringLiteral("SQL Wizard - Sales"));
    EXPECT_EQ(name, QStringLiteral("Sales2"));
    EXPECT_EQ(description, QStringLiteral("new"));

    // A new object: the plain title; Cancel gives false and changes nothing.
    whenShown([&](TFormSQLWizard& w) {
        title = w.windowTitle();
        w.EditQName()->setText(QStringLiteral("Other"));
        w.BtnCancel()->click();
    });
    // With false the title stays plain. Cancel returns false, and name keeps "Sales2" even though
    // the field held "Other".
    EXPECT_FALSE(services.EditQueryObjectWithWizard(q, false, name, description, false));
    EXPECT_EQ(title, QStringLiteral("SQL Wizard"));
    EXPECT_EQ(name, QStringLiteral("Sales2"));
}

TEST_F(WizardServices, ActionModeEditsAScript)
{
    TEnhQuery* q = makeQuery();
    QString name = QStringLiteral("Purge"), description;
    bool hidden = false;
    whenShown([&](TFormSQLWizard& w) {
        // isVisibleTo(&w) judges visibility relative to the wizard itself, so the check holds
        // whether or not the window is on screen.
        hidden = !w.CheckBoxFree()->isVisibleTo(&w);
        w.MemoSQL()->setPlainText(QStringLiteral("DELETE FROM ITEMS WHERE QTY > 50"));
        w.BtnOk()->click();
    });
    // A second argument of true opens the wizard in action mode. Ok stores the memo text as the
    // query's SQL with FreeSQL set.
    EXPECT_TRUE(services.EditQueryObjectWithWizard(q, true, name, description, false));
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(q->FreeSQL());
    // The text is trimmed because the stored SQL may carry line ends around the statement.
    EXPECT_EQ(q->SQL()->Text().trimmed(), QStringLiteral("DELETE FROM ITEMS WHERE QTY > 50"));
}

TEST_F(WizardServices, AWindowQueryTakesItsNewNameAndCaption)
{
    // Both queries share this owner, which is how "QueryDetail" comes to be refused as a name
    // already in use.
    TComponent owner;
    auto* q = new TEnhQuery(&owner);
    q->SetName(QStringLiteral("QueryMaster"));
    q->SetCaption(QStringLiteral("Items"));
    q->SetDatabaseName(QStringLiteral("TESTDB"));
    q->ZFrom()->Add(QStringLiteral("ITEMS"));
    auto* other = new TEnhQuery(&owner);
    other->SetName(QStringLiteral("QueryDetail"));

    // This starts as true so that the check fails if the wizard never runs the step.
    bool freeEnabled = true;
    QStringList shown;
    whenShown([&](TFormSQLWizard& w) {
        freeEnabled = w.CheckBoxFree()->isEnabled();
        shown << w.EditQName()->text() << w.EditQDesc()->text();
        // Each refused name should keep the wizard open and add one message. If Ok closes it
        // anyway, the step stops, and the later message count and name checks report it.
        for (const char* refused : {"1st", "QueryDetail"}) {
            w.EditQName()->setText(QString::fromUtf8(refused));
            w.BtnOk()->click();
            if (!w.isVisible())
                return;
        }
        w.EditQName()->setText(QStringLiteral("QueryItems"));
        w.EditQDesc()->setText(QStringLiteral("All items"));
        w.BtnOk()->click();
    });
    // Nothing is returned to check here; the effect shows in q's Name and Caption, with the
    // description field mapped to Caption.
    services.EditQueryWithWizard(q, false, true);
    EXPECT_FALSE(freeEnabled);
    // The wizard opens with the query's Name in the name field and its Caption in the description
    // field.
    EXPECT_EQ(shown, (QStringList{"QueryMaster", "Items"}));
    ASSERT_EQ(messages().size(), 2) << messages().join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(messages()[0].contains(QStringLiteral("not a valid")));
    EXPECT_TRUE(messages()[1].contains(QStringLiteral("already named")));
    EXPECT_EQ(q->Name(), QStringLiteral("QueryItems"));
    EXPECT_EQ(q->Caption(), QStringLiteral("All items"));
}

TEST_F(WizardServices, ADatasetThatIsNoQueryIsRefused)
{
    TTable table;
    // A TTable is not a TEnhQuery, so each of the two hooks refuses it and adds one message, which
    // makes two in all; the first comes from this call.
    services.EditQueryWithWizard(&table, true, true);
    QString name, description;
    EXPECT_FALSE(services.EditQueryObjectWithWizard(&table, false, name, description, false));
    ASSERT_EQ(messages().size(), 2);
    EXPECT_TRUE(messages()[0].contains(QStringLiteral("SQL wizard cannot edit it")));
}
