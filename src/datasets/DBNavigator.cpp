/*
 * Provides a row of ten buttons, each with a matching keyboard shortcut, that move through, edit
 * and refresh the dataset of a data source. Each change the link reports, and each click, ends in
 * UpdateButtons, which asks ButtonEnabled per button and sets the button and its shortcut action
 * together. BtnClick runs the dataset call and shows any error. arrangeButtons lays the buttons
 * out after loading and on resize; showEvent adds the shortcut actions to the enclosing form, and
 * a filter on the focused widget lets keys the edit would claim still reach them.
 */
#include "datasets/DBNavigator.h"

#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/controls/ControlProps.h"
#include "platform/controls/Form.h"
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/DataSource.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>
#include <array>

// Names of the TNavigateBtn values in order, for the VisibleButtons set property; bit i stands for
// the i-th name.
const TEnumInfo kNavigateBtnInfo{QStringLiteral("TNavigateBtn"), {"nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert", "nbDelete", "nbEdit",
                                  "nbPost", "nbCancel", "nbRefresh"}};

namespace {

struct ButtonLook {
    const char* name;
    const char* glyph;
    const char* hint;
    QKeyCombination key;
};

// One entry per TNavigateBtn in the enum's order, since kLooks is indexed by the button value;
// hint and key make the tooltip, name the object name.
const ButtonLook kLooks[kNavigateBtnCount] = {
    {"First", "|\u25C0", "First record", Qt::CTRL | Qt::Key_Home},
    {"Prior", "\u25C0", "Prior record", Qt::CTRL | Qt::Key_PageUp},
    {"Next", "\u25B6", "Next record", Qt::CTRL | Qt::Key_PageDown},
    {"Last", "\u25B6|", "Last record", Qt::CTRL | Qt::Key_End},
    {"Insert", "+", "Insert record", Qt::CTRL | Qt::Key_Insert},
    {"Delete", "\u2212", "Delete record", Qt::CTRL | Qt::Key_Delete},
    {"Edit", "\u25B2", "Edit record", QKeyCombination(Qt::Key_F2)},
    {"Post", "\u2714", "Post edit", Qt::CTRL | Qt::Key_Return},
    {"Cancel", "\u2716", "Cancel edit", Qt::CTRL | Qt::Key_Backspace},
    {"Refresh", "\u21BB", "Refresh data", QKeyCombination(Qt::Key_F5)},
};

} // namespace

// Each event that can change which buttons apply, including a record change and entering or
// leaving edit, re-evaluates all buttons.
class TDBNavigator::Link : public TDataLink {
public:
    explicit Link(TDBNavigator& owner) : m_owner(owner) {}
    void ActiveChanged() override { m_owner.UpdateButtons(); }
    void DataSetChanged() override { m_owner.UpdateButtons(); }
    void EditingChanged() override { m_owner.UpdateButtons(); }
    void RecordChanged(TField*) override { m_owner.UpdateButtons(); }

private:
    TDBNavigator& m_owner;
};

QV_DEFINE_CLASS(TDBNavigator, TWinControl, [](TClassBuilder<TDBNavigator>& b) {
    props::Align(b);
    props::Anchors(b);
    b.boolean(QStringLiteral("ConfirmDelete"), &TDBNavigator::ConfirmDelete, &TDBNavigator::SetConfirmDelete, true);
    b.component(QStringLiteral("DataSource"), &TDBNavigator::DataSource, &TDBNavigator::SetDataSource);
    props::Enabled(b);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    props::ShowHint(b);
    props::TabOrder(b);
    props::TabStop(b, false);
    b.set(QStringLiteral("VisibleButtons"), kNavigateBtnInfo, &TDBNavigator::VisibleButtons,
          &TDBNavigator::SetVisibleButtons, kAllNavigateBtns);
    props::Visible(b);
    props::OnClick(b);
})

TDBNavigator::TDBNavigator(TComponent* owner)
    : TQtControl<QWidget, TWinControl>(owner), m_link(std::make_unique<Link>(*this))
{
    for (int i = 0; i < kNavigateBtnCount; ++i) {
        const auto button = TNavigateBtn(i);
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("Nav") + QLatin1String(kLooks[i].name));
        b->setText(QString::fromUtf8(kLooks[i].glyph));
        b->setToolTip(ButtonHint(button));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(i == nbPrior || i == nbNext);
        QObject::connect(b, &QToolButton::clicked, [this, button] { BtnClick(button); });
        m_buttons[size_t(i)] = b;

        // An action per button, owned by the navigator; attachKeys later adds it to the window so
        // the key works anywhere inside.
        auto* key = new QAction(this);
        key->setShortcut(ButtonKey(button));
        // Limits the key to the widget the action is added to and its children, that is the host
        // window once attached.
        key->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        key->setAutoRepeat(true);
        QObject::connect(key, &QAction::triggered, [this, button] {
            // Checked on each trigger, since the action sits on the window and the key can be
            // pressed while the navigator is hidden or disabled.
            if (isVisible() && isEnabled())
                BtnClick(button);
        });
        m_keys[size_t(i)] = key;
    }
    SetBounds(0, 0, 240, 25);
    UpdateButtons();
}

TDBNavigator::~TDBNavigator()
{
    // The filter and the window's actions refer to this navigator; both are removed before it
    // goes.
    if (m_focused)
        m_focused->removeEventFilter(this);
    if (m_keysHost)
        for (QAction* a : m_keys)
            m_keysHost->removeAction(a);
    m_link->SetDataSource(nullptr);
}

QString TDBNavigator::ButtonHint(TNavigateBtn button)
{
    // The same for every navigator; naming a key looks up its text, so the
    // hints are made once, not ten times for each window that opens.
    static const std::array<QString, kNavigateBtnCount> hints = [] {
        std::array<QString, kNavigateBtnCount> made;
        // Each hint is the text followed by the key in the platform's own notation in brackets.
        for (int i = 0; i < kNavigateBtnCount; ++i)
            made[size_t(i)] = QStringLiteral("%1 (%2)").arg(QLatin1String(kLooks[i].hint),
                                                           ButtonKey(TNavigateBtn(i)).toString(QKeySequence::NativeText));
        return made;
    }();
    return hints[size_t(button)];
}

QKeySequence TDBNavigator::ButtonKey(TNavigateBtn button)
{
    return QKeySequence(kLooks[button].key);
}

TDataSource* TDBNavigator::DataSource() const
{
    return isLoading() && m_pendingSource ? m_pendingSource : m_link->DataSource();
}

void TDBNavigator::SetDataSource(TDataSource* source)
{
    // Registering lets Notification drop the source if it is destroyed, even while it is still
    // pending from the stream.
    if (source)
        FreeNotification(source);
    if (isLoading()) {
        m_pendingSource = source;
        return;
    }
    if (m_link->DataSource() && m_link->DataSource() != source)
        RemoveFreeNotification(m_link->DataSource());
    m_link->SetDataSource(source);
    UpdateButtons();
}

void TDBNavigator::SetVisibleButtons(quint32 buttons)
{
    // Bits beyond the ten buttons are dropped from the mask.
    m_visibleButtons = buttons & kAllNavigateBtns;
    arrangeButtons();
    UpdateButtons();
}

void TDBNavigator::Loaded()
{
    TWinControl::Loaded();
    if (m_pendingSource) {
        TDataSource* source = m_pendingSource;
        m_pendingSource = nullptr;
        m_link->SetDataSource(source);
    }
    arrangeButtons();
    UpdateButtons();
}

void TDBNavigator::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation != TOperation::Remove)
        return;
    if (component == m_link->DataSource()) {
        m_link->SetDataSource(nullptr);
        UpdateButtons();
    }
    if (component == m_pendingSource)
        m_pendingSource = nullptr;
}

TDataSet* TDBNavigator::dataSet() const
{
    return m_link->DataSet();
}

bool TDBNavigator::ButtonEnabled(TNavigateBtn button) const
{
    TDataSet* ds = dataSet();
    // A hidden button counts as disabled, which also turns off its shortcut in UpdateButtons.
    if (!ds || !ds->Active() || !(m_visibleButtons & (1u << button)))
        return false;
    const bool editing = ds->State() == dsEdit || ds->State() == dsInsert;
    const bool canModify = ds->CanModify();
    // In edit or insert, navigation stays on even at the first or last row, Post and Cancel are on
    // and Edit and Refresh off; otherwise First and Prior go off at Bof, Next and Last at Eof, and
    // Delete needs a modifiable, non-empty dataset.
    switch (button) {
    case nbFirst:
    case nbPrior: return editing || !ds->Bof();
    case nbNext:
    case nbLast: return editing || !ds->Eof();
    case nbInsert: return canModify;
    case nbDelete: return canModify && !ds->IsEmpty();
    case nbEdit: return canModify && !editing;
    case nbPost:
    case nbCancel: return editing;
    case nbRefresh: return !editing;
    }
    return false;
}

void TDBNavigator::UpdateButtons()
{
    for (int i = 0; i < kNavigateBtnCount; ++i) {
        const bool on = ButtonEnabled(TNavigateBtn(i));
        m_buttons[size_t(i)]->setEnabled(on);
        m_keys[size_t(i)]->setEnabled(on);
    }
}

bool TDBNavigator::BtnClick(TNavigateBtn button)
{
    // Checked again because shortcuts also arrive here; a refused button returns false and fires
    // no OnClick.
    if (!ButtonEnabled(button))
        return false;
    TDataSet* ds = dataSet();
    try {
        switch (button) {
        case nbFirst: ds->First(); break;
        case nbPrior: ds->Prior(); break;
        case nbNext: ds->Next(); break;
        case nbLast: ds->Last(); break;
        case nbInsert: ds->Insert(); break;
        case nbDelete:
            // Declining is no error: it returns true but skips the button update and OnClick
            // below.
            if (m_confirmDelete && Confirm(QStringLiteral("Delete record?")) != TConfirmResult::Yes)
                return true;
            ds->Delete();
            break;
        case nbEdit: ds->Edit(); break;
        case nbPost: ds->Post(); break;
        case nbCancel: ds->Cancel(); break;
        case nbRefresh: ds->Refresh(); break;
        }
    } catch (const Exception& e) {
        // The buttons are refreshed to match whatever state the dataset is left in after the
        // failure.
        ShowError(e.message());
        UpdateButtons();
        return false;
    }
    UpdateButtons();
    Click();
    return true;
}

void TDBNavigator::arrangeButtons()
{
    // A stream sets the bounds one by one: the buttons are placed once it
    // is read. Showing, or bounds that come out the same, place nothing anew.
    if (isLoading() || (size() == m_arrangedSize && m_visibleButtons == m_arrangedButtons))
        return;
    m_arrangedSize = size();
    m_arrangedButtons = m_visibleButtons;
    int shown = 0;
    for (int i = 0; i < kNavigateBtnCount; ++i)
        if (m_visibleButtons & (1u << i))
            ++shown;
    // Example: 240 pixels and 7 buttons give w = 34; six buttons take 34 each, up to x = 204, and
    // the last takes the remaining 36. With no button shown, w is 0 and every button is hidden.
    const int w = shown ? width() / shown : 0;
    int x = 0, n = 0;
    for (int i = 0; i < kNavigateBtnCount; ++i) {
        QToolButton* b = m_buttons[size_t(i)];
        const bool visible = m_visibleButtons & (1u << i);
        if (!visible) {
            b->setVisible(false);
            continue;
        }
        ++n;
        const int right = n == shown ? width() : x + w; // the last takes the rest
        // Placed before it is shown: a button shown unsized measures its text first.
        b->setGeometry(x, 0, right - x, height());
        b->setVisible(true);
        x = right;
    }
}

void TDBNavigator::widgetResized()
{
    TWinControl::widgetResized();
    // A new size lays the buttons out anew; the same size with the same mask returns early.
    arrangeButtons();
}

// The keys work in the whole window that holds the navigator.
void TDBNavigator::attachKeys()
{
    QWidget* host = nullptr;
    // Climbs to the first enclosing form; without one, the topmost ancestor hosts the keys.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        host = w;
        if (dynamic_cast<TCustomForm*>(w))
            break;
    }
    // No parent, or the same host as before, changes nothing, so showing again does not add the
    // actions twice.
    if (!host || host == m_keysHost)
        return;
    if (m_keysHost)
        for (QAction* a : m_keys)
            m_keysHost->removeAction(a);
    m_keysHost = host;
    for (QAction* a : m_keys)
        host->addAction(a);
    // Connected once; the navigator is the connection's context, so the connection ends with it.
    if (!m_followsFocus) {
        m_followsFocus = true;
        QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
    }
    // The widget already focused gets the filter at once, not only at the next focus change.
    focusMoved(QApplication::focusWidget());
}

// A focused edit takes Ctrl+Home, Ctrl+End, Ctrl+Ins and the other keys of
// the navigator for itself (it asks for them before the window's actions
// are tried). The keys are the window's, as the buttons' hints say: while
// the focus is inside the window and the button can act, the navigator
// refuses the edit's claim, and the key reaches its action.
void TDBNavigator::focusMoved(QWidget* now)
{
    if (m_focused)
        m_focused->removeEventFilter(this);
    m_focused = nullptr;
    if (now && m_keysHost && m_keysHost->isAncestorOf(now)) {
        now->installEventFilter(this);
        m_focused = now;
    }
}

bool TDBNavigator::eventFilter(QObject* watched, QEvent* event)
{
    // ShortcutOverride lets the focused widget keep a key; ignoring it and ending the event here
    // sends the key to the matching action instead, but only for an enabled button, so Ctrl+Home
    // with First disabled still reaches the edit.
    if (event->type() == QEvent::ShortcutOverride && watched == m_focused && isVisible() && isEnabled()) {
        const QKeyCombination pressed = static_cast<QKeyEvent*>(event)->keyCombination();
        for (int i = 0; i < kNavigateBtnCount; ++i) {
            const auto button = TNavigateBtn(i);
            if (ButtonKey(button)[0] == pressed && ButtonEnabled(button)) {
                event->ignore();
                return true;
            }
        }
    }
    return TQtControl<QWidget, TWinControl>::eventFilter(watched, event);
}

void TDBNavigator::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Attached on showing, once the navigator sits in its window; layout and buttons are brought
    // up to date as well.
    attachKeys();
    arrangeButtons();
    UpdateButtons();
}
