// The data-aware controls show the current record's field, follow the
// dataset, write what the user does into the record, and keep a typed
// value that the field or the database refuses.
#include "DBControlsFixture.h"

#include "datasets/DBCtrls.h"
#include "datasets/DBImage.h"
#include "datasets/DBLookupCtrls.h"
#include "datasets/DBNavigator.h"
#include "platform/dbengine/DataSet.h"

#include <QTest>
#include <functional>

namespace {

// C needs only SetDataSource and SetDataField, so one helper binds edits, check boxes, combo
// boxes, lookups and images alike.
template <class C>
void bind(C& control, TDataSource& source, const char* field)
{
    control.SetDataSource(&source);
    control.SetDataField(QLatin1String(field));
}

} // namespace

TEST_F(DBControlsTest, EachControlShowsItsFieldAndFollowsTheRecord)
{
    // The query is open on record 1 (Ann) before the controls are bound, so each control shows its
    // field as soon as it is bound.
    openCustomers(query, true);
    TDBText text;
    TDBEdit edit;
    TDBMemo memo;
    TDBCheckBox vip, flag;
    TDBComboBox combo;
    TDBLookupComboBox lookup;
    TDBImage image;
    bind(text, source, "NAME");
    bind(edit, source, "AGE");
    bind(memo, source, "NOTES");
    bind(vip, source, "VIP");
    // Several values are separated by ';': FLAG 'Y' checks the box and 'N' clears it, so Ann is
    // checked and Bob is not.
    flag.SetValueChecked(QStringLiteral("Y;yes"));
    flag.SetValueUnchecked(QStringLiteral("N"));
    bind(flag, source, "FLAG");
    combo.Items()->Assign(QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")});
    bind(combo, source, "NAME");
    // The list shows CITY.NAME and maps it to CITY.ID. Ann's CITYID 20 shows "Oslo" and Bob's 30
    // shows "Cork".
    lookup.SetListSource(&citySource);
    lookup.SetListField(QStringLiteral("NAME"));
    lookup.SetKeyField(QStringLiteral("ID"));
    bind(lookup, source, "CITYID");
    bind(image, source, "PIC");

    EXPECT_EQ(text.Caption(), QStringLiteral("Ann"));
    EXPECT_EQ(edit.text(), QStringLiteral("40"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("first line"));
    EXPECT_TRUE(vip.Checked());
    EXPECT_TRUE(flag.Checked());
    EXPECT_EQ(combo.currentText(), QStringLiteral("Ann"));
    EXPECT_EQ(lookup.Items()->Count(), 3);
    EXPECT_EQ(lookup.currentText(), QStringLiteral("Oslo"));
    EXPECT_EQ(image.Picture().size(), QSize(4, 3));
    EXPECT_EQ(image.Picture().pixel(0, 0), qRgb(255, 0, 0));

    query.Next();
    EXPECT_EQ(text.Caption(), QStringLiteral("Bob"));
    EXPECT_EQ(edit.text(), QStringLiteral("35"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("second"));
    EXPECT_FALSE(vip.Checked());
    EXPECT_FALSE(flag.Checked());
    EXPECT_EQ(combo.currentText(), QStringLiteral("Bob"));
    EXPECT_EQ(lookup.currentText(), QStringLiteral("Cork"));
    // A null picture gives an empty image with no error, unlike the undecodable value in the
    // picture test further down.
    EXPECT_TRUE(image.Picture().isNull());
    EXPECT_TRUE(image.PictureError().isEmpty());

    // The list follows its own dataset.
    db->Execute(QStringLiteral("INSERT INTO CITY VALUES (40, 'Bergen')"));
    // After the refresh the list holds four cities, and the text stays "Cork" because Bob's CITYID
    // is unchanged.
    cities.Refresh();
    EXPECT_EQ(lookup.Items()->Count(), 4);
    EXPECT_EQ(lookup.currentText(), QStringLiteral("Cork"));
    // With the dataset closed, the controls show nothing.
    query.Close();
    EXPECT_EQ(edit.text(), QString());
    EXPECT_EQ(text.Caption(), QString());
}

TEST_F(DBControlsTest, WhatTheUserDoesIsPostedWhenTheRecordIsLeft)
{
    // Each act binds a fresh control on record 1 and changes it. Next then leaves the record,
    // which must post the change.
    struct Case {
        const char* name;
        const char* column;
        std::function<void(DBControlsTest&)> act; // changes record 1 through a control
        QString expected;
    };
    const std::vector<Case> cases = {
        {"edit", "NAME",
         [](DBControlsTest& t) {
             TDBEdit c;
             bind(c, t.source, "NAME");
             c.selectAll();
             QTest::keyClicks(&c, QStringLiteral("Zoe"));
             t.query.Next();
         },
         QStringLiteral("Zoe")},
        {"memo", "NOTES",
         [](DBControlsTest& t) {
             TDBMemo c;
             bind(c, t.source, "NOTES");
             // The cursor goes to the end so the typing is appended: "first line" becomes "first
             // line more".
             c.moveCursor(QTextCursor::End);
             QTest::keyClicks(&c, QStringLiteral(" more"));
             t.query.Next();
         },
         QStringLiteral("first line more")},
        {"Boolean check box", "VIP",
         [](DBControlsTest& t) {
             TDBCheckBox c;
             bind(c, t.source, "VIP");
             // VIP is 1 for Ann, so one click clears it, and the column reads back as "False".
             c.click();
             t.query.Next();
         },
         QStringLiteral("False")},
        {"check box on text values", "FLAG",
         [](DBControlsTest& t) {
             TDBCheckBox c;
             c.SetValueChecked(QStringLiteral("Y"));
             // Here 'Y' checks the box and "N;no" clears it; clicking the checked box writes "N".
             c.SetValueUnchecked(QStringLiteral("N;no"));
             bind(c, t.source, "FLAG");
             c.click();
             t.query.Next();
         },
         QStringLiteral("N")},
        {"combo box choice", "NAME",
         [](DBControlsTest& t) {
             TDBComboBox c;
             c.Items()->Assign(QStringList{QStringLiteral("Ann"), QStringLiteral("Kim")});
             bind(c, t.source, "NAME");
             c.setCurrentIndex(1);
             // setCurrentIndex does not emit activated, so the signal is sent as a user's choice
             // would send it.
             emit c.activated(1);
             t.query.Next();
         },
         QStringLiteral("Kim")},
        {"lookup choice", "CITYID",
         [](DBControlsTest& t) {
             TDBLookupComboBox c;
             c.SetListSource(&t.citySource);
             c.SetListField(QStringLiteral("NAME"));
             c.SetKeyField(QStringLiteral("ID"));
             bind(c, t.source, "CITYID");
             // Choosing "Rome" in the list writes its key, 10, into CITYID.
             c.SelectIndex(c.findText(QStringLiteral("Rome")));
             t.query.Next();
         },
         QStringLiteral("10")},
        {"picture emptied", "PIC",
         [](DBControlsTest& t) {
             TDBImage c;
             bind(c, t.source, "PIC");
             // Delete empties the picture, and the column is stored as null.
             QTest::keyClick(&c, Qt::Key_Delete);
             t.query.Next();
         },
         QStringLiteral("<null>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Posts from earlier cases stay in the database; each case checks only its own column, and
        // both NAME cases write a whole new value.
        openCustomers(query, true);
        c.act(*this);
        // Browse state shows that Next posted the edit and did not leave the record in edit state.
        EXPECT_EQ(query.State(), dsBrowse);
        EXPECT_EQ(stored(1, QLatin1String(c.column)), c.expected);
        EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(DBControlsTest, PictureFromTheControlIsStoredAndReadBack)
{
    // Record 2 starts with no picture, so anything read back later comes from StorePicture.
    openCustomers(query, true);
    query.Next();
    TDBImage image;
    bind(image, source, "PIC");
    QImage blue(2, 5, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(image.StorePicture(blue));
    query.Post();
    // Moving away and back reads record 2 again, so the checks see the stored bytes, not the
    // control's copy.
    query.First();
    query.Next();
    EXPECT_EQ(image.Picture().size(), QSize(2, 5));
    EXPECT_EQ(image.Picture().pixel(1, 1), qRgb(0, 0, 255));
}

TEST_F(DBControlsTest, ValueThatIsNoPictureShowsEmptyAndSaysWhy)
{
    // These four bytes are not a picture. A read-only query is enough, since nothing is written.
    db->Execute(QStringLiteral("UPDATE CUST SET PIC = X'00010203' WHERE ID = 2"));
    openCustomers(query, false);
    TDBImage image;
    bind(image, source, "PIC");
    query.Next();
    EXPECT_TRUE(image.Picture().isNull());
    EXPECT_FALSE(image.PictureError().isEmpty());
    EXPECT_EQ(image.toolTip(), image.PictureError());
}

TEST_F(DBControlsTest, PostRefusedByTheDatabaseKeepsTheTypedValueAndSaysWhy)
{
    openCustomers(query, true);
    TDBEdit age;
    bind(age, source, "AGE");
    TDBNavigator nav;
    nav.SetDataSource(&source);
    age.selectAll();
    QTest::keyClicks(&age, QStringLiteral("-5"));
    // -5 breaks CUST's CHECK (AGE >= 0). Next then returns false, leaves the record in edit state
    // at RecNo 1 and shows one message naming the constraint.
    EXPECT_FALSE(nav.BtnClick(nbNext));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains(QLatin1String("CHECK"), Qt::CaseInsensitive)) << messages()[0].toStdString();
    EXPECT_EQ(query.State(), dsEdit);
    EXPECT_EQ(query.RecNo(), 1);
    EXPECT_EQ(age.text(), QStringLiteral("-5"));
    EXPECT_EQ(stored(1, QStringLiteral("AGE")), QStringLiteral("40"));

    // Corrected, it goes through.
    age.selectAll();
    // selectAll makes the typing replace "-5" with "41", and this value satisfies the constraint.
    QTest::keyClicks(&age, QStringLiteral("41"));
    EXPECT_TRUE(nav.BtnClick(nbPost));
    EXPECT_EQ(stored(1, QStringLiteral("AGE")), QStringLiteral("41"));
}

TEST_F(DBControlsTest, ValueTheFieldRefusesStaysTypedAndIsReported)
{
    openCustomers(query, true);
    TDBEdit age;
    bind(age, source, "AGE");
    age.selectAll();
    // "old" is not an integer, so the field refuses it before anything reaches the database.
    QTest::keyClicks(&age, QStringLiteral("old"));
    EXPECT_FALSE(age.UpdateRecord());
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(age.text(), QStringLiteral("old"));
    // Posting fails the same way and still keeps the text.
    EXPECT_THROW(query.Post(), Exception);
    EXPECT_EQ(age.text(), QStringLiteral("old"));
    // Escape brings the record's value back.
    QTest::keyClick(&age, Qt::Key_Escape);
    EXPECT_EQ(age.text(), QStringLiteral("40"));
    EXPECT_NO_THROW(query.Post());
    EXPECT_EQ(stored(1, QStringLiteral("AGE")), QStringLiteral("40"));
}

TEST_F(DBControlsTest, ReadOnlyDataOrControlTakesNoInput)
{
    struct Case {
        const char* name;
        bool live;
        bool controlReadOnly;
    };
    // One case has a read-only dataset and a writable control, the other a live dataset and a
    // read-only control.
    for (const Case& c : {Case{"read-only dataset", false, false}, Case{"read-only control", true, true}}) {
        SCOPED_TRACE(c.name);
        openCustomers(query, c.live);
        TDBEdit name;
        name.SetReadOnly(c.controlReadOnly);
        bind(name, source, "NAME");
        TDBCheckBox vip;
        vip.SetReadOnly(c.controlReadOnly);
        bind(vip, source, "VIP");
        // Neither the typing nor the click may change the text, the box or the dataset state.
        QTest::keyClicks(&name, QStringLiteral("X"));
        vip.click();
        EXPECT_EQ(name.text(), QStringLiteral("Ann"));
        EXPECT_TRUE(vip.Checked());
        EXPECT_EQ(query.State(), dsBrowse);
        EXPECT_TRUE(messages().isEmpty());
    }
}

TEST_F(DBControlsTest, FreedDataSourceUnbindsTheControls)
{
    openCustomers(query, true);
    // The source is owned here, so reset frees it while the edit and the navigator still point to
    // it.
    auto other = std::make_unique<TDataSource>();
    other->SetDataSet(&query);
    TDBEdit edit;
    bind(edit, *other, "NAME");
    TDBNavigator nav;
    nav.SetDataSource(other.get());
    EXPECT_EQ(edit.text(), QStringLiteral("Ann"));
    other.reset();
    // Freeing the source clears the pointer in both controls.
    EXPECT_EQ(edit.GetDataSource(), nullptr);
    EXPECT_EQ(nav.DataSource(), nullptr);
    EXPECT_FALSE(nav.ButtonEnabled(nbNext));
    query.Next(); // nothing left to reach the freed source
}
