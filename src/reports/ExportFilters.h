#pragma once
// Named export filters: the settings of the export and print dialog kept
// as items of a list view (the caption is the filter's name, twelve
// sub-items hold the settings), and the list stored as the list view's
// component stream alone (no resource header).
//
// Sub-items: 0 the field list ("1NAME;0CITY;": check flag, field name and
// ";" per field, in the list's order), 1 the separator, 2 "Q" for quoted
// strings, 3 and 4 the title and data fonts as text, 5 to 7 vertical
// space, horizontal space and cell border, 8 "L" landscape, 9 "G" grid,
// 10 "S" short titles, 11 "N", "C" or "A" for normal, centred or stretched
// rows. Flags are a blank when off.

#include <QString>
#include <QStringList>
#include <vector>

class QIODevice;
class TField;
class TListItem;
class TListView;

// One entry of the dialog's field list.
struct TExportFieldEntry {
    QString text;        // the grid column's title
    TField* field = nullptr;
    QString fieldName;   // the field's name (kept also when the field is gone)
    bool checked = true;
};

enum class TRowPlacement { Normal, Center, Stretch };

struct TExportFilterSettings {
    std::vector<TExportFieldEntry> fields;
    QString separator = QStringLiteral(",");
    bool quoted = false;
    QString titleFont; // FontToText form
    QString dataFont;
    int verticalSpace = 8;
    int horizontalSpace = 12;
    int cellBorder = 0;
    bool landscape = false;
    bool printGrid = false;
    bool shortTitles = false;
    TRowPlacement placement = TRowPlacement::Normal;
};

// The stored list keeps each caption and sub-item in at most this many
// characters (a length byte).
constexpr int kMaxStoredText = 255;
// Why a filter of this name and settings cannot be stored whole (empty
// when it can): a text past kMaxStoredText would be cut.
QString FilterStorageProblem(const QString& name, const TExportFilterSettings& settings);

// The field list sub-item of `fields`.
QString FieldListText(const std::vector<TExportFieldEntry>& fields);
// The twelve sub-items of a filter.
QStringList FilterSubItems(const TExportFilterSettings& settings);
// Reads the sub-items back into `settings` (fields excepted, see
// ApplyFieldList): missing or bad numbers take their defaults (8, 12, 0).
void ReadFilterSubItems(const QStringList& subItems, TExportFilterSettings& settings);

// The field list after applying a stored field list: its entries in stored
// order (each naming a field of `current`; others ignored) become every
// grid column on that field (each column once), checked as stored; then
// every entry of `current` not yet listed, unchecked. An entry is its title
// and field together, so columns sharing a title stay apart. Names and
// texts are compared without regard to letter case.
std::vector<TExportFieldEntry> ApplyFieldList(const QString& fieldList, const std::vector<TExportFieldEntry>& current,
                                              const std::vector<TExportFieldEntry>& gridColumns);

// The item whose caption is `name` (letter case ignored), or nullptr.
TListItem* FindFilter(TListView& list, const QString& name);
// Stores `settings` under `name` (" No Name" for an empty one): the item
// of that name has its sub-items replaced, else a new item is added.
TListItem* SaveFilter(TListView& list, QString name, const TExportFilterSettings& settings);

// Reads the list view's component stream from the start of `stream`.
// Raises EReadError (and leaves the list empty) for a damaged stream.
void LoadFilters(TListView& list, QIODevice& stream);
// Writes the list view's component stream at the stream's position.
void SaveFilters(TListView& list, QIODevice& stream);
