#include "platform/classlib/StringList.h"

#include "platform/classlib/Filer.h"
#include "platform/classlib/Reader.h"
#include "platform/classlib/Writer.h"

// The lines are stored as "Strings": a list of string values, written only
// when there is at least one line. Reading replaces the lines.
void TStringList::DefineProperties(TFiler& filer)
{
    filer.DefineProperty(
        QStringLiteral("Strings"),
        [this](TReader& reader) {
            reader.ReadListBegin();
            BeginUpdate();
            try {
                Clear();
                while (!reader.EndOfList())
                    Add(reader.ReadString());
                reader.ReadListEnd();
            } catch (...) {
                EndUpdate();
                throw;
            }
            EndUpdate();
        },
        [this](TWriter& writer) {
            writer.WriteListBegin();
            for (const Item& item : m_items)
                writer.WriteString(item.text);
            writer.WriteListEnd();
        },
        !m_items.empty());
}
