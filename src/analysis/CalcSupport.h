#pragma once
// Helpers the calculators and the mixer share: keeping a dataset's position
// and controls while it is walked, result columns from definitions, the
// result row of a definition list, and letting pending window messages
// through.

#include "analysis/DBCalcParm.h"
#include "platform/classlib/Component.h"
#include "platform/dbengine/DataSet.h"

class TMemoTable;
class TStringList;

// Keeps a dataset's position (a bookmark) and, when asked, its controls
// disabled for its lifetime. It watches the dataset, so a dataset freed
// meanwhile is left alone.
class TDataSetKeeper : public TComponent {
public:
    TDataSetKeeper(TDataSet* dataSet, bool keepPosition, bool disableControls);
    ~TDataSetKeeper() override;
    TDataSet* dataSet() const { return m_dataSet; }
    void Notification(TComponent* component, TOperation operation) override;

private:
    TDataSet* m_dataSet;
    TBookmark m_bookmark;
    bool m_eof = false;
    bool m_bof = false;
    bool m_disabled = false;
};

namespace calcsupport {

// Lets pending window messages through (when an application runs).
void ProcessPendingMessages();

// Clears `parms` and reads them again from the definition lines.
void ParseDefinitions(TDBFuncList& parms, const TStringList& lines);

// Closes `table`, gives it one column per definition (typed by its
// conversion mode) and opens it.
void BuildResultColumns(TMemoTable& table, const TDBFuncList& parms);

// The result column of definition `index`: the column at that position
// when it carries the definition's name (duplicate names stay apart), else
// the column of that name; nullptr when there is none.
TField* ResultColumn(TDataSet& table, const TDBFuncList& parms, int index);

// Appends one row holding each definition's value converted with its mode;
// a fault abandons the row. `convert` is the calculator's ConvertValue.
template <class Convert>
void AppendResultRow(TDataSet& table, const std::vector<TField*>& columns, const TDBFuncList& parms,
                     Convert&& convert)
{
    try {
        table.Append();
        for (int i = 0; i < parms.Count(); ++i)
            if (TField* column = columns[size_t(i)]) {
                const TDBCalcParm* p = parms.Parms(i);
                column->SetValue(convert(p->Value, p->Conversion));
            }
        table.Post();
    } catch (const Exception&) {
        try {
            table.Cancel();
        } catch (const Exception&) {
        }
    }
}

// The result columns of every definition, in definition order.
std::vector<TField*> ResultColumns(TDataSet& table, const TDBFuncList& parms);

// Trims the characters up to the blank at both ends.
QString Trimmed(const QString& text);

} // namespace calcsupport
