/*
 * The query takes the user's select as written and asks for live results. Each field is mapped
 * through its value index to a base column of the live target.
 */
#include "dbtools/textio/ImpExpQuery.h"

TImpExpQuery::TImpExpQuery(TComponent* owner) : TQuery(owner)
{
    SetParamCheck(false);
    SetRequestLive(true);
}

bool TImpExpQuery::ImportTarget(Target& target) const
{
    const LiveTarget& live = liveTarget();
    if (!Active() || !live.valid || live.table.isEmpty())
        return false;
    target.table = live.table;
    target.columns.clear();
    for (int i = 0; i < FieldCount(); ++i) {
        const int column = Fields(i)->valueIndex();
        // An index outside the base columns, or the row id column, maps to an empty name.
        const bool writable = column >= 0 && size_t(column) < live.baseColumns.size() && column != live.rowIdColumn;
        target.columns.push_back(writable ? live.baseColumns[size_t(column)] : QString());
    }
    return true;
}
