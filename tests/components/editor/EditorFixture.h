#pragma once
// A headless editor for tests: the model with recording view hooks, an
// 80 x 20 cell client area and a private clipboard.

#include "components/editor/EditorClipboard.h"
#include "components/editor/EditorCommands.h"
#include "components/editor/EditorModel.h"

#include <QStringList>
#include <Qt>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>
#include "support/QStringPrinter.h"

// Readable failure messages.
inline void PrintTo(const TEditorPos& pos, std::ostream* out)
{
    *out << "(column " << pos.column << ", line " << pos.line << ')';
}

class TMemoryClipboard : public TEditorClipboard {
public:
    void setBlock(const QString& text, int blockKind) override
    {
        m_text = text;
        m_kind = QByteArray(1, char(blockKind));
    }
    bool hasText() const override { return m_text.has_value(); }
    QString text() const override { return m_text.value_or(QString()); }
    std::optional<QByteArray> blockKindData() const override { return m_kind; }

    // Text from another program: no block kind, or a kind byte of our choice.
    void setForeign(const QString& text, std::optional<QByteArray> kind = std::nullopt)
    {
        m_text = text;
        m_kind = std::move(kind);
    }

private:
    std::optional<QString> m_text;
    std::optional<QByteArray> m_kind;
};

class TTestEditor : public TEditorModel {
public:
    TTestEditor()
    {
        SetClipboard(&clipboard);
        SetCharMetrics(8, 16);
        SetClientSize(80 * 8, 20 * 16);
    }

    void setLines(const QStringList& lines) { Lines()->Assign(lines); }
    QStringList lines() const { return Lines()->toQStringList(); }
    void caretAt(int column, int line) { SetCaret(column, line); }

    // Typing as the keyboard does it: key down, then the character.
    void type(const QString& text)
    {
        for (QChar c : text) {
            KeyDown(c.toUpper().unicode(), EditShift::None);
            KeyPress(c);
        }
    }
    void key(int key, TEditShift shift = EditShift::None) { KeyDown(key, shift); }
    // A key that also produces a character (Return, Backspace, letters with Ctrl ...).
    void keyWithChar(int key, TEditShift shift, QChar character)
    {
        KeyDown(key, shift);
        KeyPress(character);
    }

    TMemoryClipboard clipboard;
    int beeps = 0;
    int fullInvalidations = 0;
    std::vector<std::pair<int, int>> invalidatedLines;
    std::vector<int> scrolledRows;
    QStringList refused;
    std::vector<bool> autoScrollChanges;
    // The platform's key-down handling, which may change the key.
    std::function<void(int& key, TEditShift shift)> onKeyDown;

protected:
    void platformKeyDown(int& key, TEditShift shift) override
    {
        if (onKeyDown)
            onKeyDown(key, shift);
    }
    void viewInvalidateAll() override { ++fullInvalidations; }
    void viewInvalidateLines(int first, int last) override { invalidatedLines.emplace_back(first, last); }
    void viewScrolled(int rows) override { scrolledRows.push_back(rows); }
    void viewBeep() override { ++beeps; }
    void viewRefused(const QString& message) override { refused << message; }
    void viewSetAutoScroll(bool on) override { autoScrollChanges.push_back(on); }
};
