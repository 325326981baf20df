#pragma once
// TEditorModel: everything the text editor does, without a window. It keeps
// the lines, the caret, the view's first line and column, the selection of
// four kinds, the key map and its chords, the colouring of a line and the
// clipboard exchange, and tells its view what to repaint through a few
// virtual hooks. TKQCustomEditor (KQEditor.h) is the window over it; tests
// drive the model alone.
//
// The key, mouse and double-click events and the window colour and font
// belong to the control: the model hands its input to the platform through
// the platform* hooks and reads the colour and font through virtual
// accessors, which the window points at its control's.
//
// Positions are 0-based columns and lines. A character offset counts every
// line break as two characters (carriage return and line feed).

#include "components/editor/Colors.h"
#include "components/editor/EditorScrollBar.h"
#include "components/editor/EditorStrings.h"
#include "components/editor/EditorTypes.h"
#include "components/editor/Keyboard.h"
#include "platform/classlib/Event.h"
#include "platform/classlib/StringList.h"

#include <QSet>
#include <optional>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TEditorClipboard;
class TObject;

using TEditorNotifyEvent = TEvent<TObject*>;
// Sender, a copy of the line's text, the line index, the attributes to change.
using TOnGetLineAttr = TEvent<TObject*, QString&, int, TLineAttrs&>;

// The text handed to the text-changed hook. The whole text of a programmatic
// change is joined only when a hook asks for it.
class TChangedText {
public:
    explicit TChangedText(QString text) : m_text(std::move(text)) {}
    explicit TChangedText(const TEditorStrings* wholeText) : m_lines(wholeText) {}
    QString toString() const { return m_lines ? m_lines->Text() : m_text; }

private:
    QString m_text;
    const TEditorStrings* m_lines = nullptr;
};

enum class TTextChangeKind { Insert = 0, Delete = 1, ColumnDelete = 3 };

// One run of columns of equal attributes, drawn with one text call.
struct TTextRun {
    int column = 0; // document column of the first cell
    QString text;   // one character per cell; blanks beyond the line's end
    TLineAttr attr;
};

// How one row is painted: the 1-pixel strip left of the text, the runs, and
// the colour of the rest of the row from column restFrom on.
struct TLinePaint {
    int line = 0;
    int row = 0; // view row
    bool exists = false;
    TColor stripColor = 0;
    std::vector<TTextRun> runs;
    int restFrom = 0;
    TColor restColor = 0;
};

class TEditorModel {
public:
    TEditorModel();
    TEditorModel(const TEditorModel&) = delete;
    TEditorModel& operator=(const TEditorModel&) = delete;
    virtual ~TEditorModel();

    // ---------------- Published state ----------------
    TEditorStrings* Lines() { return m_lines.get(); }
    const TEditorStrings* Lines() const { return m_lines.get(); }
    TEditorStrings* GetLines() { return m_lines.get(); }
    // Copies the list; a missing list is ignored.
    void SetLines(const TStringList* lines);
    void SetLines(const TEditorStrings* lines);

    bool InsertMode() const { return m_insertMode; }
    void SetInsertMode(bool on);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);
    bool DoubleClickLine() const { return m_doubleClickLine; }
    void SetDoubleClickLine(bool on) { m_doubleClickLine = on; }
    QString TabStops() const { return m_tabStops; }
    void SetTabStops(const QString& stops);
    bool SmartTab() const { return m_smartTab; }
    void SetSmartTab(bool on) { m_smartTab = on; }
    bool BackSpaceUnindents() const { return m_backSpaceUnindents; }
    void SetBackSpaceUnindents(bool on) { m_backSpaceUnindents = on; }
    bool AutoIndent() const { return m_autoIndent; }
    void SetAutoIndent(bool on) { m_autoIndent = on; }
    bool KeepTrailingBlanks() const { return m_keepTrailingBlanks; }
    void SetKeepTrailingBlanks(bool on) { m_keepTrailingBlanks = on; }
    bool CursorBeyondEOF() const { return m_cursorBeyondEOF; }
    void SetCursorBeyondEOF(bool on) { m_cursorBeyondEOF = on; }
    TColor SelForeColor() const { return m_selForeColor; }
    void SetSelForeColor(TColor color);
    TColor SelBackColor() const { return m_selBackColor; }
    void SetSelBackColor(TColor color);
    TSelBlockFormat SelBlockFormat() const { return m_selBlockFormat; }
    // Runs the block-format command of that format.
    void SetSelBlockFormat(TSelBlockFormat format);
    bool SyntaxHL() const { return m_syntaxHL; }
    void SetSyntaxHL(bool on);
    TColors* Colors() { return &m_colors; }
    const TColors& colors() const { return m_colors; }
    void SetColors(const TColors* colors);
    TStringList* ReservedWorlds() { return &m_reservedWorlds; }
    void SetReservedWorlds(const TStringList* words);
    TStringList* Identifiers() { return &m_identifiers; }
    void SetIdentifiers(const TStringList* words);
    // The window colour, and the font ("Courier New", 10 points), whose
    // colour and style are the default look of text. A window keeps them in
    // its control and overrides these four.
    virtual TColor Color() const { return m_color; }
    virtual void SetColor(TColor color);
    virtual TFont* Font() { return &m_font; }
    virtual const TFont& editorFont() const { return m_font; }
    // Copies the font; a missing one is ignored.
    void SetFont(const TFont* font);
    TColor FontColor() const { return editorFont().Color(); }
    TFontStyles FontStyle() const { return editorFont().Style(); }
    // The font an editor starts with.
    static void setCreationFont(TFont& font);

    TOnGetLineAttr OnGetLineAttr;
    TEditorNotifyEvent OnChangeStatus;
    TEditorNotifyEvent OnScroll;
    TEditorNotifyEvent OnChange;
    TEditorNotifyEvent OnSelectionChange;

    // ---------------- State ----------------
    int CaretColumn() const { return m_caret.column; }
    int CaretLine() const { return m_caret.line; }
    TEditorPos Caret() const { return m_caret; }
    int LeftColumn() const { return m_leftColumn; }
    int TopLine() const { return m_topLine; }
    int VisibleColumns() const { return m_visibleColumns; }
    int VisibleRows() const { return m_visibleRows; }
    int LastVisibleColumn() const { return m_leftColumn + m_visibleColumns - 1; }
    int LastVisibleLine() const { return m_topLine + m_visibleRows - 1; }
    int CharWidth() const { return m_charWidth; }
    int RowHeight() const { return m_rowHeight; }
    int ScrollCols() const { return m_scrollCols; }
    int ScrollRows() const { return m_scrollRows; }
    int UpdateCounter() const { return m_updateCounter; }
    bool FullRepaintPending() const { return m_fullRepaint; }
    // The view painted the whole client area.
    void FullRepaintDone() { m_fullRepaint = false; }
    bool SelectionActive() const { return m_selActive; }
    TEditorPos SelStart() const { return m_selStart; }
    TEditorPos SelEnd() const { return m_selEnd; }
    TEditorPos SelAnchor() const { return m_selAnchor; }
    bool ChordPending() const { return m_chordPending; }
    bool AutoScrollActive() const { return m_autoScroll; }
    TEditorScrollBar& HorzScrollBar() { return m_horzBar; }
    TEditorScrollBar& VertScrollBar() { return m_vertBar; }
    TKeyboard& Keyboard() { return m_keyboard; }
    const TLineAttrs& LineAttrs() const { return m_lineAttrs; }
    TLineAttrs& LineAttrs() { return m_lineAttrs; }

    // The client area in pixels, and the size of one character cell.
    void SetClientSize(int width, int height);
    int ClientWidth() const { return m_clientWidth; }
    int ClientHeight() const { return m_clientHeight; }
    void SetCharMetrics(int charWidth, int rowHeight);

    // The clipboard used by copy, cut and paste (the application's by default).
    void SetClipboard(TEditorClipboard* clipboard);
    TEditorClipboard& Clipboard() const;

    // ---------------- Operations ----------------
    void LockPaint();
    void UnlockPaint();
    void RecalcMetrics();

    // index 0 sets the caret column, 1 the caret line.
    void SetCaretPos(int index, int value);
    void SetCaret(int column, int line);
    void MoveCaret(int column, int line);
    void SetTopLeft(int column, int line);
    void ScrollView(bool vertical, int value);
    void SetScrollCols(int columns);
    void SetScrollRows(int rows);

    int OffsetOf(int column, int line) const;
    TEditorPos PositionOfOffset(int offset) const;
    int CaretOffset() const { return OffsetOf(m_caret.column, m_caret.line); }

    void ExtendSelection(int column, int line);
    void ClearSelection();
    void SelectFromOffset(int offset);
    void SetSelectionLength(int length);
    int SelectionLength() const { return int(SelectionText().size()); }
    QString SelectionText() const;
    void ReplaceSelection(const QString& text);
    void RemoveSelection();
    void InsertText(const QString& text);

    void ClipCopy();
    void ClipCut();
    void ClipPaste();

    QString WordAtCaret() const;

    // The offset of the next occurrence of `text` at or after `fromOffset`
    // (letter case ignored unless matchCase), or -1. Searches the lines in
    // place; the result is what a search of the whole text would find.
    int FindText(const QString& text, int fromOffset, bool matchCase) const;

    virtual void RunCommand(int command);
    // Commands posted for later (cut, copy and paste requests, Tab with a
    // selection). The window runs them from its event loop; without a
    // window they wait for RunPostedCommands.
    void RunPostedCommands();

    // ---------------- Tabs and indentation ----------------
    QString ExpandTabs(const QString& text) const;
    int NextTabStop(int column) const;
    int SmartTabColumn(int column, int line, bool build, bool forward) const;
    int UnindentColumn(int column, int line) const;

    // ---------------- Painting ----------------
    virtual void FillLineAttrs(int line, int first, int last);
    virtual void ColourSyntax(int line, int first, int last);
    virtual void AfterLineAttrs(int line, int first, int last);
    // The row of a line between document columns `from` and `to` (to < 0:
    // the right edge); nothing when the line is not in the view.
    std::optional<TLinePaint> DrawTextLine(int line, int from, int to);

    // ---------------- Input ----------------
    TEditorPos PointToCell(int x, int y) const;
    // Returns true when the key was consumed.
    bool KeyDown(int key, TEditShift shift);
    void KeyPress(QChar character);
    void KeyUp(int key, TEditShift shift);
    void MouseDown(TEditMouseButton button, TEditShift shift, int x, int y);
    void MouseMove(TEditShift shift, int x, int y);
    void MouseUp(TEditMouseButton button, TEditShift shift, int x, int y);
    void DblClick();
    void AutoScrollTick();

    // ---------------- Notification steps ----------------
    virtual void Changed();
    virtual void TextAllChanged();
    virtual void StatusChanged();
    virtual void SelectionChanged() {}
    virtual void TextChanged(int position, TTextChangeKind kind, const TChangedText& text);

protected:
    // ---------------- View hooks (no window: nothing happens) ----------------
    virtual TObject* eventSender() { return nullptr; }
    virtual bool isComponentLoading() const { return false; }
    // Sets the cell size from the font; false keeps the current one.
    virtual bool measureFont(int& charWidth, int& rowHeight) { return false; }
    virtual void viewInvalidateAll() {}
    virtual void viewInvalidateLines(int firstLine, int lastLine) {}
    // The text moved by `rows` rows (positive: down); the view scrolls its
    // pixels or repaints.
    virtual void viewScrolled(int rows) {}
    virtual void viewCaretMoved() {}
    virtual void viewHideCaret() {}
    virtual void viewShowCaret() {}
    virtual void viewBeep() {}
    virtual void viewSetAutoScroll(bool on) {}
    virtual void viewTakeFocus() {}
    virtual bool viewIsShowing() const { return false; }
    // The font changed: the view takes its face and size.
    virtual void viewFontChanged() {}
    // Text that code page 1252 cannot hold was refused.
    virtual void viewRefused(const QString& message) {}
    virtual void viewPostCommand(int command);

    // ---------------- The platform's input handling ----------------
    // Each fires the control's event of that name; a key-down handler may
    // change the key (0: none) and a key-press handler the character. Key
    // codes are Qt's. Without a window nothing happens.
    virtual void platformKeyDown(int& key, TEditShift shift) {}
    virtual void platformKeyPress(QChar& character) {}
    virtual void platformKeyUp(int& key, TEditShift shift) {}
    virtual void platformMouseDown(TEditMouseButton button, TEditShift shift, int x, int y) {}
    virtual void platformMouseMove(TEditShift shift, int x, int y) {}
    virtual void platformMouseUp(TEditMouseButton button, TEditShift shift, int x, int y) {}
    virtual void platformDblClick() {}

    void invalidateLines(int firstLine, int lastLine);
    // Repaints everything, unless painting is locked (unlocking repaints all).
    void invalidateAll();

private:
    friend class TEditorStrings;

    // Commands
    void runMove(int command, TEditorPos& pos);
    bool isMoveCommand(int command) const;
    void typeChar(int code);
    void newLine();
    void backspace();
    void deleteChar();
    void tab(int command);
    void blockIndent(bool indent);
    void changeCase(int command);
    void scrollLine(bool down);

    // Editing helpers
    void ensureLine(int line);
    void padLine(int line, int column);
    TEditorPos clampPosition(TEditorPos pos) const;
    TEditorPos insertAt(TEditorPos at, const QString& text);
    QString deleteRange(TEditorPos from, TEditorPos to);
    int lineLength(int line) const;
    const QString& lineText(int line) const;
    QString trimLine(const QString& text) const;
    void putLine(int line, const QString& text);
    void repaintSelectionLines();
    int lastLineIndex() const { return m_lines->Count() - 1; }
    void updateWordSets();
    void initLineAttrs(int first, int last);
    void setAttrs(int firstColumn, int lastColumn, const TLineAttr& attr);
    void setSelectionAttrs(int firstColumn, int lastColumn);
    void selectWord(int column, int line);

    std::unique_ptr<TEditorStrings> m_lines;
    TColors m_colors;
    TStringList m_reservedWorlds;
    TStringList m_identifiers;
    QSet<QString> m_reservedSet;
    QSet<QString> m_identifierSet;
    TKeyboard m_keyboard;
    TEditorScrollBar m_horzBar{TEditorScrollBarKind::Horizontal};
    TEditorScrollBar m_vertBar{TEditorScrollBarKind::Vertical};
    TEditorClipboard* m_clipboard = nullptr;
    TLineAttrs m_lineAttrs{};

    bool m_insertMode = true;
    bool m_readOnly = false;
    bool m_doubleClickLine = false;
    QString m_tabStops = QStringLiteral("3 5");
    std::vector<int> m_tabStopColumns;
    bool m_smartTab = true;
    bool m_backSpaceUnindents = true;
    bool m_autoIndent = true;
    bool m_keepTrailingBlanks = false;
    bool m_cursorBeyondEOF = false;
    TColor m_selForeColor = clHighlightText;
    TColor m_selBackColor = clHighlight;
    TSelBlockFormat m_selBlockFormat = bfNonInclusive;
    bool m_syntaxHL = false;
    TColor m_color = clWindow;
    TFont m_font;

    TEditorPos m_caret;
    int m_leftColumn = 0;
    int m_topLine = 0;
    int m_visibleColumns = 0;
    int m_visibleRows = 0;
    int m_charWidth = 8;
    int m_rowHeight = 16;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    int m_scrollCols = 1;
    int m_scrollRows = 1;
    int m_updateCounter = 0;
    bool m_fullRepaint = true;

    bool m_selActive = false;
    TEditorPos m_selStart;
    TEditorPos m_selEnd;
    TEditorPos m_selAnchor;
    int m_selLowestLine = 0;
    int m_selHighestLine = 0;
    int m_selPaintLock = 0;

    bool m_chordPending = false;
    int m_chordKey = 0;
    TEditShift m_chordShift = 0;
    bool m_swallowChar = false;

    bool m_buttonDown = false;
    bool m_swallowPress = false;
    int m_lastMouseY = 0;
    TEditorPos m_dragTarget;
    bool m_autoScroll = false;

    std::vector<int> m_postedCommands;
};
