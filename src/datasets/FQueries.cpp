/*
 * Shows a query object whose SQL is never rewritten; every filter instead becomes part of the
 * opened dataset's client filter. FilterLines holds the filter texts with an OR or AND marker
 * between each pair. ApplyExternFilter appends the filter that comes from a linked window, and
 * ApplyPersonalFilter appends a saved personal filter. ApplyClientFilter then turns the list into
 * the dataset's Filter through BuildClientFilter. Prepare runs this chain when another window
 * opens this one; ShowConditions runs it too and restores the previous filter when it fails.
 */
#include "datasets/FQueries.h"

#include "components/trees/ChkTreeV.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "platform/classlib/StringList.h"
#include "platform/classlib/UiService.h"
#include "platform/controls/Menus.h"

#include <QApplication>
#include <QClipboard>

QV_DEFINE_CLASS_NOPROPS(TFormNVXChildQuery, TFormNVXChildDataSet)

TFormNVXChildQuery::TFormNVXChildQuery(TComponent* owner) : TFormNVXChildDataSet(owner, false)
{
    // Grid filtering and the information menu item are turned off before DoCreate runs.
    EnhDBGrid()->SetCanFilter(false);
    if (TMenuItem* item = MenuItem(QStringLiteral("PopGridShowInf"))) {
        item->SetEnabled(false);
        item->SetVisible(false);
    }
    DoCreate();
}

void TFormNVXChildQuery::FormCreate(TObject* sender)
{
    TFormNVXChildDataSet::FormCreate(sender);
    // The window starts with no conditions, whatever the base FormCreate has set up.
    FilterLines.clear();
}

void TFormNVXChildQuery::appendFilterSeparator()
{
    // A marker only goes between two entries, never before the first one; the tree's OR option
    // picks which marker.
    if (!FilterLines.isEmpty())
        FilterLines << (PopTreeJoinWithOR()->Checked() ? kFilterOr : kFilterAnd);
}

TClientConditionContext TFormNVXChildQuery::conditionContext() const
{
    TClientConditionContext context;
    TEnhQuery* query = QueryMaster();
    context.dataSet = query;
    // The query is captured by pointer, so this context must not outlive the query. Its Clock,
    // when set, replaces Now().
    context.now = [query]() { return query->Clock ? query->Clock() : Now(); };
    context.defaultFrom = query->DefDTFrom();
    context.defaultTo = query->DefDTTo();
    context.dropAsking = query->IgnoreParams();
    // Asks the user for one field's value through an input box.
    context.ask = [](const QString& field) {
        return UiService().inputBox(QStringLiteral("Parameters Request"),
                                    QStringLiteral("Value for the field ") + field, QString());
    };
    return context;
}

bool TFormNVXChildQuery::ApplyExternFilter(TFormNVXChildDataSet* source)
{
    // A null source, or a source this window already filters, would close a cycle, so it is
    // refused with a warning.
    if (!source || IsFilteredBy(source, this)) {
        WarnRecursion();
        return false;
    }
    const QString fields = LinkFieldsFor(source, Caption());
    // An empty field list means the source has no link to this caption; that is still a success,
    // with nothing added.
    if (!fields.isEmpty()) {
        CheckLinkMaster(LinkKeys(fields), *source->QueryMaster());
        // The detail query must be open before QueryLinkFilter reads it.
        if (!QueryMaster()->Active())
            QueryMaster()->OpenDataSet();
        const QString text = QueryLinkFilter(LinkKeys(fields), *source->QueryMaster(), *QueryMaster());
        if (!text.isEmpty()) {
            appendFilterSeparator();
            FilterLines << text;
        }
    }
    DropTrailingSeparator(FilterLines);
    return true;
}

void TFormNVXChildQuery::ApplyPersonalFilter(const QString& name)
{
    const QStringList conditions = PersonalFilterConditions(name);
    if (conditions.isEmpty())
        return;
    if (!QueryMaster()->Active())
        QueryMaster()->OpenDataSet();
    const TClientConditionContext context = conditionContext();
    QStringList parts;
    for (const QString& condition : conditions) {
        const QString part = ClientFilterCondition(condition, context);
        if (!part.isEmpty())
            parts << part;
    }
    // When every condition gives empty text, nothing is appended, so no separator is left behind.
    if (parts.isEmpty())
        return;
    appendFilterSeparator();
    // Conditions inside one personal filter are always joined with AND; the OR option only acts
    // between filters.
    FilterLines << parts.join(QStringLiteral(" AND "));
    DropTrailingSeparator(FilterLines);
}

void TFormNVXChildQuery::ApplyClientFilter()
{
    TEnhQuery* query = QueryMaster();
    const QString text = BuildClientFilter(FilterLines);
    if (text.isEmpty()) {
        query->SetFiltered(false);
    } else {
        // Filtering is turned off before the new text is set, so the old and new filter never mix.
        // An empty text only turns filtering off and keeps the old Filter string.
        query->SetFiltered(false);
        query->SetFilter(text);
        query->SetFiltered(true);
    }
    if (!query->Active())
        query->OpenDataSet();
}

bool TFormNVXChildQuery::ShowConditions(QString& why)
{
    TEnhQuery* query = QueryMaster();
    const QString previousFilter = query->Filter();
    const bool previousFiltered = query->Filtered();
    try {
        ApplyClientFilter();
        return true;
    } catch (const Exception& e) {
        why = e.message();
    }
    // Restoring the old filter can fail too; in that case the dataset is simply left unfiltered.
    try {
        query->SetFiltered(false);
        query->SetFilter(previousFilter);
        query->SetFiltered(previousFiltered);
    } catch (const Exception&) {
        query->SetFiltered(false);
    }
    return false;
}

void TFormNVXChildQuery::Prepare()
{
    TFormNVXChildDataSet::Prepare();
    auto* opener = WindowOf(dynamic_cast<TObject*>(Opener()));
    // Only a window opened by another dataset window gets a link filter.
    if (!opener)
        return;
    QueryMaster()->ApplySQL(true);
    FilterLines.clear();
    try {
        // A refused link (a cycle) returns without applying any filter or marking the dynamic
        // option.
        if (!ApplyExternFilter(opener))
            return;
        ApplyClientFilter();
    } catch (const Exception& e) {
        // On failure, the opener's node is unchecked and the conditions are dropped, so the tree
        // matches the unfiltered dataset.
        if (TTreeNode* node = TreeViewFilters()->FindNodeByData(opener))
            TreeViewFilters()->SetNodeCheckState(node, csUnchecked);
        FilterLines.clear();
        ReportFilterFailure(opener->Caption(), e.message());
        return;
    }
    PopTreeExtFilterDynamic()->SetChecked(true);
}

QString TFormNVXChildQuery::CopySQLText() const
{
    QStringList lines = QueryMaster()->SQL()->toQStringList();
    if (QueryMaster()->Filtered()) {
        lines << QString() << QString() << QStringLiteral("Filter applicated:")
              << QStringLiteral("  ") + QueryMaster()->Filter();
    }
    return lines.join(QLatin1Char('\n'));
}

void TFormNVXChildQuery::PopGridCopySQLClick(TObject*)
{
    QApplication::clipboard()->setText(CopySQLText());
}
