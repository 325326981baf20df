#pragma once
// The type keywords of table creation: the accepted keywords (a keyword's
// position plus one is its field type), the words copied from a table's
// field types, and the pick lists offered per table kind.
//
// A pick-list word that names no accepted keyword ("SHORT", "NUMBER",
// "NUMERIC") and the copied word "dB OLE" are read as the nearest accepted
// keyword, so that nothing offered to the user is refused afterwards.

#include "platform/dbengine/FieldTypes.h"

#include <QString>
#include <QStringList>

namespace tablekw {

// The 31 accepted keywords, field types 1 to 31 in order.
const QStringList& AcceptedKeywords();
// The 32 words by field type number, 0 to 31, used when a definition is
// copied from a table.
const QStringList& FieldTypeKeywords();
// The pick lists of the "Tipo Dati" column.
const QStringList& ParadoxPickList();
const QStringList& DBasePickList();
const QStringList& FoxProPickList();
// Alias mode: the accepted keywords less those no driver creates
// (cursor, abstract, array, reference, dataset).
const QStringList& AliasPickList();

// The accepted keyword a typed word stands for (upper-cased, the mapped
// pick-list words replaced); empty when it stands for none.
QString CanonicalKeyword(const QString& word);
// The field type of a typed word, or ftUnknown when it is not accepted.
TFieldType KeywordFieldType(const QString& word);
// The word shown for a field type when a definition is copied.
QString KeywordOfFieldType(TFieldType type);

} // namespace tablekw
