/*
 * Keeps an ordered list of lines, each paired with an optional object pointer, and serves it as CR
 * LF text, delimited text, name=value pairs or code-page-1252 bytes. Every change to the lines
 * goes through changed(), which drops the cached Text() and either calls OnChange at once or,
 * between BeginUpdate and EndUpdate, only sets a flag so the outermost EndUpdate notifies once. A
 * sorted list keeps its order by inserting at the position Find returns and by rejecting direct
 * writes and inserts. When OwnsObjects is set, each path that drops an object pointer (Delete,
 * Clear, SetObjects, the destructor) deletes it.
 */
#include "platform/classlib/StringList.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>

QV_DEFINE_CLASS_NOPROPS(TStringList, TPersistent)

TStringList::TStringList(const QStringList& lines)
{
    Assign(lines);
}

TStringList::TStringList(const TStringList& other)
    : TPersistent(other)
{
    // Only the settings and the lines are copied; OwnsObjects, OnChange, the update state and the
    // text cache keep their defaults.
    m_sorted = other.m_sorted;
    m_caseSensitive = other.m_caseSensitive;
    m_duplicates = other.m_duplicates;
    m_delimiter = other.m_delimiter;
    m_items = other.m_items; // objects are shared references, never owned by a copy
}

TStringList& TStringList::operator=(const TStringList& other)
{
    // Assign copies only lines and objects, so this list keeps its own settings and, when sorted,
    // re-sorts the copied lines.
    if (this != &other)
        Assign(other);
    return *this;
}

TStringList::~TStringList()
{
    if (m_ownsObjects)
        for (auto& item : m_items)
            delete item.object;
}

void TStringList::checkIndex(int index) const
{
    // Valid indexes run from 0 to Count() - 1, so any index into an empty list throws.
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void TStringList::changed(const QString* text)
{
    // The cache is dropped even inside an update, so Text() read mid-update re-joins the current
    // lines.
    m_textKnown = false;
    if (m_updateCount > 0) {
        m_changedWhileUpdating = true;
        return;
    }
    // SetText passes its own input here, which becomes the cached Text() without joining the lines
    // again.
    if (text) {
        m_text = *text;
        m_textKnown = true;
    }
    if (OnChange)
        OnChange(this);
}

void TStringList::EndUpdate() { endUpdate(nullptr); }

void TStringList::endUpdate(const QString* text)
{
    // Updates nest: only the outermost EndUpdate notifies, and only when something changed; an
    // unmatched EndUpdate does nothing.
    if (m_updateCount > 0 && --m_updateCount == 0 && m_changedWhileUpdating) {
        m_changedWhileUpdating = false;
        changed(text);
    }
}

void TStringList::freeObject(TObject* object)
{
    if (m_ownsObjects)
        delete object;
}

int TStringList::compareStrings(const QString& a, const QString& b) const
{
    return QString::compare(a, b, m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

const QString& TStringList::Strings(int index) const
{
    checkIndex(index);
    return m_items[std::size_t(index)].text;
}

void TStringList::SetStrings(int index, const QString& s)
{
    // A direct write could break the order that Find's bisection relies on.
    if (m_sorted)
        throw EListError(QStringLiteral("Operation not allowed on sorted list"));
    checkIndex(index);
    m_items[std::size_t(index)].text = s;
    changed();
}

TObject* TStringList::Objects(int index) const
{
    checkIndex(index);
    return m_items[std::size_t(index)].object;
}

void TStringList::SetObjects(int index, TObject* object)
{
    checkIndex(index);
    auto& slot = m_items[std::size_t(index)].object;
    // Setting the same pointer again keeps it alive; a different one replaces the old, which is
    // deleted if owned.
    if (slot != object)
        freeObject(slot);
    slot = object;
    changed();
}

int TStringList::Add(const QString& s)
{
    return AddObject(s, nullptr);
}

int TStringList::insertSorted(const QString& s, TObject* object)
{
    int index = 0;
    // With Accept, Find returns the leftmost equal line, so a new duplicate goes in before the
    // existing ones; with Ignore the existing index is returned and nothing is added.
    if (Find(s, index)) {
        switch (m_duplicates) {
        case TDuplicates::Ignore:
            return index;
        case TDuplicates::Error:
            throw EListError(QStringLiteral("String list does not allow duplicates"));
        case TDuplicates::Accept:
            break;
        }
    }
    m_items.insert(m_items.begin() + index, Item{s, object});
    changed();
    return index;
}

int TStringList::AddObject(const QString& s, TObject* object)
{
    // The returned index is the line's place in sorted order, not the end of the list.
    if (m_sorted)
        return insertSorted(s, object);
    m_items.push_back(Item{s, object});
    changed();
    return Count() - 1;
}

void TStringList::AddStrings(const TStringList& other)
{
    // Folds the per-line notifications into one OnChange.
    BeginUpdate();
    for (const auto& item : other.m_items)
        AddObject(item.text, item.object);
    EndUpdate();
}

void TStringList::AddStrings(const QStringList& lines)
{
    BeginUpdate();
    for (const auto& line : lines)
        Add(line);
    EndUpdate();
}

void TStringList::Insert(int index, const QString& s)
{
    InsertObject(index, s, nullptr);
}

void TStringList::InsertObject(int index, const QString& s, TObject* object)
{
    if (m_sorted)
        throw EListError(QStringLiteral("Operation not allowed on sorted list"));
    // Unlike checkIndex, Count() itself is allowed here and appends.
    if (index < 0 || index > Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    m_items.insert(m_items.begin() + index, Item{s, object});
    changed();
}

void TStringList::Delete(int index)
{
    checkIndex(index);
    // The pointer is taken before the erase so it can still be freed after it.
    TObject* object = m_items[std::size_t(index)].object;
    m_items.erase(m_items.begin() + index);
    freeObject(object);
    changed();
}

void TStringList::Clear()
{
    // Clearing an empty list neither deletes anything nor notifies.
    if (m_items.empty())
        return;
    if (m_ownsObjects)
        for (auto& item : m_items)
            delete item.object;
    m_items.clear();
    changed();
}

void TStringList::Exchange(int a, int b)
{
    checkIndex(a);
    checkIndex(b);
    std::swap(m_items[std::size_t(a)], m_items[std::size_t(b)]);
    changed();
}

void TStringList::Move(int from, int to)
{
    // Equal indexes return before the bounds check, so Move(5, 5) on a short list does not throw.
    if (from == to)
        return;
    checkIndex(from);
    checkIndex(to);
    // The line is removed first and `to` indexes the shortened list: Move(0, 2) on a, b, c gives
    // b, c, a.
    Item item = m_items[std::size_t(from)];
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, item);
    changed();
}

void TStringList::Assign(const TStringList& other)
{
    if (this == &other)
        return;
    BeginUpdate();
    Clear();
    m_items = other.m_items;
    m_textKnown = false;
    if (m_sorted)
        Sort();
    // Forces one notification even when both lists were empty and nothing else changed.
    m_changedWhileUpdating = true;
    EndUpdate();
}

void TStringList::Assign(const TPersistent& source)
{
    // A source of any other kind is left to the base class.
    if (const auto* list = dynamic_cast<const TStringList*>(&source)) {
        Assign(*list);
        return;
    }
    TPersistent::Assign(source);
}

void TStringList::Assign(const QStringList& lines)
{
    BeginUpdate();
    Clear();
    AddStrings(lines);
    m_changedWhileUpdating = true;
    EndUpdate();
}

int TStringList::IndexOf(const QString& s) const
{
    // A sorted list finds by bisection; an unsorted one scans from the start with the list's case
    // rule.
    if (m_sorted) {
        int index = 0;
        return Find(s, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (compareStrings(m_items[std::size_t(i)].text, s) == 0)
            return i;
    return -1;
}

int TStringList::IndexOfObject(const TObject* object) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[std::size_t(i)].object == object)
            return i;
    return -1;
}

QString TStringList::Text() const
{
    // The cache stays valid until the next changed().
    if (m_textKnown)
        return m_text;
    QString out;
    qsizetype length = 0;
    // Each line adds its length plus 2 for CR LF: lines "ab" and "c" reserve 7.
    for (const auto& item : m_items)
        length += item.text.size() + 2;
    out.reserve(length);
    for (const auto& item : m_items) {
        out += item.text;
        out += QLatin1String("\r\n");
    }
    m_text = out;
    m_textKnown = true;
    return out;
}

void TStringList::SetText(const QString& text)
{
    BeginUpdate();
    Clear();
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Every line ended by CR LF (the last one perhaps by nothing): Text()
    // is this text, known without joining the lines again.
    bool crLfOnly = !m_sorted;
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        Add(text.mid(start, end - start));
        const qsizetype lineEnd = end;
        // CR, LF and CR LF each end one line; LF followed by CR counts as two breaks, leaving an
        // empty line between them.
        if (end < n && text[end] == QLatin1Char('\r'))
            ++end;
        if (end < n && text[end] == QLatin1Char('\n'))
            ++end;
        // "a\r\nb" keeps the flag (the last line reaches the end), while "a\nb" clears it because
        // its break is one character.
        crLfOnly = crLfOnly && (lineEnd == n || end - lineEnd == 2);
        start = end;
    }
    m_changedWhileUpdating = true;
    if (!crLfOnly) {
        EndUpdate();
        return;
    }
    // The cached text needs a closing CR LF: "a\r\nb" is cached as "a\r\nb\r\n", and "" stays "".
    const bool lastEnded = n == 0 || text.endsWith(QLatin1String("\r\n"));
    const QString joined = lastEnded ? text : text + QLatin1String("\r\n");
    endUpdate(&joined);
}

QString TStringList::DelimitedText() const
{
    QString out;
    for (int i = 0; i < Count(); ++i) {
        const QString& s = m_items[std::size_t(i)].text;
        // A lone empty line is quoted so that it reads back as one empty item rather than none.
        bool quote = s.isEmpty() && Count() == 1;
        for (QChar c : s)
            if (c <= QLatin1Char(' ') || c == QLatin1Char('"') || c == m_delimiter) {
                quote = true;
                break;
            }
        if (i > 0)
            out += m_delimiter;
        if (quote) {
            QString q = s;
            // Embedded quotes are doubled: he"y is written as "he""y".
            q.replace(QLatin1String("\""), QLatin1String("\"\""));
            out += QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            out += s;
        }
    }
    return out;
}

void TStringList::SetDelimitedText(const QString& text)
{
    BeginUpdate();
    Clear();
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        // Blanks are the characters from 1 to space; NUL is not skipped.
        while (i < n && text[i] > QChar(0) && text[i] <= QLatin1Char(' '))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        // Inside quotes blanks and delimiters are kept, and a doubled quote yields one quote.
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            // An unquoted item stops at a blank as well as at the delimiter, so "a b" reads as the
            // two items a and b.
            while (i < n && text[i] > QLatin1Char(' ') && text[i] != m_delimiter)
                item += text[i++];
        }
        Add(item);
        skipBlanks();
        // An empty item between delimiters is kept: "a,,b" gives a, empty and b.
        if (i < n && text[i] == m_delimiter) {
            ++i;
            skipBlanks();
            if (i >= n)
                Add(QString()); // a trailing delimiter ends with an empty item
        }
    }
    m_changedWhileUpdating = true;
    EndUpdate();
}

QString TStringList::CommaText() const
{
    // A copy carries the comma so this list's own delimiter is untouched.
    TStringList copy(*this);
    copy.m_delimiter = QLatin1Char(',');
    return copy.DelimitedText();
}

void TStringList::SetCommaText(const QString& text)
{
    // The delimiter is put back after parsing, so a later DelimitedText uses the list's own.
    const QChar saved = m_delimiter;
    m_delimiter = QLatin1Char(',');
    SetDelimitedText(text);
    m_delimiter = saved;
}

QString TStringList::Names(int index) const
{
    const QString& s = Strings(index);
    const qsizetype eq = s.indexOf(QLatin1Char('='));
    // "key=a=b" has the name "key" and, from ValueFromIndex, the value "a=b"; a line without "="
    // has an empty name.
    return eq < 0 ? QString() : s.left(eq);
}

QString TStringList::ValueFromIndex(int index) const
{
    const QString& s = Strings(index);
    const qsizetype eq = s.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : s.mid(eq + 1);
}

void TStringList::SetValueFromIndex(int index, const QString& value)
{
    // A line without "=" gets an empty name, so "abc" becomes "=value".
    SetStrings(index, Names(index) + QLatin1Char('=') + value);
}

int TStringList::IndexOfName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString& s = m_items[std::size_t(i)].text;
        const qsizetype eq = s.indexOf(QLatin1Char('='));
        // Names are compared with the list's case rule, and lines without "=" never match.
        if (eq >= 0 && compareStrings(s.left(eq), name) == 0)
            return i;
    }
    return -1;
}

QString TStringList::Values(const QString& name) const
{
    const int i = IndexOfName(name);
    return i < 0 ? QString() : ValueFromIndex(i);
}

void TStringList::SetValues(const QString& name, const QString& value)
{
    const int i = IndexOfName(name);
    // An empty value removes the line; when no such line exists nothing changes.
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    const QString line = name + QLatin1Char('=') + value;
    if (i < 0) {
        Add(line);
    } else if (m_sorted) {
        TObject* object = m_items[std::size_t(i)].object;
        m_items.erase(m_items.begin() + i);
        insertSorted(line, object);
    } else {
        SetStrings(i, line);
    }
}

void TStringList::SetSorted(bool sorted)
{
    if (sorted == m_sorted)
        return;
    // Turning sorting off keeps the current order.
    if (sorted)
        Sort();
    m_sorted = sorted;
}

void TStringList::SetCaseSensitive(bool on)
{
    if (on == m_caseSensitive)
        return;
    m_caseSensitive = on;
    // The order depends on the case rule, so a sorted list re-sorts when it changes.
    if (m_sorted)
        Sort();
}

void TStringList::Sort()
{
    // A stable sort keeps lines that compare equal in their previous order.
    std::stable_sort(m_items.begin(), m_items.end(), [this](const Item& a, const Item& b) {
        return compareStrings(a.text, b.text) < 0;
    });
    changed();
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare)
{
    // A sorted list keeps its own order and ignores the comparer.
    if (m_sorted || Count() < 2)
        return;
    // The comparer reads lines by index: sort a permutation, then apply it.
    std::vector<int> order(m_items.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // m_items is not touched until the permutation is done, so the comparer's indexes keep naming
    // the original lines.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(m_items.size());
    for (int i : order)
        sorted.push_back(m_items[std::size_t(i)]);
    m_items = std::move(sorted);
    changed();
}

bool TStringList::Find(const QString& s, int& index) const
{
    // For a, c, e and "d": mid 1 ("c" < "d") sets low 2; mid 2 ("e" > "d") sets high 1; index 2,
    // not found.
    int low = 0;
    int high = Count() - 1;
    bool found = false;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int c = compareStrings(m_items[std::size_t(mid)].text, s);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0) {
                found = true;
                // Unless duplicates are accepted, the first match ends the search; otherwise the
                // search goes on leftwards to the first equal line.
                if (m_duplicates != TDuplicates::Accept)
                    low = mid;
            }
        }
    }
    index = low;
    return found;
}

QByteArray TStringList::SaveToBytes() const
{
    return cp1252::encodeChecked(Text());
}

void TStringList::LoadFromBytes(const QByteArray& bytes)
{
    SetText(cp1252::decode(bytes));
}

void TStringList::SaveToStream(QIODevice& stream) const
{
    const QByteArray bytes = SaveToBytes();
    // A short write throws rather than leaving partial text unreported.
    if (stream.write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("Stream write error"));
}

void TStringList::LoadFromStream(QIODevice& stream)
{
    LoadFromBytes(stream.readAll());
}

bool TStringList::SaveToFile(const QString& path) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // thrown save leaves the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = SaveToBytes();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void TStringList::LoadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    LoadFromStream(file);
}

QStringList TStringList::toQStringList() const
{
    QStringList out;
    out.reserve(Count());
    for (const auto& item : m_items)
        out << item.text;
    return out;
}

bool TStringList::operator==(const TStringList& other) const
{
    // Only the texts are compared; objects and settings are ignored.
    if (Count() != other.Count())
        return false;
    for (int i = 0; i < Count(); ++i)
        if (m_items[std::size_t(i)].text != other.m_items[std::size_t(i)].text)
            return false;
    return true;
}
