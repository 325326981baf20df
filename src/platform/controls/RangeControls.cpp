/*
 * Publishes the stream properties and defaults of four range controls (track bar, scroll bar,
 * up-down and progress bar), registers them, and implements their setters. Each control keeps Min,
 * Max and Position in its own fields, clamps them there, and then pushes the whole state onto its
 * Qt widget through one apply helper. The track bar and scroll bar listen to their widget's
 * valueChanged to learn about user moves. An m_applying flag set during the apply helper keeps the
 * helper's own setRange/setValue calls from coming back as user changes. The up-down control
 * builds two auto-repeating arrow buttons, steps its position with optional wrap-around and writes
 * it into an associated control's text.
 */
#include "platform/controls/RangeControls.h"

#include "platform/controls/ControlProps.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <algorithm>

// The names follow the enumerator order declared in RangeControls.h, as do the four tables below.
const TEnumInfo kTrackBarOrientationInfo{QStringLiteral("TTrackBarOrientation"), {"trHorizontal", "trVertical"}};
const TEnumInfo kTickMarkInfo{QStringLiteral("TTickMark"), {"tmBottomRight", "tmTopLeft", "tmBoth"}};
const TEnumInfo kTickStyleInfo{QStringLiteral("TTickStyle"), {"tsNone", "tsAuto", "tsManual"}};
const TEnumInfo kScrollBarKindInfo{QStringLiteral("TScrollBarKind"), {"sbHorizontal", "sbVertical"}};
const TEnumInfo kUDOrientationInfo{QStringLiteral("TUDOrientation"), {"udHorizontal", "udVertical"}};
const TEnumInfo kProgressBarOrientationInfo{QStringLiteral("TProgressBarOrientation"),
                                            {"pbHorizontal", "pbVertical"}};

namespace {

// Properties shared by the track bar, scroll bar and progress bar. TUpDown lists its own because
// it publishes neither Align nor Constraints.
template <class T>
void commonProps(TClassBuilder<T>& b)
{
    props::Align(b);
    props::Anchors(b);
    props::Constraints(b);
    props::Enabled(b);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    props::ShowHint(b);
}

} // namespace

// The last argument of each entry equals the field's initial value in RangeControls.h (Max 10,
// PageSize 2, TickStyle tsAuto and so on), so change the two together.
QV_DEFINE_CLASS(TTrackBar, TWinControl, [](TClassBuilder<TTrackBar>& b) {
    commonProps(b);
    b.integer(QStringLiteral("Frequency"), &TTrackBar::Frequency, &TTrackBar::SetFrequency, 1);
    b.integer(QStringLiteral("LineSize"), &TTrackBar::LineSize, &TTrackBar::SetLineSize, 1);
    b.integer(QStringLiteral("Max"), &TTrackBar::Max, &TTrackBar::SetMax, 10);
    b.integer(QStringLiteral("Min"), &TTrackBar::Min, &TTrackBar::SetMin, 0);
    b.enumeration<TTrackBarOrientation>(QStringLiteral("Orientation"), kTrackBarOrientationInfo,
                                        &TTrackBar::Orientation, &TTrackBar::SetOrientation, trHorizontal);
    b.integer(QStringLiteral("PageSize"), &TTrackBar::PageSize, &TTrackBar::SetPageSize, 2);
    b.integer(QStringLiteral("Position"), &TTrackBar::Position, &TTrackBar::SetPosition, 0);
    b.integer(QStringLiteral("SelEnd"), &TTrackBar::SelEnd, &TTrackBar::SetSelEnd, 0);
    b.integer(QStringLiteral("SelStart"), &TTrackBar::SelStart, &TTrackBar::SetSelStart, 0);
    props::TabOrder(b);
    // True here matches the SetTabStop(true) call in the constructor.
    props::TabStop(b, true);
    b.enumeration<TTickMark>(QStringLiteral("TickMarks"), kTickMarkInfo, &TTrackBar::TickMarks,
                             &TTrackBar::SetTickMarks, tmBottomRight);
    b.enumeration<TTickStyle>(QStringLiteral("TickStyle"), kTickStyleInfo, &TTrackBar::TickStyle,
                              &TTrackBar::SetTickStyle, tsAuto);
    props::Visible(b);
    b.event(QStringLiteral("OnChange"), &TTrackBar::OnChange);
    props::OnEnter(b);
    props::OnExit(b);
    props::KeyEvents(b);
})

QV_DEFINE_CLASS(TScrollBar, TWinControl, [](TClassBuilder<TScrollBar>& b) {
    commonProps(b);
    b.enumeration<TScrollBarKind>(QStringLiteral("Kind"), kScrollBarKindInfo, &TScrollBar::Kind, &TScrollBar::SetKind,
                                  sbHorizontal);
    b.integer(QStringLiteral("LargeChange"), &TScrollBar::LargeChange, &TScrollBar::SetLargeChange, 1);
    b.integer(QStringLiteral("Max"), &TScrollBar::Max, &TScrollBar::SetMax, 100);
    b.integer(QStringLiteral("Min"), &TScrollBar::Min, &TScrollBar::SetMin, 0);
    b.integer(QStringLiteral("PageSize"), &TScrollBar::PageSize, &TScrollBar::SetPageSize, 0);
    b.integer(QStringLiteral("Position"), &TScrollBar::Position, &TScrollBar::SetPosition, 0);
    b.integer(QStringLiteral("SmallChange"), &TScrollBar::SmallChange, &TScrollBar::SetSmallChange, 1);
    props::TabOrder(b);
    props::TabStop(b, true);
    props::Visible(b);
    b.event(QStringLiteral("OnChange"), &TScrollBar::OnChange);
    props::OnEnter(b);
    props::OnExit(b);
    props::KeyEvents(b);
})

QV_DEFINE_CLASS(TUpDown, TWinControl, [](TClassBuilder<TUpDown>& b) {
    props::Anchors(b);
    b.boolean(QStringLiteral("ArrowKeys"), &TUpDown::ArrowKeys, &TUpDown::SetArrowKeys, true);
    // Associate is a component reference, so a stream names another control and the setter
    // receives the resolved pointer.
    b.component<TWinControl>(QStringLiteral("Associate"), &TUpDown::Associate, &TUpDown::SetAssociate);
    props::Enabled(b);
    b.integer(QStringLiteral("Increment"), &TUpDown::Increment, &TUpDown::SetIncrement, 1);
    b.integer(QStringLiteral("Max"), &TUpDown::Max, &TUpDown::SetMax, 100);
    b.integer(QStringLiteral("Min"), &TUpDown::Min, &TUpDown::SetMin, 0);
    b.enumeration<TUDOrientation>(QStringLiteral("Orientation"), kUDOrientationInfo, &TUpDown::Orientation,
                                  &TUpDown::SetOrientation, udVertical);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    b.integer(QStringLiteral("Position"), &TUpDown::Position, &TUpDown::SetPosition, 0);
    props::ShowHint(b);
    props::TabOrder(b);
    // Unlike the other three controls, TUpDown publishes no key events, because keyPressEvent
    // consumes the arrow keys itself.
    props::TabStop(b, false);
    props::Visible(b);
    b.boolean(QStringLiteral("Wrap"), &TUpDown::Wrap, &TUpDown::SetWrap, false);
    b.event(QStringLiteral("OnClick"), &TUpDown::OnClick);
    props::OnEnter(b);
    props::OnExit(b);
})

QV_DEFINE_CLASS(TProgressBar, TWinControl, [](TClassBuilder<TProgressBar>& b) {
    commonProps(b);
    b.integer(QStringLiteral("Max"), &TProgressBar::Max, &TProgressBar::SetMax, 100);
    b.integer(QStringLiteral("Min"), &TProgressBar::Min, &TProgressBar::SetMin, 0);
    b.enumeration<TProgressBarOrientation>(QStringLiteral("Orientation"), kProgressBarOrientationInfo,
                                           &TProgressBar::Orientation, &TProgressBar::SetOrientation,
                                           pbHorizontal);
    b.integer(QStringLiteral("Position"), &TProgressBar::Position, &TProgressBar::SetPosition, 0);
    b.boolean(QStringLiteral("Smooth"), &TProgressBar::Smooth, &TProgressBar::SetSmooth, false);
    b.integer(QStringLiteral("Step"), &TProgressBar::Step, &TProgressBar::SetStep, 10);
    props::TabOrder(b);
    props::TabStop(b, false);
    props::Visible(b);
    props::OnEnter(b);
    props::OnExit(b);
    // The progress bar takes no keyboard input, so it publishes mouse events only and no OnChange.
    props::MouseEvents(b);
})

void registerRangeControlClasses()
{
    // Each call hands one class to TClassRegistry so a stream can create it by name.
    TClassRegistry::registerClass<TTrackBar>();
    TClassRegistry::registerClass<TScrollBar>();
    TClassRegistry::registerClass<TUpDown>();
    TClassRegistry::registerClass<TProgressBar>();
}

// ---------------------------------------------------------------- TTrackBar

TTrackBar::TTrackBar(TComponent* owner) : TQtControl<QSlider, TWinControl>(owner)
{
    // The size sets the default bounds of a freshly created track bar.
    SetTabStop(true);
    SetBounds(0, 0, 150, 45);
    // Without these calls the QSlider would keep Qt's own default range and tick settings instead
    // of the 0..10 range and ticks held in the fields.
    applyRange();
    applyTicks();
    // While applyRange runs, m_applying is true, so the values it sets are dropped here. A value
    // equal to m_position is also dropped. Only a real user move reaches m_position and fires
    // OnChange, and OnChange stays silent while the control is loading.
    QObject::connect(this, &QSlider::valueChanged, [this](int value) {
        if (m_applying || value == m_position)
            return;
        m_position = value;
        if (!isLoading())
            OnChange(this);
    });
}

// Copies range, position and step sizes from the fields to the QSlider. setRange must come before
// setValue: with an old range of 0..10 and a new one of 20..30 with Position 25, setting the value
// first would clamp it to 10.
void TTrackBar::applyRange()
{
    m_applying = true;
    setRange(m_min, m_max);
    setValue(m_position);
    setSingleStep(m_lineSize);
    setPageStep(m_pageSize);
    m_applying = false;
}

void TTrackBar::applyTicks()
{
    // The array is indexed by TTickMark: tmBottomRight gives TicksBelow, tmTopLeft gives
    // TicksAbove and tmBoth gives TicksBothSides. tsManual is treated like tsAuto.
    static const QSlider::TickPosition marks[] = {QSlider::TicksBelow, QSlider::TicksAbove, QSlider::TicksBothSides};
    setTickPosition(m_tickStyle == tsNone ? QSlider::NoTicks : marks[m_tickMarks]);
    // A Frequency of 0 or below becomes a tick interval of 1.
    setTickInterval(std::max(1, m_frequency));
    setOrientation(m_orientation == trHorizontal ? Qt::Horizontal : Qt::Vertical);
}

// Raising Min above Max drags Max with it. With 0..10, SetMin(15) gives 15..15, and SetPosition
// then moves the position to 15.
void TTrackBar::SetMin(int v)
{
    m_min = v;
    if (m_max < m_min)
        m_max = m_min;
    // This re-clamps the position and, through applyRange, sends the new range to the widget. It
    // also fires OnChange if the position moved.
    SetPosition(m_position);
}

// This mirrors SetMin: lowering Max below Min pulls Min down to it.
void TTrackBar::SetMax(int v)
{
    m_max = v;
    if (m_min > m_max)
        m_min = m_max;
    SetPosition(m_position);
}

// Every range setter passes through here, so applyRange runs even when the position is unchanged.
// Otherwise a new Min or Max would never reach the widget.
void TTrackBar::SetPosition(int v)
{
    v = std::clamp(v, m_min, m_max);
    const bool changed = v != m_position;
    m_position = v;
    applyRange();
    // The valueChanged raised inside applyRange is muted by m_applying, so OnChange fires exactly
    // once per real change.
    if (changed && !isLoading())
        OnChange(this);
}

void TTrackBar::SetFrequency(int v)
{
    m_frequency = v;
    applyTicks();
}

void TTrackBar::SetLineSize(int v)
{
    m_lineSize = v;
    // LineSize becomes the slider's single step (the arrow-key step). PageSize becomes its page
    // step.
    applyRange();
}

void TTrackBar::SetPageSize(int v)
{
    m_pageSize = v;
    applyRange();
}

void TTrackBar::SetOrientation(TTrackBarOrientation o)
{
    m_orientation = o;
    applyTicks();
}

void TTrackBar::SetTickMarks(TTickMark t)
{
    m_tickMarks = t;
    applyTicks();
}

void TTrackBar::SetTickStyle(TTickStyle t)
{
    m_tickStyle = t;
    applyTicks();
}

// ---------------------------------------------------------------- TScrollBar

TScrollBar::TScrollBar(TComponent* owner) : TQtControl<QScrollBar, TWinControl>(owner)
{
    // The size sets the default bounds of a new scroll bar.
    SetTabStop(true);
    SetBounds(0, 0, 121, 16);
    apply();
    // This uses the same echo guard as the track bar: apply's own setValue is ignored, and user
    // scrolling updates m_position and fires OnChange outside loading.
    QObject::connect(this, &QScrollBar::valueChanged, [this](int value) {
        if (m_applying || value == m_position)
            return;
        m_position = value;
        if (!isLoading())
            OnChange(this);
    });
}

// Pushes every field onto the QScrollBar, with m_applying set so valueChanged ignores the changes.
void TScrollBar::apply()
{
    m_applying = true;
    setOrientation(m_kind == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
    // Qt's maximum is the last position of the slider's start; ours is the
    // end of the range, the page included.
    setRange(m_min, std::max(m_min, m_max - std::max(0, m_pageSize - 1)));
    // Qt clamps the shown value to its reduced maximum, while m_position keeps the stored number.
    // With Position 95 in the example above, the widget shows 91.
    setValue(m_position);
    setSingleStep(m_smallChange);
    // QScrollBar uses the page step for both paging and the handle's length. Taking the larger of
    // LargeChange and PageSize gives 10 for LargeChange 1 with PageSize 10.
    setPageStep(std::max(m_largeChange, m_pageSize));
    m_applying = false;
}

void TScrollBar::SetKind(TScrollBarKind k)
{
    m_kind = k;
    apply();
}

// This is the single path that changes range and position together. A max below min is raised to
// min, the position is clamped into the result, and OnChange fires once if the position moved. For
// example, SetParams(150, 0, 100) leaves Position at 100.
void TScrollBar::SetParams(int position, int min, int max)
{
    m_min = min;
    m_max = std::max(min, max);
    const int clamped = std::clamp(position, m_min, m_max);
    const bool changed = clamped != m_position;
    m_position = clamped;
    apply();
    if (changed && !isLoading())
        OnChange(this);
}

// Raising Min above Max takes Max along with it. Lowering Max below Min takes Min down with it.
// For example, from Min 50, SetMax(20) gives 20..20.
void TScrollBar::SetMin(int v) { SetParams(m_position, v, std::max(v, m_max)); }
void TScrollBar::SetMax(int v) { SetParams(m_position, std::min(m_min, v), v); }
void TScrollBar::SetPosition(int v) { SetParams(v, m_min, m_max); }

void TScrollBar::SetSmallChange(int v)
{
    m_smallChange = v;
    apply();
}

void TScrollBar::SetLargeChange(int v)
{
    m_largeChange = v;
    apply();
}

void TScrollBar::SetPageSize(int v)
{
    // Negative page sizes are stored as 0, which the Qt range formula treats like 1.
    m_pageSize = std::max(0, v);
    apply();
}

// ---------------------------------------------------------------- TUpDown

TUpDown::TUpDown(TComponent* owner) : TQtControl<QWidget, TWinControl>(owner)
{
    // Both buttons are Qt children of the control, so they are deleted with it. Auto-repeat makes
    // a held button keep emitting clicked, which keeps calling Step.
    auto* next = new QToolButton(this);
    auto* prev = new QToolButton(this);
    next->setObjectName(QStringLiteral("next"));
    prev->setObjectName(QStringLiteral("prev"));
    next->setAutoRepeat(true);
    prev->setAutoRepeat(true);
    QObject::connect(next, &QToolButton::clicked, [this] { Step(btNext); });
    QObject::connect(prev, &QToolButton::clicked, [this] { Step(btPrev); });
    // The buttons are stored as plain QWidget pointers. layoutButtons casts them back to
    // QToolButton, which is what this constructor creates.
    m_next = next;
    m_prev = prev;
    SetBounds(0, 0, 15, 25);
    // With tab focus the control can receive the keys that keyPressEvent turns into steps.
    setFocusPolicy(Qt::TabFocus);
    // The first call creates the box layout. Later calls only change arrows and direction.
    layoutButtons();
}

// The arrows share the control in a box layout, so they follow its size.
void TUpDown::layoutButtons()
{
    auto* next = static_cast<QToolButton*>(m_next);
    auto* prev = static_cast<QToolButton*>(m_prev);
    // Only the box created below is ever installed on this widget, so the cast holds. A null
    // layout means this is the first call.
    auto* box = static_cast<QBoxLayout*>(layout());
    if (!box) {
        box = new QBoxLayout(QBoxLayout::TopToBottom, this);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        box->addWidget(next);
        box->addWidget(prev);
    }
    // Ignored size policies let the layout shrink the buttons below their size hint. In the
    // default 15x25 bounds, each arrow gets about half the height.
    for (QToolButton* b : {next, prev})
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // In both orientations the next button points towards increasing values. RightToLeft puts the
    // first-added next button on the right and prev on the left.
    if (m_orientation == udVertical) {
        next->setArrowType(Qt::UpArrow);
        prev->setArrowType(Qt::DownArrow);
        box->setDirection(QBoxLayout::TopToBottom);
    } else {
        next->setArrowType(Qt::RightArrow);
        prev->setArrowType(Qt::LeftArrow);
        box->setDirection(QBoxLayout::RightToLeft);
    }
}

void TUpDown::SetOrientation(TUDOrientation o)
{
    m_orientation = o;
    layoutButtons();
}

// Min is not forced below Max. A reversed range is allowed, and SetPosition clamps between
// whichever value is smaller and larger.
void TUpDown::SetMin(int v)
{
    m_min = v;
    SetPosition(m_position);
}

void TUpDown::SetMax(int v)
{
    m_max = v;
    SetPosition(m_position);
}

// The range may run downwards (Min above Max): the position stays between.
void TUpDown::SetPosition(int v)
{
    // For example, with Min 10 and Max 0, SetPosition(15) gives 10 and SetPosition(-3) gives 0.
    m_position = std::clamp(v, std::min(m_min, m_max), std::max(m_min, m_max));
    showInAssociate();
}

// Moves by Increment, writes the result to the associate and fires OnClick. OnClick fires even
// when the position is already pinned at an end.
void TUpDown::Step(TUDBtnType button)
{
    const int low = std::min(m_min, m_max);
    const int high = std::max(m_min, m_max);
    // Next always moves towards Max. With Min 0 and Max 100 the direction is +1. With Min 100 and
    // Max 0, (true)==(false) is false, giving -1.
    const int direction = (button == btNext) == (m_min <= m_max) ? 1 : -1;
    int target = m_position + direction * m_increment;
    // An overshoot goes to an end, not by the remainder. At 99 with Increment 5 and high 100, the
    // target 104 becomes 0 with Wrap on, or 100 with Wrap off.
    if (target > high)
        target = m_wrap ? low : high;
    else if (target < low)
        target = m_wrap ? high : low;
    m_position = target;
    showInAssociate();
    OnClick(this, button);
}

void TUpDown::SetAssociate(TWinControl* control)
{
    // The new associate shows the current position at once.
    setReference(m_associate, control);
    showInAssociate();
}

void TUpDown::showInAssociate()
{
    // During loading the associate's text is left untouched. The number is written in decimal.
    if (m_associate && !isLoading())
        m_associate->SetText(QString::number(m_position));
}

// The base handler runs first. A removed associate is then forgotten so showInAssociate never
// writes to it.
void TUpDown::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation == TOperation::Remove && component == m_associate)
        m_associate = nullptr;
}

void TUpDown::keyPressEvent(QKeyEvent* e)
{
    // Up and Right step next, Down and Left step prev, whatever the orientation. Handled keys are
    // not passed on. Other keys, and all keys when ArrowKeys is off, go to the base handler.
    if (m_arrowKeys && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Right)) {
        Step(btNext);
        return;
    }
    if (m_arrowKeys && (e->key() == Qt::Key_Down || e->key() == Qt::Key_Left)) {
        Step(btPrev);
        return;
    }
    TQtControl<QWidget, TWinControl>::keyPressEvent(e);
}

// ---------------------------------------------------------------- TProgressBar

TProgressBar::TProgressBar(TComponent* owner) : TQtControl<QProgressBar, TWinControl>(owner)
{
    SetBounds(0, 0, 150, 16);
    // This hides the percentage text QProgressBar would otherwise draw.
    setTextVisible(false);
    apply();
}

// Sets the range before the value, for the same reason as TTrackBar::applyRange. There is no echo
// guard because no signal of the widget is connected.
void TProgressBar::apply()
{
    setRange(m_min, m_max);
    setValue(m_position);
    setOrientation(m_orientation == pbHorizontal ? Qt::Horizontal : Qt::Vertical);
}

// Raising Min above Max drags Max and Position along. For example, from 0..100 at Position 50,
// SetMin(120) gives 120..120 at Position 120.
void TProgressBar::SetMin(int v)
{
    m_min = v;
    m_max = std::max(m_max, v);
    m_position = std::clamp(m_position, m_min, m_max);
    apply();
}

void TProgressBar::SetMax(int v)
{
    m_max = v;
    m_min = std::min(m_min, v);
    m_position = std::clamp(m_position, m_min, m_max);
    apply();
}

void TProgressBar::SetPosition(int v)
{
    m_position = std::clamp(v, m_min, m_max);
    apply();
}

void TProgressBar::SetOrientation(TProgressBarOrientation o)
{
    m_orientation = o;
    apply();
}
