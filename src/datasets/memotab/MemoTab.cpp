/*
 * Keeps a memory-only table's records on the dataset core. Opening turns FieldDefs, or the
 * persistent data fields, into the row columns. EmptyTable and RebuildFields reset the rows and
 * the fields, and SortOnField reorders the rows on one field with a comparator built on
 * compareValues. The remembered sort field is the state the sort methods share: SortOnField sets
 * it, EmptyTable, RebuildFields and ClearSort clear it, and GetSortField reads it.
 */
#include "datasets/memotab/MemoTab.h"

#include "platform/classlib/ClassInfo.h"

#include <QCollator>

QV_DEFINE_CLASS(TMemoTable, TDataSet, [](TClassBuilder<TMemoTable>& b) {
    b.string(QStringLiteral("Caption"), &TMemoTable::Caption, &TMemoTable::SetCaption);
    b.collection(QStringLiteral("FieldDefs"), &TMemoTable::FieldDefsObject);
    b.event(QStringLiteral("AfterSort"), &TMemoTable::AfterSort);
})

namespace {
// Re-enables the controls on every way out of its scope, including the exception paths, so each
// DisableControls below gets its matching enable.
struct EnableOnExit {
    TDataSet* ds;
    ~EnableOnExit() { ds->EnableControls(); }
};

// Orders two non-null values of one field type.
int compareValues(const Variant& a, const Variant& b, TFieldType type, const QCollator& collator)
{
    // Texts use the caller's collator, which SortOnField makes case-insensitive.
    if (IsStringType(type) || IsTextBlobType(type))
        return collator.compare(a.toString(), b.toString());
    if (IsBinaryType(type)) {
        // Binary values compare byte by byte on their Latin-1 form.
        QByteArray x = a.toString().toLatin1(), y = b.toString().toLatin1();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    try {
        // When Variant::compare throws or answers NotEqual, the code falls through to the text
        // comparison below.
        switch (Variant::compare(a, b)) {
        case TVarRelationship::Less: return -1;
        case TVarRelationship::Greater: return 1;
        case TVarRelationship::Equal: return 0;
        case TVarRelationship::NotEqual: break;
        }
    } catch (const Exception&) {
    }
    // Values of mixed kinds (a text stored in a number field): by text.
    return collator.compare(a.toString(), b.toString());
}
} // namespace

TMemoTable::TMemoTable(TComponent* owner) : TDataSet(owner) {}

TMemoTable::~TMemoTable()
{
    if (Active())
        Close();
}

void TMemoTable::InternalOpen()
{
    // FieldDefs are rewritten only when persistent fields exist. Fields of any kind other than
    // fkData get no column.
    if (!DefaultFields() && FieldCount() > 0) {
        // Persistent fields decide the columns.
        FieldDefs().Clear();
        for (int i = 0; i < FieldCount(); ++i) {
            TField* f = Fields(i);
            if (f->FieldKind() != fkData)
                continue;
            FieldDefs().Add(f->FieldName(), f->DataType(), f->Size(), f->Required());
        }
    }
    std::vector<Column> cols;
    for (int i = 0; i < FieldDefs().Count(); ++i) {
        const TFieldDef* d = FieldDefs()[i];
        // This range check rests on ftADT to ftDataSet being consecutive in TFieldType. One bad
        // def stops the open before any column is set.
        if (d->DataType() == ftUnknown || d->DataType() == ftCursor || (d->DataType() >= ftADT && d->DataType() <= ftDataSet))
            throw EDatabaseError(QStringLiteral("Field '%1' has a type that a memory table cannot hold").arg(d->Name()));
        cols.push_back(Column{d->Name(), d->DataType(), false});
    }
    setColumns(std::move(cols));
    removeAllRows();
}

void TMemoTable::EmptyTable()
{
    checkActive();
    DisableControls();
    EnableOnExit enable{this};
    CheckBrowseMode();
    removeAllRows();
    m_sortField.clear();
    m_sortDescending = false;
    notifyDataSetChanged();
    First();
}

void TMemoTable::RebuildFields()
{
    checkInactive();
    if (FieldDefs().Count() == 0) {
        for (int i = 0; i < FieldCount(); ++i) {
            TField* f = Fields(i);
            if (f->FieldKind() == fkData)
                FieldDefs().Add(f->FieldName(), f->DataType(), f->Size(), f->Required());
        }
    }
    // The loop moves on only because deleting a field, or setting its dataset to null, takes it
    // out of the list, so Fields(0) is a different field each time. Fields owned by other
    // components survive, detached.
    while (FieldCount() > 0) {
        TField* f = Fields(0);
        if (f->Owner() == this || f->Owner() == nullptr)
            delete f;
        else
            f->SetDataSet(nullptr);
    }
    for (int i = 0; i < FieldDefs().Count(); ++i)
        FieldDefs()[i]->CreateField(this, this);
    // The columns may have changed, so the old sort name no longer applies.
    m_sortField.clear();
    m_sortDescending = false;
}

void TMemoTable::SortOnField(const QString& fieldName, bool descending)
{
    if (!Active() || IsEmpty())
        return;
    TField* field = FieldByName(fieldName);
    if (field->Calculated())
        throw EDatabaseError(QStringLiteral("The calculated field '%1' cannot be sorted on").arg(fieldName));
    DisableControls();
    EnableOnExit enable{this};
    CheckBrowseMode();
    const int column = field->valueIndex();
    const TFieldType type = field->DataType();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    auto less = [&](const std::vector<Variant>& x, const std::vector<Variant>& y) {
        const Variant& a = x[size_t(column)];
        const Variant& b = y[size_t(column)];
        int r;
        // Nulls rank below values. A null against 5 gives 0 - 1 = -1, 5 against a null gives 1,
        // and two nulls give 0. With descending, the test r > 0 puts nulls last.
        if (a.isEmptyOrNull() || b.isEmptyOrNull())
            r = (a.isEmptyOrNull() ? 0 : 1) - (b.isEmptyOrNull() ? 0 : 1);
        else
            r = compareValues(a, b, type, collator);
        // Equal rows give false in both directions, so the comparator stays a strict order.
        return descending ? r > 0 : r < 0;
    };
    // The filter stays in force: records that it hides are sorted too.
    sortRows(less, true);
    // The name is stored in capitals, so GetSortField matches "name" and "NAME" alike.
    m_sortField = field->FieldName().toUpper();
    m_sortDescending = descending;
    notifyDataSetChanged();
    AfterSort(this);
}

void TMemoTable::ClearSort()
{
    m_sortField.clear();
    m_sortDescending = false;
}

int TMemoTable::GetSortField(const TField* field, bool& descending) const
{
    descending = false;
    // A null field, no sort, or a different field each give -1, with descending false.
    if (!field || m_sortField.isEmpty() || field->FieldName().toUpper() != m_sortField)
        return -1;
    descending = m_sortDescending;
    return 0;
}

void registerMemoTableClass() { TClassRegistry::registerClass<TMemoTable>(); }
