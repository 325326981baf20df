// The data form inspector's "DBCtrls" and "Form" pages on a stand-in host:
// what each control writes into the designed control or form.
#include "DfrFixture.h"
#include "DesignerTestHost.h"
#include "analysis/anldesign/DataFormControlsPage.h"
#include "analysis/anldesign/DataFormFormPage.h"
#include "datasets/DBCtrls.h"
#include "datasets/DBImage.h"
#include "datasets/DBLookupCtrls.h"
#include "datasets/EnhDBCtr.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/DateTime.h"
#include "components/pattern/PatPanel.h"
#include "platform/controls/Panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Returns the texts in list order, including a blank first entry, so comparisons also check the
// blank "none" choice and its position.
QStringList itemsOf(const QComboBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// Default member initializers run after the DfrFixture constructor, so `form` already exists when
// the page is built and when the two sources are added. People is created first and Cities second,
// which sets their order in the lists.
struct ControlsPageTest : DfrFixture {
    TInspectorTestHost host;
    TDataFormControlsPage page{host};
    TDataSource* people = addTableSource("People", "DSPeople");
    TDataSource* cities = addTableSource("Cities", "DSCities");

    // The designed component is set after `page` is constructed, before any FillPage call.
    ControlsPageTest() { host.designed = form.get(); }

    // Creates a control owned by the form and parented on its client panel, which is where the
    // inspector finds controls on a data form.
    template <class T>
    T* place(const QString& name)
    {
        auto* control = new T(form.get());
        control->SetName(name);
        control->SetParent(form->PanelClient());
        return control;
    }
    // Uses EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a
    // value. A missing widget is reported by name and still comes back as null.
    template <class W>
    W* child(const char* name)
    {
        W* widget = page.findChild<W*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // An ASSERT failure here returns only from this helper. setCurrentIndex emits the change
    // signal that the page reacts to, just as a user's pick would.
    void choose(const char* list, const QString& text)
    {
        QComboBox* box = child<QComboBox>(list);
        const int at = box->findText(text);
        ASSERT_GE(at, 0) << text.toStdString();
        box->setCurrentIndex(at);
    }
};

TEST_F(ControlsPageTest, BindsTheControlToASourceAndOneOfItsFieldsOpeningTheClosedDataset)
{
    auto* edit = place<TDBEdit>("DBEdit1");
    host.FillPage(page, edit);
    EXPECT_EQ(child<QLabel>("LabelCtrlsClass")->text(), QString::fromUtf8("Propriet\u00e0 DBEdit"));
    // The list starts with a blank entry, then a source the fixture never creates (so it comes
    // with the data form), then the fixture's sources in creation order.
    EXPECT_EQ(itemsOf(child<QComboBox>("CBCtrlsDataS")), (QStringList{"", "DSMaster", "DSPeople", "DSCities"}));
    // No source is chosen yet, so only the blank field entry exists.
    EXPECT_EQ(itemsOf(child<QComboBox>("CBCtrlsField")), QStringList{""});

    choose("CBCtrlsDataS", "DSCities");
    EXPECT_EQ(edit->GetDataSource(), cities);
    // Choosing a source opens its closed dataset, which is what lets the field list below be
    // filled.
    EXPECT_TRUE(cities->DataSet()->Active());
    EXPECT_EQ(itemsOf(child<QComboBox>("CBCtrlsField")), (QStringList{"", "ID", "NAME", "NOTES"}));
    choose("CBCtrlsField", "NAME");
    EXPECT_EQ(edit->GetDataField(), "NAME");
    // One mark for the source and one for the field.
    EXPECT_EQ(host.modifiedMarks, 2);

    // Shown again, the page selects what the control holds.
    host.FillPage(page, edit);
    EXPECT_EQ(child<QComboBox>("CBCtrlsDataS")->currentText(), "DSCities");
    EXPECT_EQ(child<QComboBox>("CBCtrlsField")->currentText(), "NAME");
    // Refilling only selects the stored values, so the count stays at two.
    EXPECT_EQ(host.modifiedMarks, 2);
}

TEST_F(ControlsPageTest, ASourceWhoseDatasetCannotOpenListsNoFields)
{
    // The source is still assigned to the control; only the field list stays empty.
    auto* empty = new TMemoTable(form.get()); // no field definitions: opening fails
    empty->SetName("Empty");
    auto* source = new TDataSource(form.get());
    source->SetName("DSEmpty");
    source->SetDataSet(empty);
    auto* text = place<TDBText>("DBText1");
    host.FillPage(page, text);
    choose("CBCtrlsDataS", "DSEmpty");
    EXPECT_EQ(text->GetDataSource(), source);
    EXPECT_EQ(itemsOf(child<QComboBox>("CBCtrlsField")), QStringList{""});
}

TEST_F(ControlsPageTest, AnchorBoxesAddAndRemoveOneSideEach)
{
    auto* memo = place<TDBMemo>("DBMemo1");
    host.FillPage(page, memo);
    // A new control starts anchored left and top.
    EXPECT_TRUE(child<QCheckBox>("CBCtrlsAncLeft")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("CBCtrlsAncTop")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("CBCtrlsAncRight")->isChecked());

    child<QCheckBox>("CBCtrlsAncRight")->click();
    child<QCheckBox>("CBCtrlsAncBott")->click();
    child<QCheckBox>("CBCtrlsAncLeft")->click();
    // Right and bottom are added and left is removed, so the result is top, right and bottom.
    EXPECT_EQ(memo->Anchors(), anchorBit(akTop) | anchorBit(akRight) | anchorBit(akBottom));
}

TEST_F(ControlsPageTest, EachKindShowsItsOwnPanelAndImagesHaveNoFont)
{
    struct Case {
        TControl* control;
        const char* panel;
        bool font;
    };
    // A null panel means the kind has no extra panel, so all four must be hidden.
    const Case cases[] = {
        {place<TDBEdit>("E1"), nullptr, true},
        {place<TDBComboBox>("C1"), "PanelCmbList", true},
        {place<TDBLookupComboBox>("L1"), "PanelLookDS", true},
        {place<TDBDateTimePicker>("P1"), "PanelDTPick", true},
        {place<TDBImage>("I1"), "PanelImage", false},
    };
    // isVisible() is false for every widget whose window is not shown, so the page is shown once
    // before the checks.
    page.show();
    for (const Case& c : cases) {
        host.FillPage(page, c.control);
        // Exactly the panel named by the case is visible. A null case name makes the comparison
        // false for every panel.
        for (const char* panel : {"PanelCmbList", "PanelLookDS", "PanelDTPick", "PanelImage"})
            EXPECT_EQ(child<QWidget>(panel)->isVisible(), c.panel && QLatin1String(panel) == c.panel)
                << c.control->Name().toStdString() << " " << panel;
        EXPECT_EQ(child<QPushButton>("CBCtrlsFont")->isVisible(), c.font) << c.control->Name().toStdString();
    }
}

TEST_F(ControlsPageTest, ComboListLookupPickerAndImageSetTheirOwnProperties)
{
    auto* combo = place<TDBComboBox>("DBComboBox1");
    host.FillPage(page, combo);
    // Two lines become two items, and index 1 is the second line.
    child<QPlainTextEdit>("MemoCmbList")->setPlainText("Red\nGreen");
    EXPECT_EQ(combo->Items()->Count(), 2);
    EXPECT_EQ(combo->Items()->Strings(1), "Green");

    auto* lookup = place<TDBLookupComboBox>("DBLookupComboBox1");
    host.FillPage(page, lookup);
    choose("CBLookDataS", "DSPeople");
    EXPECT_EQ(lookup->ListSource(), people);
    EXPECT_EQ(itemsOf(child<QComboBox>("CBLookKey")), (QStringList{"", "ID", "NAME", "NOTES"}));
    choose("CBLookKey", "ID");
    EXPECT_EQ(lookup->KeyField(), "ID");
    auto* listFields = child<QLineEdit>("EditLookFields");
    listFields->setText("NAME");
    // The signal is emitted directly because no focus change happens in the test to make the edit
    // emit it.
    emit listFields->editingFinished();
    EXPECT_EQ(lookup->ListField(), "NAME");

    auto* picker = place<TDBDateTimePicker>("DBDTPicker1");
    host.FillPage(page, picker);
    auto* type = child<QWidget>("RGDTPickType");
    // The second radio button in findChildren order is the one that selects dtkTime.
    type->findChildren<QRadioButton*>().at(1)->click();
    EXPECT_EQ(picker->Kind(), dtkTime);
    child<QDateEdit>("DTPickMin")->setDate(QDate(2024, 2, 29));
    child<QDateEdit>("DTPickMax")->setDate(QDate(2025, 1, 1));
    // The widget's dates are converted with EncodeDate. 29 February tests that a leap day passes
    // through unchanged.
    EXPECT_EQ(picker->MinDate(), EncodeDate(2024, 2, 29));
    EXPECT_EQ(picker->MaxDate(), EncodeDate(2025, 1, 1));

    auto* image = place<TDBImage>("DBImage1");
    host.FillPage(page, image);
    EXPECT_TRUE(child<QCheckBox>("CBImageCenter")->isChecked()); // the image's default
    child<QCheckBox>("CBImageCenter")->click();
    // Center is cleared and Stretch is set, each with one click.
    child<QCheckBox>("CBImageStretch")->click();
    EXPECT_FALSE(image->Center());
    EXPECT_TRUE(image->Stretch());
}

TEST_F(ControlsPageTest, TheFontButtonGivesTheControlTheChosenFontAndCancelNothing)
{
    auto* edit = place<TDBEdit>("DBEdit1");
    host.FillPage(page, edit);
    const int size = edit->Font()->Size();
    child<QPushButton>("CBCtrlsFont")->click(); // no answer: Cancel
    EXPECT_EQ(edit->Font()->Size(), size);
    EXPECT_EQ(host.modifiedMarks, 0);

    // Returning true stands for OK, and the changed QFont is the font that was chosen.
    host.fontAnswer = [](QFont& font) {
        font.setPointSize(15);
        font.setBold(true);
        return true;
    };
    child<QPushButton>("CBCtrlsFont")->click();
    EXPECT_EQ(edit->Font()->Size(), 15);
    EXPECT_TRUE(edit->Font()->toQFont().bold());
    // The control stops following its parent's font, so the chosen font stays.
    EXPECT_FALSE(edit->ParentFont());
    EXPECT_EQ(host.modifiedMarks, 1);
}

// A lookup with both its data binding and its list binding already set: filling must show both
// without marking or changing anything.
TEST_F(ControlsPageTest, FillingWritesNothingBack)
{
    auto* lookup = place<TDBLookupComboBox>("DBLookupComboBox1");
    lookup->SetDataSource(people);
    lookup->SetDataField("NAME");
    lookup->SetListSource(cities);
    lookup->SetKeyField("ID");
    host.FillPage(page, lookup);
    EXPECT_EQ(child<QComboBox>("CBLookKey")->currentText(), "ID");
    EXPECT_EQ(child<QComboBox>("CBCtrlsField")->currentText(), "NAME");
    EXPECT_EQ(host.modifiedMarks, 0);
    // Rebuilding the field list during the fill does not clear the stored field.
    EXPECT_EQ(lookup->GetDataField(), "NAME");
}

struct FormPageTest : DfrFixture {
    TInspectorTestHost host;
    TDataFormFormPage page{host};

    // The page is filled once here with the form itself, so every test starts from a filled Form
    // page.
    FormPageTest()
    {
        host.designed = form.get();
        host.FillPage(page, form.get());
    }
    QLineEdit* edit(const char* name) { return page.findChild<QLineEdit*>(QLatin1String(name)); }
    // The page reads a limit when the edit emits editingFinished, which the test triggers
    // directly.
    void leave(QLineEdit* e)
    {
        emit e->editingFinished();
    }
};

TEST_F(FormPageTest, SizeLimitsAreReadOnLeavingAndAnythingButANumberIsNoLimit)
{
    struct Case {
        const char* edit;
        const char* typed;
        const char* shown;
        // A pointer to the constraint getter, called through ->* for each case.
        int (TSizeConstraints::*limit)() const;
        int value;
    };
    // MaxHeight starts at 500, so the empty-text case shows that it is reset to 0.
    form->Constraints()->SetMaxHeight(500);
    // " 640 " is trimmed to 640; "abc" and "" both become 0, which means no limit, and the edit
    // then shows "0".
    const Case cases[] = {
        {"EditFormWMin", "300", "300", &TSizeConstraints::MinWidth, 300},
        {"EditFormWMax", " 640 ", "640", &TSizeConstraints::MaxWidth, 640},
        {"EditFormHMin", "abc", "0", &TSizeConstraints::MinHeight, 0},
        {"EditFormHMax", "", "0", &TSizeConstraints::MaxHeight, 0},
    };
    for (const Case& c : cases) {
        QLineEdit* e = edit(c.edit);
        ASSERT_NE(e, nullptr) << c.edit;
        e->setText(QLatin1String(c.typed));
        leave(e);
        EXPECT_EQ(e->text(), QLatin1String(c.shown)) << c.edit;
        EXPECT_EQ((form->Constraints()->*c.limit)(), c.value) << c.edit;
    }
}

TEST_F(FormPageTest, DoubleClickTakesTheCurrentSizeAppliedOnLeaving)
{
    form->SetBounds(0, 0, 520, 410);
    QLineEdit* width = edit("EditFormWMax");
    QLineEdit* height = edit("EditFormHMin");
    // A double-click copies the form's current width or height into the edit. Here that is 520 and
    // 410.
    QTest::mouseDClick(width, Qt::LeftButton);
    QTest::mouseDClick(height, Qt::LeftButton);
    EXPECT_EQ(width->text(), "520");
    EXPECT_EQ(height->text(), "410");
    // The copied value is not applied until the edit is left.
    EXPECT_EQ(form->Constraints()->MaxWidth(), 0);
    leave(width);
    EXPECT_EQ(form->Constraints()->MaxWidth(), 520);
}


} // namespace
