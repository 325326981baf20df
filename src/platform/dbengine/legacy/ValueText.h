#pragma once
// Reading the values SQL hands to a legacy table's fields: dates, times
// and numbers written as text.

#include "platform/dbengine/legacy/CodePage.h"
#include "platform/dbengine/legacy/DbfValue.h"

#include <QDate>
#include <cstdint>
#include <string_view>

namespace legacy {

// Reads "YYYY-MM-DD[ T]HH:MM[:SS[.zzz]]" or "YYYYMMDD"; false when the text is none.
bool parseIsoText(std::string_view text, QDate& date, int64_t& msOfDay);
// Reads "HH:MM[:SS[.zzz]]"; false when the text is none.
bool parseTimeText(std::string_view text, int64_t& msOfDay);
// The number a value stands for (an integer, a real or a numeric text);
// false when it stands for none or for an infinite one.
bool numberOfValue(const FieldValue& value, double& out);
// The text a value stands for: a text as it is, a number written out.
std::string textOfValue(const FieldValue& value);
// The message of a value the field `field` of the table file at `path` refuses.
QString fieldMessage(const QString& field, const QString& path, const QString& what);
// `utf8` in the code page `page`; raises FileError (fieldMessage) when a
// character has no place in it.
std::string textInCodePage(const CodePage& page, const std::string& utf8, const QString& field, const QString& path);

} // namespace legacy
