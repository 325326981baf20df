/*
 * Keeps the editor's lines in a TLineStore and sends most public edits through changed(), which
 * records the change while BeginUpdate and EndUpdate are nested and otherwise fires OnChange and,
 * when the editor is not locked, its TextAllChanged. Put trims trailing blanks, while Add, Insert,
 * SetText and Assign expand tabs through the editor; without an editor the text is stored as
 * given. SetText tells the editor even during an update. Files and streamed properties pass
 * through TStringList or QStringList conversions and end in Assign, so loaded lines get the same
 * tab expansion and notification as added ones.
 */
#include "components/editor/EditorStrings.h"

#include "components/editor/EditorModel.h"
#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Filer.h"
#include "platform/classlib/Reader.h"
#include "platform/classlib/Writer.h"

QV_DEFINE_CLASS_NOPROPS(TEditorStrings, TPersistent)

TEditorStrings::TEditorStrings(TEditorModel* editor)
    : m_editor(editor)
{
}

void TEditorStrings::changed()
{
    // Inside an update the change is only marked; EndUpdate sends it once when the outermost level
    // closes.
    if (m_updateCount > 0) {
        m_changedWhileUpdating = true;
        return;
    }
    if (OnChange)
        OnChange(this);
    // OnChange always fires first; the editor hears only when its own update counter is zero.
    if (m_editor && m_editor->UpdateCounter() == 0)
        m_editor->TextAllChanged();
}

void TEditorStrings::EndUpdate()
{
    // Extra EndUpdate calls at zero do nothing, and nothing is sent when no change happened during
    // the update.
    if (m_updateCount > 0 && --m_updateCount == 0 && m_changedWhileUpdating) {
        m_changedWhileUpdating = false;
        changed();
    }
}

QString TEditorStrings::expandTabs(const QString& text) const
{
    return m_editor ? m_editor->ExpandTabs(text) : text;
}

QString TEditorStrings::trimmed(const QString& text) const
{
    if (m_editor && m_editor->KeepTrailingBlanks())
        return text;
    qsizetype end = text.size();
    // Only U+0020 blanks are cut, so "ab \t" keeps its ending while "ab  " becomes "ab"; an
    // unchanged string is returned as it is.
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    return end == text.size() ? text : text.left(end);
}

void TEditorStrings::Put(int index, const QString& text)
{
    m_store.set(index, trimmed(text));
    changed();
}

int TEditorStrings::Add(const QString& text)
{
    m_store.insert(Count(), expandTabs(text));
    changed();
    // The new line is the last one, so its index is the count after the insertion minus one.
    return Count() - 1;
}

void TEditorStrings::Insert(int index, const QString& text)
{
    m_store.insert(index, expandTabs(text));
    changed();
}

void TEditorStrings::Delete(int index)
{
    m_store.remove(index, 1);
    changed();
}

void TEditorStrings::Clear()
{
    // An already empty list sends no notification.
    if (m_store.count() == 0)
        return;
    m_store.clear();
    changed();
}

QString TEditorStrings::Text() const
{
    QString out;
    out.reserve(m_store.textLength());
    // Every line, the last included, is followed by CR LF; an empty list gives an empty string.
    for (int i = 0; i < Count(); ++i) {
        out += m_store.at(i);
        out += QLatin1String("\r\n");
    }
    return out;
}

// A break is CR LF, a lone CR or a lone LF, and LF CR counts as two: "a\r\nb\n\nc" gives a, b, an
// empty line and c, while "a\n" gives only a and empty text gives no lines.
std::vector<QString> TEditorStrings::splitLines(const QString& text)
{
    std::vector<QString> lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        lines.push_back(text.mid(start, end - start));
        if (end < n && text[end] == QLatin1Char('\r'))
            ++end;
        if (end < n && text[end] == QLatin1Char('\n'))
            ++end;
        start = end;
    }
    return lines;
}

void TEditorStrings::SetText(const QString& text)
{
    // Unlike changed(), the editor's TextAllChanged runs even inside an update and whatever the
    // editor's update counter is.
    m_store.assign(splitLines(expandTabs(text)));
    if (m_updateCount > 0) {
        m_changedWhileUpdating = true;
    } else if (OnChange) {
        OnChange(this);
    }
    if (m_editor)
        m_editor->TextAllChanged();
}

void TEditorStrings::Assign(const QStringList& lines)
{
    std::vector<QString> copy;
    copy.reserve(std::size_t(lines.size()));
    for (const QString& line : lines)
        copy.push_back(expandTabs(line));
    m_store.assign(std::move(copy));
    changed();
}

void TEditorStrings::Assign(const TStringList& list)
{
    Assign(list.toQStringList());
}

void TEditorStrings::Assign(const TPersistent& source)
{
    // A string list goes through tab expansion; another TEditorStrings is copied line for line
    // without expansion, and assigning one to itself does nothing; any other source is left to
    // TPersistent.
    if (const auto* list = dynamic_cast<const TStringList*>(&source)) {
        Assign(*list);
        return;
    }
    if (const auto* lines = dynamic_cast<const TEditorStrings*>(&source)) {
        if (lines != this) {
            m_store.assign(lines->m_store.toVector());
            changed();
        }
        return;
    }
    TPersistent::Assign(source);
}

void TEditorStrings::AssignTo(TStringList& list) const
{
    list.Assign(toQStringList());
}

QStringList TEditorStrings::toQStringList() const
{
    QStringList out;
    out.reserve(Count());
    for (int i = 0; i < Count(); ++i)
        out.append(m_store.at(i));
    return out;
}

void TEditorStrings::LoadFromFile(const QString& path)
{
    TStringList file;
    file.LoadFromFile(path);
    Assign(file.toQStringList());
    // The old caret may lie past the loaded text, so it goes back to the start.
    if (m_editor)
        m_editor->SetCaret(0, 0);
}

bool TEditorStrings::SaveToFile(const QString& path) const
{
    TStringList file(toQStringList());
    return file.SaveToFile(path);
}

// Writes the store directly, so there is no trimming and no notification; a caret line outside the
// list or already long enough is left alone, and caret column 6 on "abc" gives "abc   ".
void TEditorStrings::PadCaretLine()
{
    if (m_editor == nullptr)
        return;
    const int line = m_editor->CaretLine();
    const int column = m_editor->CaretColumn();
    if (line < 0 || line >= Count())
        return;
    const QString& text = m_store.at(line);
    if (text.size() < column)
        m_store.set(line, text + QString(column - text.size(), QLatin1Char(' ')));
}

void TEditorStrings::DefineProperties(TFiler& filer)
{
    // Reading goes through Assign, so streamed lines get tab expansion and one change
    // notification; the final argument lets the filer write the property only when there are
    // lines.
    filer.DefineProperty(
        QStringLiteral("Strings"),
        [this](TReader& reader) {
            reader.ReadListBegin();
            QStringList lines;
            while (!reader.EndOfList())
                lines.append(reader.ReadString());
            reader.ReadListEnd();
            Assign(lines);
        },
        [this](TWriter& writer) {
            writer.WriteListBegin();
            for (int i = 0; i < Count(); ++i)
                writer.WriteString(m_store.at(i));
            writer.WriteListEnd();
        },
        Count() > 0);
}
