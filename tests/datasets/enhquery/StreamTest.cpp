// The query as window definitions store it: every published property
// written (none has a default), references by name, and reading that
// fills the clause lists without rebuilding the statement.

#include "QueryTestSupport.h"

#include "datasets/RegisterDatasets.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/controls/Form.h"

namespace {

TEST(EnhQueryStream, EveryPublishedPropertyIsWrittenAndReadBackWithoutRebuilding)
{
    // Registers the dataset classes before anything is read, so that ReadComponent can create the
    // form's TEnhQuery children again from the stream.
    registerDatasetClasses();
    TForm form;
    form.SetName(QStringLiteral("FormData"));
    // Both queries are owned by the form, so writing the form writes them too, and the detail link
    // can be stored as a reference to "QueryDetail" by its name.
    auto* master = new TEnhQuery(&form);
    master->SetName(QStringLiteral("QueryMaster"));
    auto* detail = new TEnhQuery(&form);
    detail->SetName(QStringLiteral("QueryDetail"));
    master->SetCaption(QStringLiteral("Master"));
    master->ZFrom()->Add(QStringLiteral("ORDERS"));
    // The doubled space and the doubled quote must come back exactly as written, because the lists
    // are compared as a whole after reading.
    master->ZWhere()->Assign(QStringList{QStringLiteral("D >= [THIS  DAY]"), QStringLiteral("[OR]"),
                                         QStringLiteral("NAME = 'O''Brien'")});
    master->ZOrderBy()->Add(QStringLiteral("D DESC"));
    master->SQL()->SetText(QStringLiteral("SELECT * FROM ORDERS"));
    master->SetDefDTFrom(EncodeDate(2024, 1, 1));
    master->SetDetailQuery(detail);
    master->SetDetailIndex(QStringLiteral("CUSTNO;ZONE"));
    master->SetWhereBoolOp(QStringLiteral("OR"));

    const QByteArray bytes = WriteComponent(&form);
    // Several of these names are properties that are never set here (FreeSQL, DefDTTo,
    // LinkedIndex), so the writer must emit them even at their initial values. A byte search
    // proves only that each name is present.
    for (const char* name : {"Caption", "FreeSQL", "FreeWizard", "DefDTTo", "DetailIndex2", "LinkedIndex",
                             "LinkedUpdate", "IgnoreParams", "WhereBoolOp"})
        EXPECT_TRUE(bytes.contains(name)) << name;

    TForm copy;
    ReadComponent(bytes, &copy);
    // dynamic_cast gives nullptr if the stream produced another class under this name, and the
    // ASSERT then stops the test.
    auto* m = dynamic_cast<TEnhQuery*>(copy.FindComponent(QStringLiteral("QueryMaster")));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Caption(), QStringLiteral("Master"));
    EXPECT_EQ(m->ZWhere()->toQStringList(), master->ZWhere()->toQStringList());
    EXPECT_EQ(m->ZOrderBy()->toQStringList(), QStringList{QStringLiteral("D DESC")});
    EXPECT_EQ(m->SQL()->Text(), QStringLiteral("SELECT * FROM ORDERS\r\n")); // as stored, not rebuilt
    EXPECT_EQ(m->DefDTFrom(), EncodeDate(2024, 1, 1));
    // The reference must point to the detail inside the copy, not to the one on the original form.
    EXPECT_EQ(m->DetailQuery(), copy.FindComponent(QStringLiteral("QueryDetail")));
    EXPECT_EQ(m->DetailIndex(), QStringLiteral("CUSTNO;ZONE"));
    EXPECT_EQ(m->WhereBoolOp(), QStringLiteral("OR"));
    EXPECT_FALSE(m->FreeSQL());
}

} // namespace
