// The editor window: construction, its own and the control's properties, the
// model's view hooks, painting and the scroll bars. Input is in
// EditorControlInput.cpp.
#include "components/editor/KQEditor.h"

#include "components/editor/EditorCommands.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <cstdlib>

// The window's scroll bar behind a TEditorScrollBar. The editor's maximum
// counts the page in (the last position shows one unit), Qt's does not.
class TQtScrollBarWindow : public TScrollBarWindow {
public:
    explicit TQtScrollBarWindow(QScrollBar* bar) : m_bar(bar) {}
    // The editor's maximum includes the page and Qt's does not, so min 0, max 99 and page 20 give
    // a Qt range of 0 to 80, whose last position shows units 80 to 99. Signals are blocked while
    // the bar is set, and the bar is disabled when there is nothing to scroll.
    void applyScrollParams(int min, int max, int page, int position, bool sendRange, bool sendPage,
                           bool sendPosition) override
    {
        const QSignalBlocker blocker(m_bar);
        if (sendPage)
            m_bar->setPageStep(std::max(page, 1));
        if (sendRange)
            m_bar->setRange(min, page > 0 ? std::max(min, max - page + 1) : max);
        if (sendPosition)
            m_bar->setValue(position);
        m_bar->setSingleStep(1);
        m_bar->setEnabled(m_bar->maximum() > m_bar->minimum());
    }

private:
    QScrollBar* m_bar;
};

// The frame and the scroll bars are set up before updateClientSize, which runs last so the model
// gets the viewport size they leave.
TKQCustomEditor::TKQCustomEditor(TComponent* owner)
    : ControlBase(owner)
{
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);

    SetParentColor(false);
    SetColor(clWindow);
    setCreationFont(*TControl::Font()); // ParentFont goes off, as a font was given
    SetTabStop(true);
    // The text area takes the control's cursor; the bars keep the arrow.
    SetCursor(crIBeam);
    horizontalScrollBar()->setCursor(Qt::ArrowCursor);
    verticalScrollBar()->setCursor(Qt::ArrowCursor);

    m_horzWindow = std::make_unique<TQtScrollBarWindow>(horizontalScrollBar());
    m_vertWindow = std::make_unique<TQtScrollBarWindow>(verticalScrollBar());
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { onBarAction(false, action); });
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { onBarAction(true, action); });

    m_autoScrollTimer.setInterval(100);
    connect(&m_autoScrollTimer, &QTimer::timeout, this, [this] { AutoScrollTick(); });
    const int flash = QApplication::cursorFlashTime();
    // Each tick toggles the caret, so half the system flash time makes one full cycle; a flash
    // time of zero or less falls back to 500 ms.
    m_blinkTimer.setInterval(flash > 0 ? flash / 2 : 500);
    connect(&m_blinkTimer, &QTimer::timeout, this, [this] {
        m_blinkOn = !m_blinkOn;
        // Only the last known caret rectangle is repainted.
        viewport()->update(m_caretRect);
    });

    applyFrame();
    applyScrollBars();
    SetBounds(0, 0, 150, 40);
    updateClientSize();
}

// The bars drop their windows before the member unique_ptrs destroy them, so no pointer to a
// destroyed window is left behind.
TKQCustomEditor::~TKQCustomEditor()
{
    HorzScrollBar().SetWindow(nullptr);
    VertScrollBar().SetWindow(nullptr);
}

// ---------------------------------------------------------------- properties

void TKQCustomEditor::SetBorderStyle(TEditorBorderStyle style)
{
    if (style == m_borderStyle)
        return;
    m_borderStyle = style;
    applyFrame();
}

void TKQCustomEditor::SetScrollBars(TEditorScrollBars bars)
{
    if (bars == m_scrollBars)
        return;
    m_scrollBars = bars;
    applyScrollBars();
}

void TKQCustomEditor::SetCtl3D(bool on)
{
    TControl::SetCtl3D(on);
    applyFrame();
}

void TKQCustomEditor::applyFrame()
{
    if (m_borderStyle == TEditorBorderStyle::bsNone)
        setFrameStyle(QFrame::NoFrame);
    else if (Ctl3D())
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    else
        setFrameStyle(QFrame::Box | QFrame::Plain);
    // The frame width changes the viewport, so the client size is measured again.
    updateClientSize();
}

void TKQCustomEditor::applyScrollBars()
{
    const bool horizontal =
        m_scrollBars == TEditorScrollBars::ssHorizontal || m_scrollBars == TEditorScrollBars::ssBoth;
    const bool vertical = m_scrollBars == TEditorScrollBars::ssVertical || m_scrollBars == TEditorScrollBars::ssBoth;
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // A bar that is switched off gets no window, so its parameters reach no Qt scroll bar.
    HorzScrollBar().SetWindow(horizontal ? m_horzWindow.get() : nullptr);
    VertScrollBar().SetWindow(vertical ? m_vertWindow.get() : nullptr);
    updateClientSize();
}

void TKQCustomEditor::updateClientSize()
{
    // While the widget is hidden the viewport may not be laid out yet, so Qt's maximumViewportSize
    // is used instead.
    const QSize size = isVisible() ? viewport()->size() : maximumViewportSize();
    SetClientSize(size.width(), size.height());
}

void TKQCustomEditor::Loaded()
{
    ControlBase::Loaded();
    RecalcMetrics();
    // An editor that loads with no lines gets one empty line, added between LockPaint and
    // UnlockPaint.
    if (Lines()->Count() == 0) {
        LockPaint();
        Lines()->Add(QString());
        UnlockPaint();
    }
}

// ---------------------------------------------------------------- control hooks

void TKQCustomEditor::colorChanged()
{
    ControlBase::colorChanged();
    invalidateAll();
}

void TKQCustomEditor::fontChanged()
{
    ControlBase::fontChanged();
    viewFontChanged(); // the cells need a fixed-pitch face
    invalidateAll();
}

void TKQCustomEditor::widgetResized()
{
    updateClientSize();
    ControlBase::widgetResized();
}

void TKQCustomEditor::cut()
{
    // Cut and paste do nothing on a read-only editor, while copy still works there.
    if (!ReadOnly())
        viewPostCommand(EditorCommand::Cut);
}

void TKQCustomEditor::copy()
{
    viewPostCommand(EditorCommand::Copy);
}

void TKQCustomEditor::paste()
{
    if (!ReadOnly())
        viewPostCommand(EditorCommand::Paste);
}

// ---------------------------------------------------------------- model hooks

bool TKQCustomEditor::measureFont(int& charWidth, int& rowHeight)
{
    const QFontMetrics metrics(font());
    // The cell width is the advance of a W and the row height is the font height plus one pixel;
    // this always reports success.
    charWidth = metrics.horizontalAdvance(QLatin1Char('W'));
    rowHeight = metrics.height() + 1;
    return true;
}

void TKQCustomEditor::viewInvalidateAll()
{
    m_caretRect = caretRect();
    viewport()->update();
}

void TKQCustomEditor::viewInvalidateLines(int firstLine, int lastLine)
{
    const int first = std::max(firstLine, TopLine());
    const int last = std::min(lastLine, TopLine() + VisibleRows());
    if (first > last)
        return;
    viewport()->update(0, (first - TopLine()) * RowHeight(), viewport()->width(),
                       (last - first + 1) * RowHeight());
}

void TKQCustomEditor::viewScrolled(int rows)
{
    const int pixels = rows * RowHeight();
    if (std::abs(pixels) < viewport()->height())
        viewport()->scroll(0, pixels); // Qt repaints only the uncovered rows
    else
        viewport()->update();
}

QRect TKQCustomEditor::caretRect() const
{
    // The caret is 2 pixels wide, starts one pixel below the top of its row and is at least 1
    // pixel tall.
    const int x = (CaretColumn() - LeftColumn()) * CharWidth();
    const int y = (CaretLine() - TopLine()) * RowHeight() + 1;
    return QRect(x, y, 2, std::max(RowHeight() - 2, 1));
}

void TKQCustomEditor::viewCaretMoved()
{
    if (UpdateCounter() > 0)
        return; // unlocking repaints everything
    // The old rectangle is repainted first to erase the caret there; the blink then restarts in
    // the visible phase.
    viewport()->update(m_caretRect);
    m_caretRect = caretRect();
    m_blinkOn = true;
    viewport()->update(m_caretRect);
}

void TKQCustomEditor::viewHideCaret()
{
    // Hide and show nest as a counter: only the first hide and the matching last show repaint, and
    // nothing repaints while the editor is locked.
    if (m_caretHidden++ == 0 && UpdateCounter() == 0)
        viewport()->update(m_caretRect);
}

void TKQCustomEditor::viewShowCaret()
{
    if (m_caretHidden > 0 && --m_caretHidden == 0 && UpdateCounter() == 0) {
        m_caretRect = caretRect();
        viewport()->update(m_caretRect);
    }
}

void TKQCustomEditor::viewBeep()
{
    QApplication::beep();
}

void TKQCustomEditor::viewSetAutoScroll(bool on)
{
    if (on)
        m_autoScrollTimer.start();
    else
        m_autoScrollTimer.stop();
}

void TKQCustomEditor::viewTakeFocus()
{
    setFocus(Qt::MouseFocusReason);
}

bool TKQCustomEditor::viewIsShowing() const
{
    return isVisible();
}

void TKQCustomEditor::viewFontChanged()
{
    // Cells need a fixed-pitch face: without one of that name, the system's.
    QFont face = editorFont().toQFont();
    face.setStyleHint(QFont::TypeWriter);
    // QFontInfo describes the face actually matched, so a proportional family fails this test even
    // with the TypeWriter hint; the system fixed font then takes over the wanted size, bold and
    // italic.
    if (!QFontInfo(face).fixedPitch()) {
        const QFont wanted = face;
        face = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        face.setPointSizeF(wanted.pointSizeF());
        face.setBold(wanted.bold());
        face.setItalic(wanted.italic());
    }
    setFont(face);
}

void TKQCustomEditor::viewRefused(const QString& message)
{
    QApplication::beep();
    // The message appears as a tooltip at the caret's bottom-left corner.
    QToolTip::showText(viewport()->mapToGlobal(caretRect().bottomLeft()), message, this);
}

void TKQCustomEditor::viewPostCommand(int command)
{
    // The command is queued, so it runs from the event loop after the current handler returns.
    QMetaObject::invokeMethod(
        this, [this, command] { RunCommand(command); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------- painting

const TKQCustomEditor::StyledFont& TKQCustomEditor::styledFont(TFontStyles style)
{
    // Sixteen cached fonts are indexed by the low four bits of the style set; each is built on
    // first use together with its raw font, and changeEvent resets them on a font change.
    StyledFont& styled = m_styledFonts[style.bits() & 15u];
    if (!styled.ready) {
        styled.font = font();
        styled.font.setBold(style.contains(fsBold));
        styled.font.setItalic(style.contains(fsItalic));
        styled.font.setUnderline(style.contains(fsUnderline));
        styled.font.setStrikeOut(style.contains(fsStrikeOut));
        styled.raw = QRawFont::fromFont(styled.font);
        styled.ready = true;
    }
    return styled;
}

void TKQCustomEditor::drawRun(QPainter& painter, const TTextRun& run, int x, int y, int baseline)
{
    const int width = int(run.text.size()) * CharWidth();
    // The background is filled over the run's full cell width, even for runs of blanks with no
    // underline or strike-out, which stop right after it.
    painter.fillRect(x, y, width, RowHeight(), toQColor(run.attr.backColor));
    const bool lines = run.attr.style.contains(fsUnderline) || run.attr.style.contains(fsStrikeOut);
    if (!lines && run.text.count(QLatin1Char(' ')) == run.text.size())
        return; // blanks need no glyphs
    const StyledFont& styled = styledFont(run.attr.style);
    painter.setPen(toQColor(run.attr.foreColor));
    // Every character sits in its own cell of the fixed-pitch font and the
    // text holds code page 1252 only, so glyphs are placed without shaping.
    const int count = int(run.text.size());
    if (styled.raw.isValid()) {
        if (int(m_glyphs.size()) < count)
            m_glyphs.resize(std::size_t(count));
        // Glyph positions are cached at multiples of CharWidth (8 gives x = 0, 8, 16, ...) and
        // rebuilt when the cache is too short or when its second entry shows the cell width
        // changed; at least two entries keep that test valid.
        if (int(m_glyphPositions.size()) < count || m_glyphPositions.size() < 2
            || m_glyphPositions[1].x() != CharWidth()) {
            m_glyphPositions.resize(std::max<std::size_t>(std::size_t(count), 2));
            for (std::size_t i = 0; i < m_glyphPositions.size(); ++i)
                m_glyphPositions[i] = QPointF(qreal(int(i) * CharWidth()), 0);
        }
        int glyphCount = count;
        // A raw font that cannot map every character, where a zero glyph counts as missing unless
        // the character is a blank, falls back to drawText with the styled font.
        bool complete = styled.raw.glyphIndexesForChars(run.text.constData(), count, m_glyphs.data(), &glyphCount)
                        && glyphCount == count;
        for (int i = 0; complete && i < count; ++i)
            complete = m_glyphs[std::size_t(i)] != 0 || run.text[i] == QLatin1Char(' ');
        if (complete) {
            QGlyphRun glyphRun;
            glyphRun.setRawFont(styled.raw);
            glyphRun.setRawData(m_glyphs.data(), m_glyphPositions.data(), count);
            glyphRun.setUnderline(run.attr.style.contains(fsUnderline));
            glyphRun.setStrikeOut(run.attr.style.contains(fsStrikeOut));
            painter.drawGlyphRun(QPointF(x, y + baseline), glyphRun);
            return;
        }
    }
    painter.setFont(styled.font);
    painter.drawText(x, y + baseline, run.text);
}

void TKQCustomEditor::paintEvent(QPaintEvent* event)
{
    // Nothing is drawn while the editor's update counter is above zero.
    if (UpdateCounter() > 0)
        return;
    QPainter painter(viewport());
    const int charWidth = CharWidth();
    const int rowHeight = RowHeight();
    // A pending full repaint draws the whole viewport whatever Qt's clip is; FullRepaintDone
    // clears that at the end.
    const QRect clip = FullRepaintPending() ? viewport()->rect() : event->rect();
    // The columns are widened by one on each side and the rows by one below, so partly covered
    // cells are drawn too: a clip from x 20 to 59 with 8-pixel cells gives columns 1 to 8.
    const int firstColumn = clip.left() / charWidth - 1;
    const int lastColumn = clip.right() / charWidth + 1;
    const int firstRow = clip.top() / rowHeight;
    const int lastRow = clip.bottom() / rowHeight + 1;
    const int ascent = QFontMetrics(font()).ascent();
    const int rightEdge = (VisibleColumns() + 2) * charWidth + 1;

    for (int row = firstRow; row <= lastRow; ++row) {
        // An empty result means that row needs no painting; otherwise it gives the row, its runs,
        // the colour of the one-pixel strip on the left and the colour of the space right of the
        // text.
        const std::optional<TLinePaint> line =
            DrawTextLine(TopLine() + row, LeftColumn() + firstColumn, LeftColumn() + lastColumn);
        if (!line)
            continue;
        const int y = line->row * rowHeight;
        painter.fillRect(0, y, 1, rowHeight, toQColor(line->stripColor));
        for (const TTextRun& run : line->runs)
            drawRun(painter, run, (run.column - LeftColumn()) * charWidth + 1, y, ascent);
        const int restX = (line->restFrom - LeftColumn()) * charWidth + 1;
        // The space after the text is filled up to two columns past the visible width.
        if (restX < rightEdge)
            painter.fillRect(restX, y, rightEdge - restX, rowHeight, toQColor(line->restColor));
    }
    // The caret is drawn only with focus, not hidden, in the visible blink phase and on screen;
    // the line test allows one line past the last visible one.
    if (hasFocus() && m_caretHidden == 0 && m_blinkOn && CaretLine() >= TopLine()
        && CaretLine() <= LastVisibleLine() + 1 && CaretColumn() >= LeftColumn())
        painter.fillRect(caretRect(), toQColor(FontColor()));
    FullRepaintDone();
}

void TKQCustomEditor::resizeEvent(QResizeEvent* event)
{
    ControlBase::resizeEvent(event);
    updateClientSize(); // also when the size was taken while hidden
}

void TKQCustomEditor::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // A font change drops every cached styled font and recalculates the metrics, since the cell
    // width and row height follow the font.
    if (event->type() == QEvent::FontChange) {
        for (StyledFont& styled : m_styledFonts)
            styled.ready = false;
        RecalcMetrics();
        viewport()->update();
    }
}

void TKQCustomEditor::scrollContentsBy(int, int)
{
    // The view follows the editor's own top line and left column.
}

// A user action on a bar becomes a scroll code, and any other action is ignored. The editor's bar
// takes Qt's slider position and chooses the new position, and the Qt slider is then set to the
// position the editor accepted.
void TKQCustomEditor::onBarAction(bool vertical, int action)
{
    QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    TScrollCode code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        code = TScrollCode::LineDown;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        code = TScrollCode::LineUp;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = TScrollCode::PageDown;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = TScrollCode::PageUp;
        break;
    case QAbstractSlider::SliderToMinimum:
        code = TScrollCode::Top;
        break;
    case QAbstractSlider::SliderToMaximum:
        code = TScrollCode::Bottom;
        break;
    case QAbstractSlider::SliderMove:
        code = TScrollCode::ThumbTrack;
        break;
    default:
        return;
    }
    TEditorScrollBar& mine = vertical ? VertScrollBar() : HorzScrollBar();
    mine.HandleRequest(code, bar->sliderPosition());
    bar->setSliderPosition(mine.Position());
}
