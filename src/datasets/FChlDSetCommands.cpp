// The grid popup and link list commands of the dataset window.
#include "datasets/FChlDSet.h"

#include "components/trees/ListView.h"
#include "core/StreamHL.h"
#include "core/Stringhl.h"
#include "core/childwin/MainServices.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/FAttach.h"
#include "datasets/FGetLink.h"
#include "datasets/FShowInf.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/StringList.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/Fields.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>

// ---------------------------------------------------------------- grid commands

void TFormNVXChildDataSet::PopGridShowRecClick(TObject*) { EnhDBGrid()->ShowRecord(); }

// Two gates in order: the user's right to modify data, then whether the query accepts changes at
// all.
void TFormNVXChildDataSet::PopGridEditRecClick(TObject*)
{
    if (!UserCanModifyData()) {
        ShowMessage(QStringLiteral("You are not allowed to modify data."));
        return;
    }
    // The record form would take the changes and fail only on OK.
    if (!QueryMaster()->CanModify()) {
        // A query that is live-edited or closed cannot change its rows this way, whereas an open
        // read-only query only needs live editing begun first.
        ShowMessage(LiveEditing() || !QueryMaster()->Active()
                        ? QStringLiteral("The rows shown in this window can not be changed.")
                        : QStringLiteral("Enable the data editing first: the pencil button above the grid."));
        return;
    }
    EnhDBGrid()->EditRecord();
}

void TFormNVXChildDataSet::PopGridExportClick(TObject*)
{
    IMainServices* services = MainServices();
    if (!services) {
        ShowMessage(QStringLiteral("Export and print are not available without the main window."));
        return;
    }
    // With the right to change the definition, the dialog works on the window's own stored stream,
    // so whatever it saves is kept.
    QBuffer* filters = SHExportFilters()->GetStream();
    if (UserMayChangeDefinition()) {
        services->ExportPrintGrid(EnhDBGrid(), filters, QueryMaster()->Caption());
        return;
    }
    // The export filters are stored settings of the window: without the
    // right to change them they are offered to apply, but the dialog works
    // on a copy and nothing it saves is kept.
    QBuffer copy;
    copy.setData(filters->data());
    copy.open(QIODevice::ReadWrite);
    // Modified is saved and put back around the call, so the dialog working on the copy does not
    // mark the window as changed.
    const bool modified = Modified;
    services->ExportPrintGrid(EnhDBGrid(), &copy, QueryMaster()->Caption());
    Modified = modified;
    // Comparing the copy with the stored bytes tells whether the user tried to change the filters.
    if (copy.data() != filters->data())
        ShowMessage(QStringLiteral("You have no right to modify the export filters of this window: "
                                   "the changes made to them were not kept."));
}

void TFormNVXChildDataSet::PopGridCopySQLClick(TObject*)
{
    // The query's SQL lines are joined with newlines, so the clipboard holds the statement line
    // for line.
    QApplication::clipboard()->setText(QueryMaster()->SQL()->toQStringList().join(QLatin1Char('\n')));
}

void TFormNVXChildDataSet::PopGridShowInfClick(TObject*)
{
    if (QueryMaster()->ZFrom()->Count() == 0) {
        // A query written as free SQL keeps no table list to look into.
        ShowMessage(QStringLiteral("This window's query names no table whose structure could be shown."));
        return;
    }
    TFormShowInfo dialog;
    // Only the first entry of the FROM list, trimmed, is shown.
    dialog.ShowTableInfo(QueryMaster()->DatabaseName(), QueryMaster()->ZFrom()->Strings(0).trimmed(), true);
}

// The grid's layout is a stored setting of the window: changing it needs
// right 3, as filters, links and attachments do.
void TFormNVXChildDataSet::PopGridDoCustomClick(TObject*)
{
    if (!CheckMayChange(QStringLiteral("grid")))
        return;
    // Modified is set only when Customize reports a change, so a cancelled customization leaves
    // the window unmodified.
    if (EnhDBGrid()->Customize())
        Modified = true;
}

void TFormNVXChildDataSet::PopGridRestoreSetClick(TObject*)
{
    if (!CheckMayChange(QStringLiteral("grid")))
        return;
    EnhDBGrid()->RestoreDefault();
    // Restoring the default also puts back the raised cell style, and the window is marked changed
    // even when the layout was already the default.
    EnhDBGrid()->SetCellStyle(csRaised);
    Modified = true;
}

// Builds the key from at most the first ten fields, skipping blobs and fields that cannot be read.
// Each value gets its first letter upper case and the rest lower case, and a dot after it:
// "smith", "" and "AB12" give "Smith..Ab12.".
QString TFormNVXChildDataSet::RecordKey() const
{
    QString key;
    TEnhQuery* query = QueryMaster();
    const int count = std::min(query->FieldCount(), 10);
    for (int i = 0; i < count; ++i) {
        TField* field = query->Fields(i);
        if (!field || IsBlobType(field->DataType()))
            continue;
        try {
            const QString text = field->AsString();
            key += (text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1).toLower()) + QLatin1Char('.');
        } catch (const Exception&) {
            // A field that cannot be read is left out of the key.
        }
    }
    return key;
}

void TFormNVXChildDataSet::PopGridLinksClick(TObject*)
{
    // Without an open query there is no current record to key the attachments on, so nothing
    // happens.
    if (!QueryMaster()->Active())
        return;
    TFormAttachment dialog;
    dialog.SetPatternHolder(ChildPattern());
    dialog.RecordKey = RecordKey();
    dialog.AttachLines = SHAttach()->Strings();
    // Without the right to change the window's settings the files are
    // only listed, shown and opened.
    dialog.ReadOnly = !UserMayChangeDefinition();
    ExecAttachDialog(dialog);
    // The dialog's own Modified flag is carried into the window's flag only when it is set.
    if (dialog.Modified)
        Modified = true;
}

void TFormNVXChildDataSet::PopGridDelLinksClick(TObject*)
{
    if (!CheckMayChange(QStringLiteral("attachments")))
        return;
    // All stored attachment lines are cleared, those of every record and not just the current one.
    SHAttach()->Strings()->Clear();
    Modified = true;
}

// ---------------------------------------------------------------- links

bool TFormNVXChildDataSet::UserMayChangeDefinition()
{
    // Without a main window nobody may change the definition.
    IMainServices* services = MainServices();
    return services && services->CanChangeObjects();
}

bool TFormNVXChildDataSet::CheckMayChange(const QString& what)
{
    if (UserMayChangeDefinition())
        return true;
    ShowMessage(QStringLiteral("You have no right to modify the %1 of this window.").arg(what));
    return false;
}

void TFormNVXChildDataSet::PopLinksAddClick(TObject*)
{
    if (!UserMayChangeLinks())
        return;
    TFormGetLink dialog;
    QList<TFormNVXChildVoid*> windows;
    for (TFormNVXChildDataSet* w : OpenDataSetWindows())
        windows << w;
    dialog.FillDataSources(this, windows);
    const int result = ExecLinkDialog(dialog);
    QString target, line;
    if (!dialog.ReadLinkDef(result, target, line))
        return;
    // The stored link line and the list view entry are appended together, so both lists keep the
    // same order.
    SHDbIndexesList()->Strings()->Add(line);
    ListViewLinks()->AddItem(target);
    Modified = true;
}

void TFormNVXChildDataSet::PopLinksDeleteClick(TObject*)
{
    TListItem* item = ListViewLinks()->Selected();
    if (!item || !UserMayChangeLinks())
        return;
    // The list view's row index is used as the index into the stored link lines, which relies on
    // both lists staying in the same order; the bound check keeps a shorter stored list from being
    // indexed past its end.
    const int index = ListViewLinks()->indexOfTopLevelItem(item);
    if (index < 0)
        return;
    if (index < SHDbIndexesList()->Strings()->Count())
        SHDbIndexesList()->Strings()->Delete(index);
    ListViewLinks()->Items()->Delete(index);
    Modified = true;
}

void TFormNVXChildDataSet::PopLinksEmptyClick(TObject*)
{
    if (!UserMayChangeLinks())
        return;
    SHDbIndexesList()->Strings()->Clear();
    ListViewLinks()->Items()->Clear();
    Modified = true;
}

void TFormNVXChildDataSet::ListViewLinksDblClick(TObject*)
{
    TListItem* item = ListViewLinks()->Selected();
    IMainServices* services = MainServices();
    if (!item || !services)
        return;
    // The main window opens the window whose caption the selected link shows.
    services->OpenObjectByCaption(this, item->Caption(), true);
}

