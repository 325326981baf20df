/*
 * Shared helpers for the calculators. TDataSetKeeper holds a dataset's bookmark and disabled
 * controls for its own lifetime, and lets go if the dataset is freed first. The other functions
 * turn definition lines into a TDBFuncList, shape a result table from that list and map each
 * definition index to its column.
 */
#include "analysis/CalcSupport.h"

#include "analysis/FunctionCalc.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/StringList.h"

#include <QCoreApplication>

TDataSetKeeper::TDataSetKeeper(TDataSet* dataSet, bool keepPosition, bool disableControls) : m_dataSet(dataSet)
{
    if (!m_dataSet)
        return;
    // Registered so that Notification can clear m_dataSet if the dataset is freed while it is
    // kept; the destructor then touches nothing.
    m_dataSet->FreeNotification(this);
    if (keepPosition) {
        m_bookmark = m_dataSet->GetBookmark();
        m_eof = m_dataSet->Eof();
        m_bof = m_dataSet->Bof();
    }
    if (disableControls) {
        m_dataSet->DisableControls();
        m_disabled = true;
    }
}

TDataSetKeeper::~TDataSetKeeper()
{
    if (!m_dataSet)
        return;
    try {
        // Only a dataset that moved goes back (and tells its listeners).
        const bool moved = m_dataSet->GetBookmark() != m_bookmark || m_dataSet->Eof() != m_eof
                           || m_dataSet->Bof() != m_bof;
        // An empty bookmark means the position was not kept, so nothing is restored; a bookmark
        // whose record has gone is skipped.
        if (moved && !m_bookmark.isEmpty() && m_dataSet->BookmarkValid(m_bookmark))
            m_dataSet->GotoBookmark(m_bookmark);
    } catch (const Exception&) {
        // The record went away meanwhile: the dataset stays where it is.
    }
    // This sits outside the try, so a failed GotoBookmark still re-enables the controls this
    // keeper disabled and the calls stay paired.
    if (m_disabled)
        m_dataSet->EnableControls();
    m_dataSet->RemoveFreeNotification(this);
}

void TDataSetKeeper::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == TOperation::Remove && component == m_dataSet)
        m_dataSet = nullptr;
}

namespace calcsupport {

void ProcessPendingMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void ParseDefinitions(TDBFuncList& parms, const TStringList& lines)
{
    parms.Clear();
    // AddParmText skips malformed lines, so parms can end up shorter than lines.
    for (int i = 0; i < lines.Count(); ++i)
        parms.AddParmText(lines[i]);
}

void BuildResultColumns(TMemoTable& table, const TDBFuncList& parms)
{
    table.Close();
    table.FieldDefs().Clear();
    for (int i = 0; i < parms.Count(); ++i) {
        const TDBCalcParm* p = parms.Parms(i);
        int type = ftUnknown;
        int size = 0;
        TCustomFunctionCalc::ResultColumnType(*p, type, size);
        // Any type outside 0..FieldTypeCount-1 is replaced before the cast to TFieldType.
        if (type < 0 || type >= FieldTypeCount)
            type = ftUnknown; // refused by the table with its own message
        table.FieldDefs().Add(p->Name, TFieldType(type), size, false);
    }
    table.RebuildFields();
    table.Open();
}

TField* ResultColumn(TDataSet& table, const TDBFuncList& parms, int index)
{
    const TDBCalcParm* p = parms.Parms(index);
    if (!p)
        return nullptr;
    // Take two definitions both named A over columns 0 and 1: index 1 gets column 1 by its
    // position, where FindField would answer column 0.
    if (index < table.FieldCount()) {
        TField* f = table.Fields(index);
        if (f->FieldName().compare(p->Name, Qt::CaseInsensitive) == 0)
            return f;
    }
    return table.FindField(p->Name);
}

std::vector<TField*> ResultColumns(TDataSet& table, const TDBFuncList& parms)
{
    std::vector<TField*> columns;
    for (int i = 0; i < parms.Count(); ++i)
        columns.push_back(ResultColumn(table, parms, i));
    return columns;
}

QString Trimmed(const QString& text)
{
    int from = 0;
    int to = int(text.size());
    while (from < to && text[from] <= u' ')
        ++from;
    while (to > from && text[to - 1] <= u' ')
        --to;
    return text.mid(from, to - from);
}

} // namespace calcsupport
