// The editor model: construction, properties, metrics, caret, scrolling and
// character offsets.
#include "components/editor/EditorModel.h"

#include "components/editor/EditorClipboard.h"
#include "components/editor/EditorCommands.h"
#include "components/editor/EditorWords.h"
#include "components/editor/TabStops.h"

#include <algorithm>

using namespace EditorLimits;

TEditorModel::TEditorModel()
    : m_lines(std::make_unique<TEditorStrings>(this))
{
    // The parsed columns are built from the default tab stop string, so both agree from the start.
    m_tabStopColumns = TabStops::parse(m_tabStops);
    setCreationFont(m_font);
    // Any font change repaints the whole view.
    m_font.OnChange = [this](TObject*) {
        viewFontChanged();
        invalidateAll();
    };
    m_keyboard.LoadDefaultMap();
    // A change to either word list rebuilds both lowercase sets.
    m_reservedWorlds.OnChange = [this](TStringList*) { updateWordSets(); };
    m_identifiers.OnChange = [this](TStringList*) { updateWordSets(); };
    // Each scroll code other than EndScroll moves the view to the bar's position.
    m_horzBar.OnScroll = [this](TEditorScrollBar&, TScrollCode code, int& position) {
        if (code != TScrollCode::EndScroll)
            ScrollView(false, position);
    };
    m_vertBar.OnScroll = [this](TEditorScrollBar&, TScrollCode code, int& position) {
        if (code != TScrollCode::EndScroll)
            ScrollView(true, position);
    };
}

TEditorModel::~TEditorModel() = default;

// ---------------------------------------------------------------- properties

void TEditorModel::SetLines(const TStringList* lines)
{
    // A null list leaves the lines unchanged.
    if (lines)
        m_lines->Assign(*lines);
}

void TEditorModel::SetLines(const TEditorStrings* lines)
{
    if (lines)
        m_lines->Assign(*lines);
}

void TEditorModel::SetInsertMode(bool on)
{
    // Status listeners are told only when the mode actually changes.
    if (m_insertMode == on)
        return;
    m_insertMode = on;
    StatusChanged();
}

void TEditorModel::SetReadOnly(bool on)
{
    if (m_readOnly == on)
        return;
    m_readOnly = on;
    StatusChanged();
}

void TEditorModel::SetTabStops(const QString& stops)
{
    m_tabStops = stops;
    // The string and its parsed columns are always set together.
    m_tabStopColumns = TabStops::parse(stops);
}

void TEditorModel::SetSelForeColor(TColor color)
{
    m_selForeColor = color;
    invalidateAll();
}

void TEditorModel::SetSelBackColor(TColor color)
{
    m_selBackColor = color;
    invalidateAll();
}

void TEditorModel::SetSelBlockFormat(TSelBlockFormat format)
{
    // The command number is BlockInclusive plus the format value, so the format order must match
    // the block commands' order.
    RunCommand(EditorCommand::BlockInclusive + int(format));
}

void TEditorModel::SetSyntaxHL(bool on)
{
    m_syntaxHL = on;
    invalidateAll();
}

void TEditorModel::SetColors(const TColors* colors)
{
    if (colors) {
        m_colors.Assign(*colors);
        invalidateAll();
    }
}

void TEditorModel::SetReservedWorlds(const TStringList* words)
{
    if (words)
        m_reservedWorlds.Assign(*words);
}

void TEditorModel::SetIdentifiers(const TStringList* words)
{
    if (words)
        m_identifiers.Assign(*words);
}

void TEditorModel::updateWordSets()
{
    m_reservedSet.clear();
    // The sets keep lowercased copies of the words.
    for (const QString& word : m_reservedWorlds.toQStringList())
        m_reservedSet.insert(word.toLower());
    m_identifierSet.clear();
    for (const QString& word : m_identifiers.toQStringList())
        m_identifierSet.insert(word.toLower());
    invalidateAll();
}

void TEditorModel::SetColor(TColor color)
{
    m_color = color;
    invalidateAll();
}

void TEditorModel::SetFont(const TFont* font)
{
    if (font)
        Font()->Assign(*font);
}

void TEditorModel::setCreationFont(TFont& font)
{
    font.SetName(QStringLiteral("Courier New"));
    font.SetSize(10);
    font.SetPitch(fpFixed);
}

void TEditorModel::SetClipboard(TEditorClipboard* clipboard)
{
    m_clipboard = clipboard;
}

TEditorClipboard& TEditorModel::Clipboard() const
{
    // Without a set clipboard the system clipboard is used.
    return m_clipboard ? *m_clipboard : TSystemEditorClipboard::instance();
}

// ---------------------------------------------------------------- metrics

void TEditorModel::SetClientSize(int width, int height)
{
    // Negative sizes count as zero.
    m_clientWidth = std::max(width, 0);
    m_clientHeight = std::max(height, 0);
    RecalcMetrics();
}

void TEditorModel::SetCharMetrics(int charWidth, int rowHeight)
{
    // Sizes of at least 1 keep the divisions in RecalcMetrics and PointToCell from dividing by
    // zero.
    m_charWidth = std::max(charWidth, 1);
    m_rowHeight = std::max(rowHeight, 1);
    RecalcMetrics();
}

void TEditorModel::RecalcMetrics()
{
    // Nothing is measured while the component is loading.
    if (isComponentLoading())
        return;
    int charWidth = m_charWidth;
    int rowHeight = m_rowHeight;
    // When the font can be measured, its size replaces the given character metrics.
    if (measureFont(charWidth, rowHeight)) {
        m_charWidth = std::max(charWidth, 1);
        m_rowHeight = std::max(rowHeight, 1);
    }
    m_visibleColumns = m_clientWidth / m_charWidth;
    m_visibleRows = m_clientHeight / m_rowHeight;
    m_scrollRows = std::max(m_lines->Count(), 1);
    m_scrollCols = ScrollColumns;
    m_horzBar.SetParam(0, m_scrollCols - 1, m_horzBar.Position(), m_visibleColumns);
    // The vertical range lets the last line scroll to the top: 100 lines with 30 visible rows give
    // a maximum of 128.
    m_vertBar.SetParam(0, std::max(1, m_scrollRows + m_visibleRows - 2), m_vertBar.Position(), m_visibleRows);
    m_horzBar.SetLargeChange(std::max(m_visibleColumns, 1));
    m_vertBar.SetLargeChange(std::max(m_visibleRows, 1));
}

void TEditorModel::SetScrollCols(int columns)
{
    if (columns == m_scrollCols)
        return;
    m_scrollCols = std::max(columns, 1);
    m_horzBar.SetMax(m_scrollCols - 1);
}

void TEditorModel::SetScrollRows(int rows)
{
    if (rows == m_scrollRows)
        return;
    m_scrollRows = std::max(rows, 1);
    m_vertBar.SetMax(std::max(1, m_scrollRows + m_visibleRows - 2));
}

void TEditorModel::LockPaint()
{
    ++m_updateCounter;
}

void TEditorModel::UnlockPaint()
{
    // Extra unlocks are ignored, so the counter stays at zero or above.
    if (m_updateCounter <= 0)
        return;
    if (--m_updateCounter > 0)
        return;
    // Only the outermost unlock repaints everything and reports the status.
    m_fullRepaint = true;
    RecalcMetrics();
    StatusChanged();
    invalidateAll();
}

// ---------------------------------------------------------------- caret and view

void TEditorModel::SetCaretPos(int index, int value)
{
    // Index 0 sets the column, 1 the line; other indexes do nothing.
    if (index == 0)
        SetCaret(value, m_caret.line);
    else if (index == 1)
        SetCaret(m_caret.column, value);
}

void TEditorModel::SetCaret(int column, int line)
{
    if (column == m_caret.column && line == m_caret.line)
        return;
    MoveCaret(column, line);
    // While painting is locked the status report waits for UnlockPaint.
    if (m_updateCounter == 0)
        StatusChanged();
}

TEditorPos TEditorModel::clampPosition(TEditorPos pos) const
{
    if (!m_cursorBeyondEOF)
        pos.line = std::min(pos.line, lastLineIndex());
    pos.line = std::max(pos.line, 0);
    pos.column = std::clamp(pos.column, 0, MaxCaretColumn);
    return pos;
}

void TEditorModel::MoveCaret(int column, int line)
{
    // The early return compares the unclamped request with the caret.
    if (column == m_caret.column && line == m_caret.line)
        return;
    const TEditorPos pos = clampPosition(TEditorPos{column, line});
    const int rows = std::max(m_visibleRows, 1);
    const int columns = std::max(m_visibleColumns, 1);
    int top = m_topLine;
    int left = m_leftColumn;
    if (pos.line < top)
        top = pos.line;
    else if (pos.line > std::max(LastVisibleLine(), 0))
        top = pos.line - rows + 1;
    if (pos.column < left)
        left = pos.column;
    else if (pos.column > LastVisibleColumn())
        left = pos.column - columns + 1;
    if (top != m_topLine || left != m_leftColumn)
        SetTopLeft(left, top);
    // Status is reported only when the clamped position differs from the old caret.
    const bool moved = !(pos == m_caret);
    m_caret = pos;
    viewCaretMoved();
    if (moved)
        OnChangeStatus(eventSender());
}

void TEditorModel::SetTopLeft(int column, int line)
{
    column = std::max(column, 0);
    line = std::max(line, 0);
    // The bar's position is set first, then the view follows it.
    if (column != m_leftColumn) {
        m_horzBar.SetPosition(column);
        ScrollView(false, column);
    }
    if (line != m_topLine) {
        m_vertBar.SetPosition(line);
        ScrollView(true, line);
    }
}

void TEditorModel::ScrollView(bool vertical, int value)
{
    value = std::max(value, 0);
    // While painting is locked only the position is recorded; UnlockPaint repaints everything
    // later.
    if (m_updateCounter > 0) {
        if (vertical)
            m_topLine = value;
        else
            m_leftColumn = value;
        return;
    }
    viewHideCaret();
    if (vertical) {
        // The row count is old top minus new top, so scrolling down by 3 passes -3 to the view.
        const int rows = m_topLine - value;
        m_topLine = value;
        if (rows != 0)
            viewScrolled(rows);
    } else {
        m_leftColumn = value;
        invalidateAll();
    }
    viewShowCaret();
    viewCaretMoved();
    OnScroll(eventSender());
}

// ---------------------------------------------------------------- offsets

int TEditorModel::lineLength(int line) const
{
    // Lines outside the document have length 0.
    if (line < 0 || line >= m_lines->Count())
        return 0;
    return int(m_lines->Strings(line).size());
}

const QString& TEditorModel::lineText(int line) const
{
    static const QString empty;
    // Lines outside the document read as the static empty string.
    if (line < 0 || line >= m_lines->Count())
        return empty;
    return m_lines->Strings(line);
}

int TEditorModel::OffsetOf(int column, int line) const
{
    // A missing line gives -1; the column is clamped, so a caret past the end maps to the end of
    // its line.
    if (line < 0 || line >= m_lines->Count())
        return -1;
    return m_lines->store().lineStart(line) + std::clamp(column, 0, lineLength(line));
}

TEditorPos TEditorModel::PositionOfOffset(int offset) const
{
    if (offset <= 0)
        return TEditorPos{0, 0};
    const TLineStore& store = m_lines->store();
    const int line = store.lineAtOffset(offset);
    // An offset past the text gives the line after the last, with the excess as its column.
    if (line >= store.count())
        return TEditorPos{offset - store.textLength(), store.count()};
    const int column = offset - store.lineStart(line);
    if (column > lineLength(line))
        return TEditorPos{0, line + 1}; // inside the line break
    return TEditorPos{column, line};
}

QString TEditorModel::WordAtCaret() const
{
    // The word helper takes a 1-based position, so the caret column is shifted by one.
    return EditorWords::wordAt(lineText(m_caret.line), m_caret.column + 1);
}

// ---------------------------------------------------------------- notifications

void TEditorModel::Changed()
{
    OnChange(eventSender());
    StatusChanged();
}

void TEditorModel::StatusChanged()
{
    OnChangeStatus(eventSender());
}

void TEditorModel::TextAllChanged()
{
    m_selActive = false;
    // The whole text is reported as one insert at offset 0.
    TextChanged(0, TTextChangeKind::Insert, TChangedText(m_lines.get()));
    RecalcMetrics();
    if (viewIsShowing())
        invalidateAll();
}

void TEditorModel::TextChanged(int position, TTextChangeKind kind, const TChangedText& text)
{
    // Kept for an undo list; the editor itself records nothing.
    (void)position;
    (void)kind;
    (void)text;
}

void TEditorModel::invalidateAll()
{
    // Skipped while painting is locked; the final UnlockPaint repaints everything.
    if (m_updateCounter == 0)
        viewInvalidateAll();
}

void TEditorModel::invalidateLines(int firstLine, int lastLine)
{
    if (m_updateCounter > 0)
        return;
    // The bounds may come in either order.
    if (firstLine > lastLine)
        std::swap(firstLine, lastLine);
    viewInvalidateLines(firstLine, lastLine);
}

void TEditorModel::viewPostCommand(int command)
{
    m_postedCommands.push_back(command);
}

void TEditorModel::RunPostedCommands()
{
    // The queue is moved out first, so commands posted while these run wait for the next call;
    // clear leaves the moved-from vector surely empty.
    auto commands = std::move(m_postedCommands);
    m_postedCommands.clear();
    for (int command : commands)
        RunCommand(command);
}

// ---------------------------------------------------------------- tabs

QString TEditorModel::ExpandTabs(const QString& text) const
{
    // Passes the first tab stop after column 0 to the expander.
    return TabStops::expand(text, NextTabStop(0));
}

int TEditorModel::NextTabStop(int column) const
{
    return TabStops::next(m_tabStopColumns, column);
}
