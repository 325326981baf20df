#include "reports/ExportFilters.h"

#include "components/trees/ListView.h"
#include "core/Util.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/StringList.h"
#include "platform/dbengine/Fields.h"

#include <QIODevice>

namespace {

const QString kFlagOff = QStringLiteral(" ");

QString flag(bool on, const char* letter) { return on ? QString::fromLatin1(letter) : kFlagOff; }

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
    const char* placement = s.placement == TRowPlacement::Center ? "C" : s.placement == TRowPlacement::Stretch ? "A" : "N";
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

std::vector<TExportFieldEntry> ApplyFieldList(const QString& fieldList, const std::vector<TExportFieldEntry>& current,
                                              const std::vector<TExportFieldEntry>& gridColumns)
{
    TStringList entries;
    SplitSemicolonList(fieldList, entries);
    QStringList currentNames;
    for (const TExportFieldEntry& entry : current)
        currentNames << entry.fieldName;

    std::vector<TExportFieldEntry> result;
    QStringList resultTexts;
    for (int i = 0; i < entries.Count(); ++i) {
        const QString entry = entries.Strings(i);
        const QString name = entry.mid(1);
        if (!containsNoCase(currentNames, name))
            continue;
        for (const TExportFieldEntry& column : gridColumns) {
            if (column.fieldName.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            TExportFieldEntry added = column;
            added.checked = entry.startsWith(QLatin1Char('1'));
            result.push_back(added);
            resultTexts << added.text;
        }
    }
    for (const TExportFieldEntry& entry : current) {
        if (containsNoCase(resultTexts, entry.text))
            continue;
        TExportFieldEntry added = entry;
        added.checked = false;
        result.push_back(added);
        resultTexts << added.text;
    }
    return result;
}

TListItem* FindFilter(TListView& list, const QString& name)
{
    for (int i = 0; i < list.ItemCount(); ++i)
        if (list.Item(i)->Caption().compare(name, Qt::CaseInsensitive) == 0)
            return list.Item(i);
    return nullptr;
}

TListItem* SaveFilter(TListView& list, QString name, const TExportFilterSettings& settings)
{
    if (name.isEmpty())
        name = QStringLiteral(" No Name");
    TListItem* item = FindFilter(list, name);
    if (item == nullptr)
        item = list.AddItem(name);
    item->SetCaption(name);
    item->SetSubItems(FilterSubItems(settings));
    return item;
}

void LoadFilters(TListView& list, QIODevice& stream)
{
    stream.seek(0);
    try {
        ReadComponent(stream, &list);
    } catch (...) {
        list.ClearItems();
        throw;
    }
}

void SaveFilters(TListView& list, QIODevice& stream) { WriteComponent(stream, &list); }
