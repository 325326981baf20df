/*
 * Registers the published properties of the page control, its tab sheets and the date-time picker,
 * and maps them onto QTabWidget and QDateTimeEdit. The page control keeps its own ordered list of
 * sheets in m_pages, filled and emptied as sheets are inserted and removed as children, and
 * mirrors it in the Qt tabs. Sheets report caption, visibility and index changes back through
 * sheetChanged and moveSheet. A tab change by the user first passes OnChanging, which can veto it,
 * and then OnChange; m_shownIndex remembers the last accepted page so a veto can return to it. The
 * picker converts between TDateTime and QDateTime and derives its display format and calendar
 * popup from Kind, DateFormat and DateMode.
 */
#include "platform/controls/ComCtrls.h"

#include "platform/classlib/Exceptions.h"
#include "platform/controls/ControlProps.h"

#include <QLocale>
#include <QTabBar>

// Names in the order of the enum values declared in ComCtrls.h.
const TEnumInfo kTabPositionInfo{QStringLiteral("TTabPosition"), {"tpTop", "tpBottom", "tpLeft", "tpRight"}};
const TEnumInfo kDateTimeKindInfo{QStringLiteral("TDateTimeKind"), {"dtkDate", "dtkTime"}};
const TEnumInfo kDTDateFormatInfo{QStringLiteral("TDTDateFormat"), {"dfShort", "dfLong"}};
const TEnumInfo kDTDateModeInfo{QStringLiteral("TDTDateMode"), {"dmComboBox", "dmUpDown"}};

QV_DEFINE_CLASS(TPageControl, TWinControl, [](TClassBuilder<TPageControl>& b) {
    b.component<TTabSheet>(QStringLiteral("ActivePage"), &TPageControl::ActivePage, &TPageControl::SetActivePage);
    props::Align(b);
    props::Anchors(b);
    props::BiDiMode(b);
    props::Constraints(b);
    props::DragCursor(b);
    props::DragKind(b);
    props::DragMode(b);
    props::Enabled(b);
    props::Font(b);
    b.boolean(QStringLiteral("MultiLine"), &TPageControl::MultiLine, &TPageControl::SetMultiLine, false);
    props::ParentBiDiMode(b);
    props::ParentFont(b);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    props::ShowHint(b);
    props::TabOrder(b);
    b.enumeration<TTabPosition>(QStringLiteral("TabPosition"), kTabPositionInfo, &TPageControl::TabPosition,
                                &TPageControl::SetTabPosition, tpTop);
    // TabStop defaults to true here, matching the constructor.
    props::TabStop(b, true);
    props::Visible(b);
    b.event(QStringLiteral("OnChange"), &TPageControl::OnChange);
    b.event(QStringLiteral("OnChanging"), &TPageControl::OnChanging);
    props::OnEnter(b);
    props::OnExit(b);
    props::MouseEvents(b);
    props::OnResize(b);
})

QV_DEFINE_CLASS(TTabSheet, TWinControl, [](TClassBuilder<TTabSheet>& b) {
    props::BiDiMode(b);
    props::Caption(b);
    props::Enabled(b);
    props::Font(b);
    b.integer(QStringLiteral("ImageIndex"), &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex, -1);
    props::ParentBiDiMode(b);
    props::ParentFont(b);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    props::ShowHint(b);
    b.boolean(QStringLiteral("TabVisible"), &TTabSheet::TabVisible, &TTabSheet::SetTabVisible, true);
    props::Visible(b);
    props::OnEnter(b);
    props::OnExit(b);
    props::MouseEvents(b);
    props::OnResize(b);
})

QV_DEFINE_CLASS(TDateTimePicker, TWinControl, [](TClassBuilder<TDateTimePicker>& b) {
    props::Anchors(b);
    props::BiDiMode(b);
    b.boolean(QStringLiteral("Checked"), &TDateTimePicker::Checked, &TDateTimePicker::SetChecked, true);
    props::Color(b, clWindow);
    props::Constraints(b);
    b.date(QStringLiteral("Date"), &TDateTimePicker::GetDate, &TDateTimePicker::SetDate, std::nullopt);
    b.enumeration<TDTDateFormat>(QStringLiteral("DateFormat"), kDTDateFormatInfo, &TDateTimePicker::DateFormat,
                                 &TDateTimePicker::SetDateFormat, dfShort);
    b.enumeration<TDTDateMode>(QStringLiteral("DateMode"), kDTDateModeInfo, &TDateTimePicker::DateMode,
                               &TDateTimePicker::SetDateMode, dmComboBox);
    b.date(QStringLiteral("Time"), &TDateTimePicker::GetTime, &TDateTimePicker::SetTime, std::nullopt);
    props::Enabled(b);
    props::Font(b);
    b.enumeration<TDateTimeKind>(QStringLiteral("Kind"), kDateTimeKindInfo, &TDateTimePicker::Kind,
                                 &TDateTimePicker::SetKind, dtkDate);
    // 0 stands for no limit, as SetMinDate and SetMaxDate treat it.
    b.date(QStringLiteral("MaxDate"), &TDateTimePicker::MaxDate, &TDateTimePicker::SetMaxDate, 0.0);
    b.date(QStringLiteral("MinDate"), &TDateTimePicker::MinDate, &TDateTimePicker::SetMinDate, 0.0);
    props::ParentBiDiMode(b);
    props::ParentColor(b, false);
    props::ParentFont(b);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    b.boolean(QStringLiteral("ShowCheckbox"), &TDateTimePicker::ShowCheckbox, &TDateTimePicker::SetShowCheckbox,
              false);
    props::ShowHint(b);
    props::TabOrder(b);
    props::TabStop(b, true);
    props::Visible(b);
    props::OnClick(b);
    b.event(QStringLiteral("OnChange"), &TDateTimePicker::OnChange);
    props::OnEnter(b);
    props::OnExit(b);
    props::KeyEvents(b);
})

// ---------------------------------------------------------------- TPageControl

TPageControl::TPageControl(TComponent* owner) : TQtControl<QTabWidget, TWinControl>(owner)
{
    SetTabStop(true);
    SetBounds(0, 0, 289, 193);
    setDocumentMode(false);
    // Handles every current-index change, whether from the user, from code, or from Qt as tabs are
    // added or removed.
    QObject::connect(this, &QTabWidget::currentChanged, [this](int index) {
        if (m_reverting)
            return;
        // OnChanging is asked only after loading, once a page has been shown, and when the index
        // really moves, e.g. going from page 0 to page 2 with a handler that sets allow to false
        // puts the widget back on 0, and OnChange does not fire.
        if (!isLoading() && m_shownIndex >= 0 && index != m_shownIndex) {
            bool allow = true;
            OnChanging(this, allow);
            if (!allow) {
                // m_reverting makes this handler ignore the currentChanged that setCurrentIndex
                // emits while going back.
                m_reverting = true;
                setCurrentIndex(m_shownIndex);
                m_reverting = false;
                return;
            }
        }
        // Accepted changes update m_shownIndex even during loading, but OnChange fires only after
        // loading.
        m_shownIndex = index;
        if (!isLoading())
            OnChange(this);
    });
}

TTabSheet* TPageControl::Pages(int index) const
{
    // Unlike SetActivePageIndex, an out-of-range index throws EListError.
    if (index < 0 || index >= PageCount())
        throw EListError(QStringLiteral("Page index out of bounds (%1)").arg(index));
    return m_pages[std::size_t(index)];
}

TTabSheet* TPageControl::ActivePage() const
{
    // The Qt current widget is the source of truth; a non-sheet current widget or no current
    // widget gives null.
    return dynamic_cast<TTabSheet*>(currentWidget());
}

void TPageControl::SetActivePage(TTabSheet* page)
{
    // Sheets of another page control are ignored; a null page passes this check.
    if (page && page->PageControl() != this)
        return;
    m_reverting = true; // a change made in code asks nobody
    setCurrentWidget(page);
    // Set by hand because the guarded handler skips the change.
    m_shownIndex = currentIndex();
    m_reverting = false;
}

int TPageControl::ActivePageIndex() const
{
    TTabSheet* page = ActivePage();
    return page ? page->PageIndex() : -1;
}

void TPageControl::SetActivePageIndex(int index)
{
    // An out-of-range index becomes a null page instead of an error.
    SetActivePage(index >= 0 && index < PageCount() ? Pages(index) : nullptr);
}

void TPageControl::SetTabPosition(TTabPosition p)
{
    m_tabPosition = p;
    static const QTabWidget::TabPosition map[] = {QTabWidget::North, QTabWidget::South, QTabWidget::West,
                                                  QTabWidget::East};
    setTabPosition(map[p]);
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool forward, bool checkTabVisible) const
{
    if (m_pages.empty())
        return nullptr;
    const int count = PageCount();
    // With no current page, the start sits just outside the walk: the last index when going
    // forward, so the first step reaches 0, and index 0 when going back, so the first step reaches
    // count-1.
    int start = current ? current->PageIndex() : -1;
    if (start < 0)
        start = forward ? count - 1 : 0;
    int i = start;
    for (int n = 0; n < count; ++n) {
        // Adding count-1 steps back without going negative, e.g. with 3 pages, going back from 0
        // visits 2, 1, then 0; the loop takes count steps, so the current page itself is the last
        // candidate.
        i = (i + (forward ? 1 : count - 1)) % count;
        TTabSheet* page = m_pages[std::size_t(i)];
        if (!checkTabVisible || page->TabVisible())
            return page;
    }
    // Reached only when visibility is checked and every tab is hidden.
    return nullptr;
}

void TPageControl::SelectNextPage(bool forward)
{
    // Goes through setCurrentWidget unguarded, so the change passes OnChanging just like a user's.
    if (TTabSheet* page = FindNextPage(ActivePage(), forward, true))
        setCurrentWidget(page);
}

void TPageControl::insertControl(TControl* control)
{
    auto* sheet = dynamic_cast<TTabSheet*>(control);
    if (!sheet) {
        TWinControl::insertControl(control);
        return;
    }
    // Both branches insert the control as an ordinary child; a sheet is then appended to m_pages
    // and given a tab at the end, labelled with its caption.
    TWinControl::insertControl(control);
    m_pages.push_back(sheet);
    addTab(sheet, sheet->Caption());
    // The new tab's visibility then follows the rule in updateTabBar.
    updateTabBar();
}

void TPageControl::removeControl(TControl* control)
{
    // A sheet being freed is no longer a TTabSheet by its dynamic type when
    // it leaves: it is found by its identity.
    const auto page = std::find_if(m_pages.begin(), m_pages.end(),
                                   [control](const TTabSheet* p) { return static_cast<const TControl*>(p) == control; });
    if (page != m_pages.end()) {
        TTabSheet* sheet = *page;
        m_pages.erase(page);
        // While the page control itself is being destroyed, only the list is updated and the Qt
        // tabs are left alone.
        if (!isDestroying()) {
            const int index = indexOf(sheet);
            if (index >= 0)
                removeTab(index);
            updateTabBar();
        }
    }
    TWinControl::removeControl(control);
}

void TPageControl::sheetChanged(TTabSheet* sheet)
{
    // A sheet that has no tab in the widget is ignored.
    const int index = indexOf(sheet);
    if (index < 0)
        return;
    setTabText(index, sheet->Caption());
    updateTabBar();
}

void TPageControl::moveSheet(TTabSheet* sheet, int index)
{
    auto it = std::find(m_pages.begin(), m_pages.end(), sheet);
    if (it == m_pages.end())
        return;
    // The target is clamped into range, e.g. SetPageIndex(10) with 3 pages moves the sheet to
    // index 2.
    index = std::clamp(index, 0, PageCount() - 1);
    m_pages.erase(it);
    m_pages.insert(m_pages.begin() + index, sheet);
    // The Qt tab moves to the same place, so the tab order and m_pages stay in step.
    tabBar()->moveTab(indexOf(sheet), index);
}

void TPageControl::updateTabBar()
{
    // Qt gives the page of a hidden tab no place, so with no tab shown at
    // all the bar goes instead and every page keeps its place: the active
    // page still shows. Otherwise each tab shows as its sheet says.
    bool any = false;
    for (const TTabSheet* page : m_pages)
        any = any || page->TabVisible();
    // e.g. when every sheet has TabVisible false, all tabs stay visible in Qt and the bar is
    // hidden; when only one sheet has it true, only that tab shows.
    for (TTabSheet* page : m_pages) {
        const int index = indexOf(page);
        if (index >= 0)
            setTabVisible(index, !any || page->TabVisible());
    }
    tabBar()->setVisible(any);
}

void TPageControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root)
{
    // Sheets are reported first, in page order, then the other child controls; each is reported
    // only when root owns it.
    for (TTabSheet* page : m_pages)
        if (page->Owner() == root)
            proc(page);
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!dynamic_cast<TTabSheet*>(c) && c->Owner() == root)
            proc(c);
    }
}

void TPageControl::Loaded()
{
    TWinControl::Loaded();
    // Syncs m_shownIndex with the page current after loading, so the first change after that is
    // checked against this page.
    m_shownIndex = currentIndex();
}

// ---------------------------------------------------------------- TTabSheet

TTabSheet::TTabSheet(TComponent* owner) : TQtControl<QWidget, TWinControl>(owner)
{
    // Sheets never take keyboard focus themselves.
    setFocusPolicy(Qt::NoFocus);
}

TPageControl* TTabSheet::PageControl() const
{
    // A sheet belongs to a page control only while that control is its parent.
    return dynamic_cast<TPageControl*>(Parent());
}

int TTabSheet::PageIndex() const
{
    TPageControl* pc = PageControl();
    if (!pc)
        return -1;
    // Linear search of the page control's list; -1 when the sheet is not in it.
    for (int i = 0; i < pc->PageCount(); ++i)
        if (pc->Pages(i) == this)
            return i;
    return -1;
}

void TTabSheet::SetPageIndex(int index)
{
    if (TPageControl* pc = PageControl())
        pc->moveSheet(this, index);
}

void TTabSheet::SetTabVisible(bool on)
{
    m_tabVisible = on;
    // Lets the page control redo the tab bar for the new visibility.
    if (TPageControl* pc = PageControl())
        pc->sheetChanged(this);
}

void TTabSheet::SetText(const QString& s)
{
    TWinControl::SetText(s);
    // Lets the page control copy the new caption to the tab.
    if (TPageControl* pc = PageControl())
        pc->sheetChanged(this);
}

void TTabSheet::setWidgetGeometry(int left, int top, int width, int height)
{
    // A page's bounds belong to its page control.
    if (!PageControl())
        TWinControl::setWidgetGeometry(left, top, width, height);
}

// ---------------------------------------------------------------- TDateTimePicker

TDateTimePicker::TDateTimePicker(TComponent* owner) : TQtControl<QDateTimeEdit, TWinControl>(owner)
{
    SetParentColor(false);
    // A window-coloured background, independent of the parent.
    SetColor(clWindow);
    SetTabStop(true);
    setClickOnRelease(false);
    setCalendarPopup(true);
    // Starts at the current moment, formatted for the default Kind dtkDate.
    setDateTime(QDateTime::currentDateTime());
    applyFormat();
    SetBounds(0, 0, 186, 21);
    // OnChange fires on every value change, from the user or from code such as SetDate, except
    // while loading.
    QObject::connect(this, &QDateTimeEdit::dateTimeChanged, [this] {
        if (!isLoading())
            OnChange(this);
    });
}

TDateTime TDateTimePicker::DateTime() const
{
    return fromQDateTime(dateTime());
}

void TDateTimePicker::SetDateTime(TDateTime value)
{
    setDateTime(toQDateTime(value));
}

void TDateTimePicker::SetDate(TDateTime value)
{
    // Keeps the time part and replaces the date, e.g. setting a date while the picker holds 14:30
    // keeps 14:30.
    SetDateTime(ComposeDateTime(DateOf(value), GetTime()));
}

void TDateTimePicker::SetTime(TDateTime value)
{
    // Keeps the date part and replaces the time.
    SetDateTime(ComposeDateTime(GetDate(), TimeOf(value)));
}

void TDateTimePicker::SetKind(TDateTimeKind k)
{
    m_kind = k;
    applyFormat();
}

void TDateTimePicker::SetDateFormat(TDTDateFormat f)
{
    m_dateFormat = f;
    applyFormat();
}

void TDateTimePicker::SetDateMode(TDTDateMode m)
{
    m_dateMode = m;
    // The calendar popup is offered only for date pickers in combo-box mode.
    setCalendarPopup(m == dmComboBox && m_kind == dtkDate);
}

void TDateTimePicker::applyFormat()
{
    const QLocale locale;
    // Formats come from the default QLocale: time pickers use its long time format, and date
    // pickers its short or long date format.
    if (m_kind == dtkTime)
        setDisplayFormat(locale.timeFormat(QLocale::LongFormat));
    else
        setDisplayFormat(locale.dateFormat(m_dateFormat == dfLong ? QLocale::LongFormat : QLocale::ShortFormat));
    setCalendarPopup(m_dateMode == dmComboBox && m_kind == dtkDate);
}

void TDateTimePicker::SetMinDate(TDateTime d)
{
    m_minDate = d;
    // 0 removes the limit; any other value limits by its date part only.
    if (d == 0)
        clearMinimumDateTime();
    else
        setMinimumDateTime(toQDateTime(DateOf(d)));
}

void TDateTimePicker::SetMaxDate(TDateTime d)
{
    m_maxDate = d;
    // 0 removes the upper limit.
    if (d == 0)
        clearMaximumDateTime();
    else
        setMaximumDateTime(toQDateTime(DateOf(d) + 0.99999));
}
