/*
 * Tests TStringList through its public operations. SetText and Text convert between text and
 * lines, and OnChange must see the updated text after every change, inside an update too. Other
 * tests cover name=value lookups, sorted lists and duplicate handling, case sensitivity, comma
 * text quoting, storage as code page 1252 bytes, and freeing of owned objects.
 */
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/StringList.h"

#include <QBuffer>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

TEST(StringList, TextUsesCrLfAndSplitsAnyLineBreak)
{
    TStringList list;
    // CRLF, a lone LF and a lone CR all count as line breaks; Text ends every line, the last one
    // too, with CRLF.
    list.SetText(QStringLiteral("a\r\nb\nc\rd"));
    EXPECT_EQ(list.toQStringList(), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(list.Text(), QStringLiteral("a\r\nb\r\nc\r\nd\r\n"));

    // An empty line between two breaks is kept, but a final break adds no empty line; empty text
    // gives no lines at all.
    list.SetText(QStringLiteral("one\r\n\r\ntwo\r\n"));
    EXPECT_EQ(list.toQStringList(), (QStringList{"one", "", "two"}));
    list.SetText(QString());
    EXPECT_EQ(list.Count(), 0);

    // The text as read back, by the change handler as well, whatever
    // breaks it was given with; a sorted list reads back in its order.
    struct Case {
        const char* text;
        const char* expected;
        bool sorted;
    };
    // "a\r\r\nb" counts a CR followed by CRLF as two breaks, so an empty line appears between a
    // and b. "\r\n" is one empty line, and the sorted case reads back as "a", "b".
    const Case cases[] = {
        {"a\r\nb", "a\r\nb\r\n", false},
        {"a\r\nb\r\n", "a\r\nb\r\n", false},
        {"a\r\n\r\nb", "a\r\n\r\nb\r\n", false},
        {"a\r", "a\r\n", false},
        {"a\n", "a\r\n", false},
        {"a\r\nb\n", "a\r\nb\r\n", false},
        {"a\r\r\nb", "a\r\n\r\nb\r\n", false},
        {"\r\n", "\r\n", false},
        {"", "", false},
        {"b\r\na", "a\r\nb\r\n", true},
    };
    for (const Case& c : cases) {
        TStringList l;
        l.SetSorted(c.sorted);
        // "old" is added before the handler is set, so SetText must replace it; the "none" marker
        // shows whether the handler fired, and the "" case expects "", so it fires even when the
        // list becomes empty.
        l.Add(QStringLiteral("old"));
        QString seen = QStringLiteral("none");
        l.OnChange = [&seen](TStringList* changed) { seen = changed->Text(); };
        l.SetText(QString::fromLatin1(c.text));
        EXPECT_EQ(seen, QString::fromLatin1(c.expected)) << c.text;
        EXPECT_EQ(l.Text(), QString::fromLatin1(c.expected)) << c.text;
        // Adding "z" afterwards must notify with the new line at the end; in the sorted case z
        // sorts last too.
        l.Add(QStringLiteral("z"));
        EXPECT_EQ(seen, QString::fromLatin1(c.expected) + QStringLiteral("z\r\n")) << c.text;
    }
}

TEST(StringList, TextReadAgainFollowsEveryChange)
{
    // Each change is read back as text at once, inside an update as well.
    TStringList other(QStringList{"x", "y"});
    // Each expected text is what the list "a", "b", "c" reads back after that change; Exchange(0,
    // 2) gives c, b, a and Move(0, 2) gives b, c, a.
    const std::vector<std::pair<const char*, std::function<void(TStringList&)>>> changes = {
        {"a\r\nz\r\nc\r\n", [](TStringList& l) { l.SetStrings(1, QStringLiteral("z")); }},
        {"a\r\nb\r\nc\r\nd\r\n", [](TStringList& l) { l.Add(QStringLiteral("d")); }},
        {"a\r\nq\r\nb\r\nc\r\n", [](TStringList& l) { l.Insert(1, QStringLiteral("q")); }},
        {"a\r\nc\r\n", [](TStringList& l) { l.Delete(1); }},
        {"c\r\nb\r\na\r\n", [](TStringList& l) { l.Exchange(0, 2); }},
        {"b\r\nc\r\na\r\n", [](TStringList& l) { l.Move(0, 2); }},
        {"", [](TStringList& l) { l.Clear(); }},
        {"x\r\ny\r\n", [&other](TStringList& l) { l.Assign(other); }},
        {"x\r\ny\r\n", [](TStringList& l) { l.Assign(QStringList{"x", "y"}); }},
        {"n\r\n", [](TStringList& l) { l.SetText(QStringLiteral("n")); }},
    };
    // The second pass makes each change inside BeginUpdate, and Text must already show the change
    // before EndUpdate.
    for (bool inUpdate : {false, true})
        for (const auto& [expected, change] : changes) {
            TStringList list(QStringList{"a", "b", "c"});
            EXPECT_EQ(list.Text(), QStringLiteral("a\r\nb\r\nc\r\n"));
            if (inUpdate)
                list.BeginUpdate();
            change(list);
            EXPECT_EQ(list.Text(), QString::fromLatin1(expected)) << expected << (inUpdate ? " (in an update)" : "");
            if (inUpdate)
                list.EndUpdate();
            EXPECT_EQ(list.Text(), QString::fromLatin1(expected));
            // A copy changed afterwards must leave the original's text as it was.
            TStringList copy(list);
            copy.Add(QStringLiteral("more"));
            EXPECT_EQ(copy.Text(), QString::fromLatin1(expected) + QStringLiteral("more\r\n"));
            EXPECT_EQ(list.Text(), QString::fromLatin1(expected));
        }
}

TEST(StringList, NamesAndValuesSplitAtFirstEquals)
{
    TStringList list;
    // Only the first '=' separates name from value, so "Key=a=b" has name Key and value "a=b".
    list.SetText(QStringLiteral("Form.Size=10,20\r\nKey=a=b\r\nnovalue"));
    EXPECT_EQ(list.Names(1), QStringLiteral("Key"));
    EXPECT_EQ(list.ValueFromIndex(1), QStringLiteral("a=b"));
    // Looking up a value by name ignores case; a line with no '=' has an empty name, and a missing
    // name gives an empty value.
    EXPECT_EQ(list.Values(QStringLiteral("form.size")), QStringLiteral("10,20"));
    EXPECT_EQ(list.Names(2), QString());
    EXPECT_EQ(list.Values(QStringLiteral("missing")), QString());

    list.SetValues(QStringLiteral("Key"), QStringLiteral("z"));
    EXPECT_EQ(list.Strings(1), QStringLiteral("Key=z"));
    // A new name is added as a line at the end, here index 3.
    list.SetValues(QStringLiteral("New"), QStringLiteral("1"));
    EXPECT_EQ(list.Strings(3), QStringLiteral("New=1"));
    list.SetValues(QStringLiteral("Key"), QString()); // empty value deletes the line
    EXPECT_EQ(list.IndexOfName(QStringLiteral("Key")), -1);
}

TEST(StringList, SortedListKeepsOrderAndHandlesDuplicates)
{
    TStringList list;
    list.SetSorted(true);
    // "apple" is dropped as a case-insensitive duplicate of "Apple", and the spelling added first
    // is kept.
    for (const char* s : {"pear", "Apple", "fig", "apple"})
        list.Add(QString::fromLatin1(s));
    EXPECT_EQ(list.toQStringList(), (QStringList{"Apple", "fig", "pear"})); // duplicates ignored, case-insensitive
    EXPECT_EQ(list.IndexOf(QStringLiteral("FIG")), 1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("kiwi")), -1);
    // Inserting at a given position in a sorted list throws EListError.
    EXPECT_THROW(list.Insert(0, QStringLiteral("x")), EListError);

    // With Error, a duplicate in any case throws; with Accept, it is added and the count rises to
    // 4.
    list.SetDuplicates(TDuplicates::Error);
    EXPECT_THROW(list.Add(QStringLiteral("PEAR")), EListError);
    list.SetDuplicates(TDuplicates::Accept);
    list.Add(QStringLiteral("fig"));
    EXPECT_EQ(list.Count(), 4);
}

TEST(StringList, IndexOfIgnoresCaseUnlessAsked)
{
    TStringList list(QStringList{"Alpha", "beta"});
    EXPECT_EQ(list.IndexOf(QStringLiteral("BETA")), 1);
    // Once case sensitivity is on, "BETA" no longer matches "beta".
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf(QStringLiteral("BETA")), -1);
}

TEST(StringList, CommaTextQuotesWhereNeeded)
{
    TStringList list(QStringList{"plain", "with space", "quo\"te", ""});
    // Items with a space or a quote are quoted, with inner quotes doubled; the empty last item
    // leaves nothing after the final comma.
    EXPECT_EQ(list.CommaText(), QStringLiteral("plain,\"with space\",\"quo\"\"te\","));
    TStringList back;
    back.SetCommaText(list.CommaText());
    // Reading the comma text back restores the same items, the empty one included.
    EXPECT_EQ(back.toQStringList(), list.toQStringList());
}

TEST(StringList, StoredAsCp1252Bytes)
{
    TStringList list(QStringList{QStringLiteral("caff\u00E8 \u00A7 \u20AC")});
    const QByteArray bytes = list.SaveToBytes();
    // è, § and € become the single code page 1252 bytes E8, A7 and 80, followed by CRLF.
    EXPECT_EQ(bytes, QByteArray("caff\xE8 \xA7 \x80\r\n"));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TStringList back;
    back.LoadFromStream(buffer);
    EXPECT_EQ(back, list);

    TStringList bad(QStringList{QStringLiteral("\u4E2D")});
    // A character outside code page 1252 makes saving throw EEncodingError.
    EXPECT_THROW(bad.SaveToBytes(), EEncodingError);
}

TEST(StringList, OwnedObjectsAreFreed)
{
    // Adds one to the shared counter when destroyed, so the test can count how many objects the
    // list frees.
    struct Counted : TObject {
        int* counter;
        explicit Counted(int* c) : counter(c) {}
        ~Counted() override { ++*counter; }
    };
    int freed = 0;
    {
        TStringList list;
        list.SetOwnsObjects(true);
        list.AddObject(QStringLiteral("a"), new Counted(&freed));
        list.AddObject(QStringLiteral("b"), new Counted(&freed));
        // Because the list owns its objects, deleting a line frees that line's object at once, and
        // destroying the list frees the rest.
        list.Delete(0);
        EXPECT_EQ(freed, 1);
    }
    EXPECT_EQ(freed, 2);
}
