#pragma once
// TEditorStrings: the lines of a text editor. It reads like the class
// library's string list (Count, Strings, Add, Insert, Delete, Text, files)
// and knows its editor: a line written through Put loses its trailing
// blanks unless the editor keeps them, tabs in added or set text become
// blanks, and a change made while the editor is not locked tells the editor
// that its whole text changed.
//
// The lines live in a TLineStore, so an edit in the middle of a long script
// touches only the lines involved and character offsets are found without
// joining the text.

#include "components/editor/LineStore.h"
#include "platform/classlib/Persistent.h"
#include "platform/classlib/StringList.h"

#include <QStringList>
#include <functional>
#include <vector>

class TEditorModel;

class TEditorStrings : public TPersistent {
    QV_CLASS(TEditorStrings)
public:
    explicit TEditorStrings(TEditorModel* editor = nullptr);

    int Count() const { return m_store.count(); }
    bool isEmpty() const { return m_store.count() == 0; }
    // Raises EListError outside 0 .. Count() - 1.
    const QString& Strings(int index) const { return m_store.at(index); }
    const QString& operator[](int index) const { return m_store.at(index); }
    // Replaces a line; trailing blanks are removed unless the editor keeps them.
    void Put(int index, const QString& text);
    void SetStrings(int index, const QString& text) { Put(index, text); }
    // Add and Insert expand tabs and keep trailing blanks.
    int Add(const QString& text);
    void Insert(int index, const QString& text);
    void Delete(int index);
    void Clear();

    // Every line followed by CR LF.
    QString Text() const;
    // Splits at CR LF, CR or LF, expands tabs, stores the lines and tells
    // the editor that its whole text changed.
    void SetText(const QString& text);

    void Assign(const TStringList& list);
    void Assign(const QStringList& lines);
    void Assign(const TPersistent& source) override;
    void AssignTo(TStringList& list) const;
    QStringList toQStringList() const;

    // Code-page-1252 files, as the string list reads and writes them.
    // Loading puts the editor's caret at the start.
    void LoadFromFile(const QString& path); // EStreamError, EEncodingError
    bool SaveToFile(const QString& path) const; // EEncodingError on characters the code page lacks

    // Folds the change notifications of several changes into one.
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    std::function<void(TEditorStrings*)> OnChange;

    // Appends blanks to the caret line up to the caret column (no notification).
    void PadCaretLine();

    // Stored as the string list stores its lines: "Strings", a list of
    // strings, written when there is at least one line.
    void DefineProperties(TFiler& filer) override;

    // --- The editor's own writes: no trimming, no tab expansion, no notification ---
    void putRaw(int index, QString text) { m_store.set(index, std::move(text)); }
    void insertRaw(int index, std::vector<QString> lines) { m_store.insert(index, std::move(lines)); }
    void deleteRaw(int index, int count) { m_store.remove(index, count); }
    void assignRaw(std::vector<QString> lines) { m_store.assign(std::move(lines)); }
    const TLineStore& store() const { return m_store; }

    // Text with CR LF, CR or LF line breaks split into lines (a break at the
    // very end does not start another line).
    static std::vector<QString> splitLines(const QString& text);

private:
    void changed();
    QString expandTabs(const QString& text) const;
    QString trimmed(const QString& text) const;

    TEditorModel* m_editor;
    TLineStore m_store;
    int m_updateCount = 0;
    bool m_changedWhileUpdating = false;
};
