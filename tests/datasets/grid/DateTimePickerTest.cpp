// The data-aware date picker on a live SQLite table: it shows the record's
// value, writes the choice at once and keeps the part it does not show.

#include "GridTestSupport.h"

#include "datasets/EnhDBCtr.h"
#include "platform/classlib/DateTime.h"
#include "platform/dbengine/DataSet.h"

namespace {

// Row 1 of EVENTS holds a full date, time and timestamp, and row 2 holds only NULLs. The picker is
// a member of the derived fixture, so it is destroyed before the base fixture's members.
class Picker : public SqliteGridTest {
protected:
    void SetUp() override
    {
        SqliteGridTest::SetUp();
        exec(QStringLiteral("CREATE TABLE EVENTS (ID INTEGER PRIMARY KEY, D DATE, T TIME, DT TIMESTAMP)"));
        exec(QStringLiteral("INSERT INTO EVENTS VALUES (1, '2024-03-25', '10:15:00', '2024-03-25 10:15:00'), "
                            "(2, NULL, NULL, NULL)"));
        query->ZFrom()->Assign(QStringList{QStringLiteral("EVENTS")});
        // A live request makes the result editable. The read-only test reopens the query without
        // it.
        query->SetRequestLive(true);
        openItems();
    }
    // Reads the value as a TDateTime number, so a date plus a time can be checked with
    // EXPECT_DOUBLE_EQ.
    TDateTime value(const char* field) { return query->FieldByName(QString::fromLatin1(field))->AsDateTime(); }

    TDBDateTimePicker picker;
};

TEST_F(Picker, ATimePickerOnADateTimeFieldChangesOnlyTheTime)
{
    picker.SetKind(dtkTime);
    picker.SetDataSource(source.get());
    picker.SetDataField(QStringLiteral("DT"));
    // TimeOf drops the date part of the stored 2024-03-25 10:15.
    EXPECT_EQ(picker.GetTime(), TimeOf(EncodeTime(10, 15, 0)));
    // Choosing a time puts the query into dsEdit at once. Post followed by a reopen then shows
    // that the change reached the table.
    picker.SetTime(EncodeTime(18, 30, 0));
    EXPECT_EQ(query->State(), dsEdit);
    EXPECT_DOUBLE_EQ(value("DT"), EncodeDate(2024, 3, 25) + EncodeTime(18, 30, 0));
    query->Post();
    query->Close();
    query->OpenDataSet();
    EXPECT_DOUBLE_EQ(value("DT"), EncodeDate(2024, 3, 25) + EncodeTime(18, 30, 0));
}

TEST_F(Picker, ADatePickerOnADateTimeFieldKeepsTheTime)
{
    picker.SetDataSource(source.get());
    picker.SetDataField(QStringLiteral("DT"));
    EXPECT_EQ(picker.GetDate(), EncodeDate(2024, 3, 25));
    picker.SetDate(EncodeDate(2024, 4, 1));
    // Only the date moves: 2024-04-01 + 10:15, with the time taken from the record.
    EXPECT_DOUBLE_EQ(value("DT"), EncodeDate(2024, 4, 1) + EncodeTime(10, 15, 0));
    query->Cancel();
}

TEST_F(Picker, DateAndTimeFieldsTakeTheirPartAndTheRecordMoveShowsTheNewValue)
{
    TDBDateTimePicker timePicker;
    timePicker.SetKind(dtkTime);
    picker.SetDataSource(source.get());
    picker.SetDataField(QStringLiteral("D"));
    timePicker.SetDataSource(source.get());
    timePicker.SetDataField(QStringLiteral("T"));
    // D keeps only the date of this 23:00 value, and T keeps only the 07:45 of the 2001 value.
    picker.SetDateTime(EncodeDate(2023, 12, 31) + EncodeTime(23, 0, 0));
    timePicker.SetDateTime(EncodeDate(2001, 1, 1) + EncodeTime(7, 45, 0));
    EXPECT_DOUBLE_EQ(value("D"), EncodeDate(2023, 12, 31));
    EXPECT_DOUBLE_EQ(value("T"), EncodeTime(7, 45, 0));
    query->Post();
    // Row 2 is all NULL.
    query->Next(); // nulls show as the zero date and time
    EXPECT_EQ(picker.GetDate(), 0.0);
    EXPECT_EQ(timePicker.GetTime(), 0.0);
    EXPECT_EQ(query->State(), dsBrowse);
}

TEST_F(Picker, AReadOnlyPickerUndoesTheChangeAndFreeingTheSourceUnbinds)
{
    picker.SetDataSource(source.get());
    picker.SetDataField(QStringLiteral("D"));
    picker.SetReadOnly(true);
    EXPECT_EQ(picker.DateMode(), dmUpDown);
    picker.SetDate(EncodeDate(2020, 1, 1));
    EXPECT_EQ(picker.GetDate(), EncodeDate(2024, 3, 25));
    EXPECT_EQ(query->State(), dsBrowse);
    // Freeing the source must clear the picker's link, so that GetDataSource is null rather than
    // stale.
    source.reset();
    EXPECT_EQ(picker.GetDataSource(), nullptr);
}

// On data that cannot be changed (no right to, a read-only result) the
// picker shows the record's value again and no error leaves its change.
TEST_F(Picker, APickerOnReadOnlyDataPutsTheRecordsValueBack)
{
    // Reopened without a live request, the result cannot be modified.
    query->Close();
    query->SetRequestLive(false);
    openItems();
    ASSERT_FALSE(query->CanModify());
    picker.SetDataSource(source.get());
    picker.SetDataField(QStringLiteral("D"));
    EXPECT_NO_THROW(picker.SetDate(EncodeDate(2020, 1, 1)));
    EXPECT_EQ(picker.GetDate(), EncodeDate(2024, 3, 25));
    EXPECT_EQ(query->State(), dsBrowse);
}

} // namespace
