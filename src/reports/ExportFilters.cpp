/*
 * Turns an export filter's settings into the twelve text sub-items of a list view item and back,
 * merges a stored field list into the dialog's present columns, and moves the whole list view to
 * and from a component stream. SaveFilter stores the sub-items made by FilterSubItems, and
 * FilterStorageProblem checks those same texts against kMaxStoredText first. ReadFilterSubItems
 * reads back every sub-item but the field list. The field list goes through ApplyFieldList because
 * it depends on the columns the grid has now.
 */
#include "reports/ExportFilters.h"

#include "components/trees/ListView.h"
#include "core/Util.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/StringList.h"
#include "platform/dbengine/Fields.h"

#include <QHash>
#include <QIODevice>

namespace {

// The text stored for a flag that is off. ReadFilterSubItems counts anything but the exact letter
// as off, so a blank reads back as false.
const QString kFlagOff = QStringLiteral(" ");

QString flag(bool on, const char* letter) { return on ? QString::fromLatin1(letter) : kFlagOff; }

// Surrounding blanks are ignored. Empty or non-numeric text, such as "" or "x8", gives `fallback`.
int numberOr(const QString& text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

bool containsNoCase(const QStringList& list, const QString& text)
{
    return list.contains(text, Qt::CaseInsensitive);
}

} // namespace

// The text grows by the name's length plus two for each field. FilterStorageProblem compares that
// length with kMaxStoredText.
QString FieldListText(const std::vector<TExportFieldEntry>& fields)
{
    QString text;
    for (const TExportFieldEntry& entry : fields) {
        text += entry.checked ? QLatin1Char('1') : QLatin1Char('0');
        text += entry.fieldName;
        text += QLatin1Char(';');
    }
    return text;
}

QStringList FilterSubItems(const TExportFilterSettings& s)
{
    // Any placement other than Center or Stretch is stored as "N". ReadFilterSubItems maps every
    // letter but "C" and "A" back to Normal, so the round trip holds.
    const char* placement = s.placement == TRowPlacement::Center ? "C" : s.placement == TRowPlacement::Stretch ? "A" : "N";
    // The position in this list is the sub-item index that ReadFilterSubItems reads by.
    return {FieldListText(s.fields),
            s.separator,
            flag(s.quoted, "Q"),
            s.titleFont,
            s.dataFont,
            QString::number(s.verticalSpace),
            QString::number(s.horizontalSpace),
            QString::number(s.cellBorder),
            flag(s.landscape, "L"),
            flag(s.printGrid, "G"),
            flag(s.shortTitles, "S"),
            QString::fromLatin1(placement)};
}

void ReadFilterSubItems(const QStringList& sub, TExportFilterSettings& s)
{
    // QStringList::value gives an empty string past the end. A shorter list therefore reads as
    // empty texts, false flags and the numeric defaults instead of failing. Sub-item 0 is skipped
    // here.
    s.separator = sub.value(1);
    s.quoted = sub.value(2) == QLatin1String("Q");
    s.titleFont = sub.value(3);
    s.dataFont = sub.value(4);
    s.verticalSpace = numberOr(sub.value(5), 8);
    s.horizontalSpace = numberOr(sub.value(6), 12);
    s.cellBorder = numberOr(sub.value(7), 0);
    s.landscape = sub.value(8) == QLatin1String("L");
    s.printGrid = sub.value(9) == QLatin1String("G");
    s.shortTitles = sub.value(10) == QLatin1String("S");
    const QString placement = sub.value(11);
    s.placement = placement == QLatin1String("C")   ? TRowPlacement::Center
                  : placement == QLatin1String("A") ? TRowPlacement::Stretch
                                                    : TRowPlacement::Normal;
}

// Each stored entry is a flag character followed by a field name. An entry takes the next untaken
// grid column on that field; the final entry of a name takes all the columns left on it. Example:
// for "1A;0A;" and three grid columns on A, column 1 comes back checked and columns 2 and 3
// unchecked.
std::vector<TExportFieldEntry> ApplyFieldList(const QString& fieldList, const std::vector<TExportFieldEntry>& current,
                                              const std::vector<TExportFieldEntry>& gridColumns)
{
    TStringList entries;
    SplitSemicolonList(fieldList, entries);
    QStringList currentNames;
    for (const TExportFieldEntry& entry : current)
        currentNames << entry.fieldName;

    // A column is known by its title and its field together: two columns
    // may share a title (or a field) and are still two entries.
    auto keyOf = [](const TExportFieldEntry& e) { return (e.text + QLatin1Char('\n') + e.fieldName).toLower(); };
    std::vector<TExportFieldEntry> result;
    QStringList listed; // keys of the entries listed, one per entry
    std::vector<bool> taken(gridColumns.size(), false);
    // A field the list names more than once (two columns on it were
    // saved): each entry takes the next column on it, the last entry all
    // that remain, so every column comes back once, checked as saved.
    QHash<QString, int> entriesLeft;
    // Counts the stored entries of each name, with letter case folded, so the loop below can tell
    // which entry of a name comes last.
    for (int i = 0; i < entries.Count(); ++i)
        ++entriesLeft[entries.Strings(i).mid(1).toLower()];
    for (int i = 0; i < entries.Count(); ++i) {
        const QString entry = entries.Strings(i);
        const QString name = entry.mid(1);
        // The count goes down before the skip below, so `last` is true on the final stored entry
        // of that name.
        const bool last = --entriesLeft[name.toLower()] == 0;
        // A name that no current entry carries is dropped, even when a grid column is on that
        // field.
        if (!containsNoCase(currentNames, name))
            continue;
        for (size_t c = 0; c < gridColumns.size(); ++c) {
            const TExportFieldEntry& column = gridColumns[c];
            if (taken[c] || column.fieldName.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            taken[c] = true;
            TExportFieldEntry added = column;
            // Only '1' means checked; any other flag character means unchecked.
            added.checked = entry.startsWith(QLatin1Char('1'));
            result.push_back(added);
            listed << keyOf(added);
            // An entry that is not the last of its name takes just one column.
            if (!last)
                break;
        }
    }
    // Each current entry whose key was listed uses up one listed key. Two current entries with the
    // same key need two listed entries, and any left over is appended unchecked.
    for (const TExportFieldEntry& entry : current) {
        const qsizetype at = listed.indexOf(keyOf(entry));
        if (at >= 0) {
            listed.removeAt(at); // this entry is the one listed
            continue;
        }
        TExportFieldEntry added = entry;
        added.checked = false;
        result.push_back(added);
    }
    return result;
}

TListItem* FindFilter(TListView& list, const QString& name)
{
    // A linear scan; when captions differ only by case, the earliest item wins.
    for (int i = 0; i < list.ItemCount(); ++i)
        if (list.Item(i)->Caption().compare(name, Qt::CaseInsensitive) == 0)
            return list.Item(i);
    return nullptr;
}

// The checks run in this order and the first problem is returned. The field list is checked first
// so its message can give its length. The loop below looks at it again, but it has already passed.
QString FilterStorageProblem(const QString& name, const TExportFilterSettings& settings)
{
    if (name.size() > kMaxStoredText)
        return QStringLiteral("The filter cannot be saved: its name is longer than %1 characters.").arg(kMaxStoredText);
    const QString fields = FieldListText(settings.fields);
    if (fields.size() > kMaxStoredText)
        return QStringLiteral("The filter cannot be saved: its list of fields takes %1 characters, and a filter keeps "
                              "at most %2, so its last fields would be lost. Save the export of fewer columns "
                              "(hide some in the grid) or with shorter field names.")
            .arg(fields.size())
            .arg(kMaxStoredText);
    for (const QString& item : FilterSubItems(settings))
        if (item.size() > kMaxStoredText)
            return QStringLiteral("The filter cannot be saved: one of its settings (\"%1...\") is longer than %2 "
                                  "characters.")
                .arg(item.left(20))
                .arg(kMaxStoredText);
    return QString();
}

TListItem* SaveFilter(TListView& list, QString name, const TExportFilterSettings& settings)
{
    // Saving twice with an empty name replaces the same " No Name" item.
    if (name.isEmpty())
        name = QStringLiteral(" No Name");
    TListItem* item = FindFilter(list, name);
    if (item == nullptr)
        item = list.AddItem(name);
    // Set again for an existing item too. FindFilter matched without regard to case, so the
    // caption takes the case of the `name` just given.
    item->SetCaption(name);
    item->SetSubItems(FilterSubItems(settings));
    return item;
}

void LoadFilters(TListView& list, QIODevice& stream)
{
    // Reading always starts at the beginning, whatever the device's position.
    stream.seek(0);
    try {
        ReadComponent(stream, &list);
    } catch (...) {
        // A read that fails partway may have added items already; clearing them before rethrowing
        // leaves the list empty.
        list.ClearItems();
        throw;
    }
}

// No seek: the stream is written from wherever the device stands.
void SaveFilters(TListView& list, QIODevice& stream) { WriteComponent(stream, &list); }
