#pragma once
// TStringList: an ordered list of strings, each with an optional object,
// with the text, name=value and sorting behaviour the program's stored
// settings rely on.

#include "platform/classlib/Persistent.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QIODevice;

enum class TDuplicates { Ignore, Accept, Error };

class TStringList : public TPersistent {
    QV_CLASS(TStringList)
public:
    TStringList() = default;
    explicit TStringList(const QStringList& lines);
    TStringList(const TStringList& other);
    TStringList& operator=(const TStringList& other);
    ~TStringList() override;

    // --- Lines and objects ---
    int Count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    const QString& Strings(int index) const;
    void SetStrings(int index, const QString& s);
    const QString& operator[](int index) const { return Strings(index); }
    TObject* Objects(int index) const;
    void SetObjects(int index, TObject* object);

    int Add(const QString& s);
    int AddObject(const QString& s, TObject* object);
    void AddStrings(const TStringList& other);
    void AddStrings(const QStringList& lines);
    void Insert(int index, const QString& s);
    void InsertObject(int index, const QString& s, TObject* object);
    void Delete(int index);
    void Clear();
    void Exchange(int a, int b);
    void Move(int from, int to);
    void Assign(const TStringList& other);
    void Assign(const QStringList& lines);
    void Assign(const TPersistent& source) override;
    // Stores the lines as the defined property "Strings" (a list of
    // strings), written only when the list is not empty.
    void DefineProperties(TFiler& filer) override;

    // Index of the first line equal to s (letter case ignored unless
    // CaseSensitive), or -1. A sorted list searches by bisection.
    int IndexOf(const QString& s) const;
    int IndexOfObject(const TObject* object) const;

    // --- Text: lines joined by CR LF, each line ended by it. Setting splits
    // at CR LF, CR or LF; a last line without break is kept. ---
    QString Text() const;
    void SetText(const QString& text);
    QString CommaText() const;
    void SetCommaText(const QString& text);
    QChar Delimiter() const { return m_delimiter; }
    void SetDelimiter(QChar c) { m_delimiter = c; }
    QString DelimitedText() const;
    void SetDelimitedText(const QString& text);

    // --- name=value: the name is the text before the first "=" ---
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    void SetValueFromIndex(int index, const QString& value);
    // The value of the first line named `name` (letter case ignored), or "".
    QString Values(const QString& name) const;
    // Replaces the first line named `name`, or appends one; an empty value
    // deletes the line, as the stored settings expect.
    void SetValues(const QString& name, const QString& value);
    int IndexOfName(const QString& name) const;

    // --- Sorting ---
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return m_duplicates; }
    void SetDuplicates(TDuplicates d) { m_duplicates = d; }
    bool CaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool on);
    void Sort();
    void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);
    // Bisection search of a sorted list: true and the index when found, false
    // and the insertion point otherwise.
    bool Find(const QString& s, int& index) const;

    // --- Ownership of the attached objects ---
    bool OwnsObjects() const { return m_ownsObjects; }
    void SetOwnsObjects(bool owns) { m_ownsObjects = owns; }

    // --- Change notification (BeginUpdate/EndUpdate fold changes into one) ---
    std::function<void(TStringList*)> OnChange;
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();

    // --- Stored form: code-page-1252 bytes of Text. Saving throws
    // EEncodingError when a line holds a character the code page lacks. ---
    QByteArray SaveToBytes() const;
    void LoadFromBytes(const QByteArray& bytes);
    void SaveToStream(QIODevice& stream) const;
    void LoadFromStream(QIODevice& stream); // reads to the end
    bool SaveToFile(const QString& path) const; // atomic; false on failure
    void LoadFromFile(const QString& path);     // throws EStreamError

    QStringList toQStringList() const;
    bool operator==(const TStringList& other) const;

private:
    struct Item {
        QString text;
        TObject* object = nullptr;
    };
    int compareStrings(const QString& a, const QString& b) const;
    void checkIndex(int index) const;
    // `text`, when given, is Text() after the change.
    void changed(const QString* text = nullptr);
    void endUpdate(const QString* text);
    void freeObject(TObject* object);
    int insertSorted(const QString& s, TObject* object);

    std::vector<Item> m_items;
    bool m_sorted = false;
    bool m_caseSensitive = false;
    bool m_ownsObjects = false;
    TDuplicates m_duplicates = TDuplicates::Ignore;
    QChar m_delimiter = QLatin1Char(',');
    int m_updateCount = 0;
    bool m_changedWhileUpdating = false;
    // Text() as last joined: a statement's text is read at every run of it.
    mutable QString m_text;
    mutable bool m_textKnown = false;
};
