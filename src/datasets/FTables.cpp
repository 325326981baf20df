/*
 * Filters a table object's window by rewriting the WHERE condition lines (ZWhere) of its master
 * query, which ShowConditions applies by rebuilding and reopening that query. A filter from
 * another window adds link conditions built from both windows' queries; a personal filter adds its
 * stored conditions. Both put kFilterOr before their lines when join-with-OR is checked and lines
 * are already present. Prepare applies the opener's filter when the window is opened from another
 * window.
 */
#include "datasets/FTables.h"

#include "components/trees/ChkTreeV.h"
#include "datasets/DSetFilters.h"
#include "datasets/EnhQuery.h"
#include "platform/classlib/StringList.h"
#include "platform/classlib/UiService.h"
#include "platform/controls/Menus.h"

QV_DEFINE_CLASS_NOPROPS(TFormNVXChildTable, TFormNVXChildDataSet)

TFormNVXChildTable::TFormNVXChildTable(TComponent* owner) : TFormNVXChildDataSet(owner, false)
{
    DoCreate();
}

QStringList TFormNVXChildTable::Conditions() const { return QueryMaster()->ZWhere()->toQStringList(); }

void TFormNVXChildTable::SetConditions(const QStringList& conditions)
{
    TStringList* where = QueryMaster()->ZWhere();
    where->Clear();
    for (const QString& line : conditions)
        where->Add(line);
}

bool TFormNVXChildTable::ShowConditions(QString& why)
{
    TEnhQuery* query = QueryMaster();
    // The grid's own search filter gives way to the window's filters.
    query->SetFiltered(false);
    // False, with the query's last error in `why`, when the rebuilt query does not open.
    if (query->ApplySQL(true))
        return true;
    why = query->LastError();
    return false;
}

void TFormNVXChildTable::appendGroupSeparator()
{
    if (PopTreeJoinWithOR()->Checked() && QueryMaster()->ZWhere()->Count() > 0)
        QueryMaster()->ZWhere()->Add(kFilterOr);
}

bool TFormNVXChildTable::ApplyExternFilter(TFormNVXChildDataSet* source)
{
    // A missing source, or one already filtered by this window, is refused with a warning so that
    // two windows never filter each other in a loop.
    if (!source || IsFilteredBy(source, this)) {
        WarnRecursion();
        return false;
    }
    const QString fields = LinkFieldsFor(source, Caption());
    // With no link fields for this window nothing is added, yet the result is still true.
    if (!fields.isEmpty()) {
        TEnhQuery* query = QueryMaster();
        const QStringList keys = LinkKeys(fields);
        CheckLinkMaster(keys, *source->QueryMaster());
        // The detail's fields are known once its query has been opened.
        if (!query->Active()) {
            // The condition lines are saved before that opening and put back after it.
            const QStringList conditions = Conditions();
            query->ApplySQL(true);
            SetConditions(conditions);
        }
        const QStringList lines = TableLinkConditions(keys, *source->QueryMaster(), *query);
        if (!lines.isEmpty()) {
            appendGroupSeparator();
            for (const QString& line : lines)
                query->ZWhere()->Add(line);
        }
    }
    return true;
}

void TFormNVXChildTable::ApplyPersonalFilter(const QString& name)
{
    const QStringList conditions = PersonalFilterConditions(name);
    if (conditions.isEmpty())
        return;
    appendGroupSeparator();
    for (const QString& condition : conditions)
        QueryMaster()->ZWhere()->Add(condition);
}

void TFormNVXChildTable::Prepare()
{
    TFormNVXChildDataSet::Prepare();
    // Only a window opened from another child window gets its filter: the query is opened once so
    // its fields are known, then its condition lines are cleared so that only the opener's link
    // conditions remain.
    auto* opener = WindowOf(dynamic_cast<TObject*>(Opener()));
    if (!opener)
        return;
    TEnhQuery* query = QueryMaster();
    query->ApplySQL(true);
    query->ZWhere()->Clear();
    try {
        if (!ApplyExternFilter(opener))
            return;
    } catch (const Exception& e) {
        // When building the link throws, the opener's node in the filter tree is unchecked, so the
        // tree does not show a filter that is not applied.
        if (TTreeNode* node = TreeViewFilters()->FindNodeByData(opener))
            TreeViewFilters()->SetNodeCheckState(node, csUnchecked);
        ReportFilterFailure(opener->Caption(), e.message());
        return;
    }
    if (!query->ApplySQL(true))
        ReportFilterFailure(opener->Caption(), query->LastError());
    // The dynamic external filter item is checked even when the reopen failed and was reported.
    PopTreeExtFilterDynamic()->SetChecked(true);
}
