/*
 * Implements the top-level form: its streamed properties, a two-way map between modal result
 * values and names, and one application-wide key filter that lets a form with KeyPreview see keys
 * before its focused control. Geometry, title, visibility and window state go to the enclosing
 * QMdiSubWindow when the form sits in one, and to the form's own widget otherwise. ShowModal runs
 * a nested event loop that hideEvent or the destructor quits. Closing runs CloseQuery, then
 * OnClose, whose action decides between hide, minimise, free or nothing. On the first show the
 * form is placed by Position, then OnShow fires and the active control gets focus.
 */
#include "platform/controls/Form.h"

#include "platform/controls/ControlProps.h"
#include "platform/controls/Menus.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>
#include <optional>

// Each name's position is the bit used for it in the border icon mask, so only the low four bits
// mean anything.
const TEnumInfo kBorderIconsInfo{QStringLiteral("TBorderIcon"),
                                 {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}};

namespace {
struct ModalName {
    int value;
    const char* name;
};
// Looked up linearly by kModalResultIdents in both directions.
constexpr ModalName kModalNames[] = {
    {mrNone, "mrNone"}, {mrOk, "mrOk"}, {mrCancel, "mrCancel"}, {mrAbort, "mrAbort"},
    {mrRetry, "mrRetry"}, {mrIgnore, "mrIgnore"}, {mrYes, "mrYes"}, {mrNo, "mrNo"},
    {mrAll, "mrAll"}, {mrNoToAll, "mrNoToAll"}, {mrYesToAll, "mrYesToAll"},
};

// Hands key events to the form of the focused widget first, for forms with
// KeyPreview on. One filter serves the whole application.
class KeyPreviewFilter : public QObject {
public:
    static void install()
    {
        // The static pointer makes the filter install once; with no QApplication yet nothing
        // happens, and a later call installs it.
        static KeyPreviewFilter* filter = nullptr;
        if (!filter && qApp) {
            filter = new KeyPreviewFilter;
            // Parented to the application, so it is deleted with it; it is never removed, and
            // KeyPreview is checked on each event instead.
            filter->setParent(qApp);
            qApp->installEventFilter(filter);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // The focus widget gets a key first; parents only when it ignores it.
        if (!widget || widget != QApplication::focusWidget())
            return false;
        TCustomForm* form = nullptr;
        // Walks up from the focused widget to the nearest form.
        for (QWidget* w = widget; w && !form; w = w->parentWidget())
            form = dynamic_cast<TCustomForm*>(w);
        // A key whose focus widget is the form itself is not previewed.
        if (!form || !form->KeyPreview() || form == dynamic_cast<TCustomForm*>(widget))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const TShiftState shift = shiftStateOf(key->modifiers());
        // A key with no virtual code (0) skips the KeyDown and KeyUp preview but may still be
        // offered as a character.
        quint16 vk = virtualKeyOf(key->key());
        if (type == QEvent::KeyRelease)
            return vk != 0 && form->previewKeyUp(vk, shift);
        // A true result consumes the event, so the focused widget never receives it.
        if (vk != 0 && form->previewKeyDown(vk, shift))
            return true;
        if (!key->text().isEmpty()) {
            // Only the first character of the key's text is offered to KeyPress.
            QChar ch = key->text().at(0);
            if (form->previewKeyPress(ch))
                return true;
        }
        return false;
    }
};
} // namespace

// Unknown values or names give nullopt; names match case-insensitively, so "MROK" reads as mrOk.
const TIdentMap kModalResultIdents{
    [](int value) -> std::optional<QString> {
        for (const auto& m : kModalNames)
            if (m.value == value)
                return QString::fromLatin1(m.name);
        return std::nullopt;
    },
    [](const QString& name) -> std::optional<int> {
        for (const auto& m : kModalNames)
            if (name.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0)
                return m.value;
        return std::nullopt;
    },
};

// A form is a window of its own: no stream reads one as a part of another component.
QV_DEFINE_CLASS(TCustomForm, TWinControl, [](TClassBuilder<TCustomForm>& b) { b.window(); })

QV_DEFINE_CLASS(TForm, TCustomForm, [](TClassBuilder<TForm>& b) {
    b.component<TWinControl>(QStringLiteral("ActiveControl"), &TCustomForm::ActiveControl,
                             &TCustomForm::SetActiveControl);
    b.boolean(QStringLiteral("AutoScroll"), &TCustomForm::AutoScroll, &TCustomForm::SetAutoScroll, true);
    props::BiDiMode(b);
    b.set(QStringLiteral("BorderIcons"), kBorderIconsInfo, &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons,
          kDefaultBorderIcons);
    b.enumeration<TFormBorderStyle>(QStringLiteral("BorderStyle"), kFormBorderStyleInfo, &TCustomForm::BorderStyle,
                                    &TCustomForm::SetBorderStyle, fbsSizeable);
    b.integer(QStringLiteral("BorderWidth"), &TCustomForm::BorderWidth, &TCustomForm::SetBorderWidth, 0);
    props::Caption(b);
    // The client size is carried by Width and Height; read, never written.
    b.integer(QStringLiteral("ClientHeight"), &TControl::ClientHeight, &TControl::SetClientHeight, std::nullopt);
    // Never written, so only Width and Height carry the size in saved forms.
    b.storedWhen([](const TForm&) { return false; });
    b.integer(QStringLiteral("ClientWidth"), &TControl::ClientWidth, &TControl::SetClientWidth, std::nullopt);
    b.storedWhen([](const TForm&) { return false; });
    props::Color(b, clBtnFace);
    props::Constraints(b);
    props::Ctl3D(b);
    props::DragKind(b);
    props::DragMode(b);
    props::Enabled(b);
    props::ParentFont(b, false);
    props::Font(b);
    b.enumeration<TFormStyle>(QStringLiteral("FormStyle"), kFormStyleInfo, &TCustomForm::FormStyle,
                              &TCustomForm::SetFormStyle, fsNormal);
    b.boolean(QStringLiteral("KeyPreview"), &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview, false);
    b.component<TMainMenu>(QStringLiteral("Menu"), &TCustomForm::Menu, &TCustomForm::SetMenu);
    b.boolean(QStringLiteral("OldCreateOrder"), &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder,
              std::nullopt);
    props::ParentBiDiMode(b);
    props::PopupMenu(b);
    b.enumeration<TPosition>(QStringLiteral("Position"), kPositionInfo, &TCustomForm::Position,
                             &TCustomForm::SetPosition, poDesigned);
    b.boolean(QStringLiteral("Scaled"), &TCustomForm::Scaled, &TCustomForm::SetScaled, true);
    props::ShowHint(b);
    // Forms default to hidden, unlike other controls.
    b.boolean(QStringLiteral("Visible"), &TControl::Visible, &TControl::SetVisible, false);
    b.enumeration<TWindowState>(QStringLiteral("WindowState"), kWindowStateInfo, &TCustomForm::WindowState,
                                &TCustomForm::SetWindowState, wsNormal);
    b.event(QStringLiteral("OnActivate"), props::as<TForm>(&TCustomForm::OnActivate));
    props::OnClick(b);
    b.event(QStringLiteral("OnClose"), props::as<TForm>(&TCustomForm::OnClose));
    b.event(QStringLiteral("OnCloseQuery"), props::as<TForm>(&TCustomForm::OnCloseQuery));
    b.event(QStringLiteral("OnConstrainedResize"), props::as<TForm>(&TCustomForm::OnConstrainedResize));
    b.event(QStringLiteral("OnCreate"), props::as<TForm>(&TCustomForm::OnCreate));
    props::OnDblClick(b);
    b.event(QStringLiteral("OnDestroy"), props::as<TForm>(&TCustomForm::OnDestroy));
    b.event(QStringLiteral("OnDeactivate"), props::as<TForm>(&TCustomForm::OnDeactivate));
    b.event(QStringLiteral("OnHide"), props::as<TForm>(&TCustomForm::OnHide));
    props::KeyEvents(b);
    props::MouseEvents(b);
    b.event(QStringLiteral("OnPaint"), props::as<TForm>(&TCustomForm::OnPaint));
    props::OnResize(b);
    b.event(QStringLiteral("OnShow"), props::as<TForm>(&TCustomForm::OnShow));
    b.integer(QStringLiteral("PixelsPerInch"), &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch,
              std::nullopt);
    b.integer(QStringLiteral("TextHeight"), &TCustomForm::TextHeight, &TCustomForm::SetTextHeight, std::nullopt);
})

TCustomForm::TCustomForm(TComponent* owner) : TQtControl<QWidget, TWinControl>(owner)
{
    // The form starts hidden; ParentColor and ParentFont are turned off so it keeps its own colour
    // and font.
    setVisibleFlag(false);
    SetParentColor(false);
    SetColor(clBtnFace);
    SetParentFont(false);
    setFocusPolicy(Qt::NoFocus);
    SetBounds(0, 0, 400, 300);
}

TForm::TForm(TComponent* owner) : TCustomForm(owner) {}

TCustomForm::~TCustomForm()
{
    // OnDestroy is paired with OnCreate: it fires only if DoCreate ran.
    if (m_created)
        OnDestroy(this);
    // Quits a running modal loop so ShowModal can return.
    if (m_modalLoop)
        m_modalLoop->quit();
}

void TCustomForm::DoCreate()
{
    // Sets the flag the destructor checks before firing OnDestroy.
    m_created = true;
    OnCreate(this);
}

QMdiSubWindow* TCustomForm::mdiSubWindow() const
{
    // Non-null only when the direct parent widget is an MDI sub-window.
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

QRect TCustomForm::widgetBounds() const
{
    // In an MDI area the bounds are those of the sub-window frame, not the inner widget.
    if (QMdiSubWindow* sub = mdiSubWindow())
        return sub->geometry();
    return geometry();
}

void TCustomForm::setWidgetGeometry(int left, int top, int width, int height)
{
    if (QMdiSubWindow* sub = mdiSubWindow())
        sub->setGeometry(left, top, width, height);
    else
        setGeometry(left, top, width, height);
}

QRect TCustomForm::AlignRect() const
{
    // Example: 400x300 with BorderWidth 8 gives a 384x284 area at (8, 8).
    return QRect(0, 0, width(), height()).adjusted(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
}

void TCustomForm::widgetResized()
{
    int minW = Constraints()->MinWidth(), minH = Constraints()->MinHeight();
    int maxW = Constraints()->MaxWidth(), maxH = Constraints()->MaxHeight();
    // The handler receives copies of the current limits before the base class handles the new
    // size.
    OnConstrainedResize(this, minW, minH, maxW, maxH);
    TWinControl::widgetResized();
}

void TCustomForm::SetText(const QString& s)
{
    TControl::SetText(s);
    setWindowTitle(s);
    // The sub-window carries its own title bar, so it gets the caption too.
    if (QMdiSubWindow* sub = mdiSubWindow())
        sub->setWindowTitle(s);
}

void TCustomForm::visibilityChanged()
{
    QWidget* window = mdiSubWindow() ? static_cast<QWidget*>(mdiSubWindow()) : this;
    if (!Visible()) {
        window->hide();
        return;
    }
    // Inside an MDI area the form widget itself must be shown before its sub-window, which then
    // takes the stored window state.
    if (window != this)
        QWidget::show();
    switch (m_windowState) {
    case wsMaximized: window->showMaximized(); break;
    case wsMinimized: window->showMinimized(); break;
    default: window->show(); break;
    }
}

void TCustomForm::SetBorderStyle(TFormBorderStyle style)
{
    m_borderStyle = style;
    applyWindowFlags();
}

void TCustomForm::SetBorderIcons(TBorderIcons icons)
{
    // Bits beyond the four known icons are dropped.
    m_borderIcons = icons & 0xF;
    applyWindowFlags();
}

void TCustomForm::SetBorderWidth(int w)
{
    m_borderWidth = std::max(0, w);
    Realign();
}

void TCustomForm::applyWindowFlags()
{
    // Only a top-level window has flags of its own; changing them hides
    // the window, so a shown window keeps its frame.
    if (parentWidget() || isVisible())
        return;
    // Dialog and tool styles replace the plain window type rather than adding to it.
    Qt::WindowFlags flags = Qt::Window;
    switch (m_borderStyle) {
    case fbsNone: flags |= Qt::FramelessWindowHint; break;
    case fbsDialog: flags = Qt::Dialog; break;
    case fbsToolWindow: case fbsSizeToolWin: flags = Qt::Tool; break;
    default: break;
    }
    if (m_borderStyle != fbsNone) {
        // CustomizeWindowHint makes only the buttons set below appear.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (m_borderIcons & (1u << biSystemMenu))
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        // Dialog-style forms never get minimise or maximise buttons, whatever BorderIcons holds.
        if ((m_borderIcons & (1u << biMinimize)) && m_borderStyle != fbsDialog)
            flags |= Qt::WindowMinimizeButtonHint;
        if ((m_borderIcons & (1u << biMaximize)) && m_borderStyle != fbsDialog)
            flags |= Qt::WindowMaximizeButtonHint;
        if (m_borderIcons & (1u << biHelp))
            flags |= Qt::WindowContextHelpButtonHint;
    }
    setWindowFlags(flags);
}

TWindowState TCustomForm::WindowState() const
{
    const QWidget* window = mdiSubWindow() ? static_cast<const QWidget*>(mdiSubWindow()) : this;
    // A hidden form reports the stored state it will be shown in; a shown one reports its live
    // state.
    if (!window->isVisible())
        return m_windowState;
    if (window->isMinimized())
        return wsMinimized;
    if (window->isMaximized())
        return wsMaximized;
    return wsNormal;
}

void TCustomForm::SetWindowState(TWindowState state)
{
    m_windowState = state;
    QWidget* window = mdiSubWindow() ? static_cast<QWidget*>(mdiSubWindow()) : this;
    // While hidden the state is only stored; visibilityChanged applies it on show.
    if (!window->isVisible())
        return;
    switch (state) {
    case wsMaximized: window->showMaximized(); break;
    case wsMinimized: window->showMinimized(); break;
    default: window->showNormal(); break;
    }
}

void TCustomForm::SetKeyPreview(bool on)
{
    m_keyPreview = on;
    // Turning KeyPreview off leaves the filter installed; it simply skips this form.
    if (on)
        KeyPreviewFilter::install();
}

bool TCustomForm::previewKeyDown(quint16& key, TShiftState shift)
{
    // The result is inverted, and the key filter treats true as consumed.
    return !KeyDown(key, shift);
}

bool TCustomForm::previewKeyPress(QChar& key)
{
    return !KeyPress(key);
}

bool TCustomForm::previewKeyUp(quint16& key, TShiftState shift)
{
    return !KeyUp(key, shift);
}

TWinControl* TCustomForm::ActiveControl() const
{
    // The live focus wins: the nearest TWinControl between the focused widget and this form; the
    // stored control is used only when focus lies outside the form.
    if (QWidget* focus = QApplication::focusWidget())
        if (isAncestorOf(focus))
            for (QWidget* w = focus; w && w != this; w = w->parentWidget())
                if (auto* c = dynamic_cast<TWinControl*>(w))
                    return c;
    return m_activeControl;
}

void TCustomForm::SetActiveControl(TWinControl* control)
{
    setReference(m_activeControl, control);
    // Focus is set now only if the form is shown; otherwise showEvent focuses it later.
    if (control && isVisible() && control->CanFocus())
        control->SetFocus();
}

void TCustomForm::SetMenu(TMainMenu* menu)
{
    setReference(m_menu, menu);
}

void TCustomForm::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation != TOperation::Remove)
        return;
    // Dropping references to a removed component keeps these pointers from dangling.
    if (component == m_activeControl)
        m_activeControl = nullptr;
    if (component == m_menu)
        m_menu = nullptr;
}

// --- modal use and closing

void TCustomForm::SetModalResult(int result)
{
    // A non-None result closes the form only during ShowModal; if closing is refused, closeEvent
    // resets it to mrNone and the loop keeps running.
    m_modalResult = result;
    if (m_modalLoop && result != mrNone)
        Close();
}

int TCustomForm::ShowModal()
{
    m_modalResult = mrNone;
    // Application-modal only while the loop runs; reset to non-modal afterwards.
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    m_modalLoop = &loop;
    Show();
    // The loop runs only if Show left the form visible, otherwise nothing would ever quit it.
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    m_modalLoop = nullptr;
    setWindowModality(Qt::NonModal);
    // Hides the form if it was freed from the loop some other way and is still showing.
    if (isVisible())
        Hide();
    return m_modalResult;
}

bool TCustomForm::CloseQuery()
{
    // Closing is allowed unless OnCloseQuery clears the flag.
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close()
{
    if (QMdiSubWindow* sub = mdiSubWindow())
        sub->close();
    else
        QWidget::close();
}

void TCustomForm::closeEvent(QCloseEvent* e)
{
    if (!CloseQuery()) {
        m_modalResult = mrNone;
        e->ignore();
        return;
    }
    // MDI children default to minimising on close, every other form to hiding.
    TCloseAction action = m_formStyle == fsMDIChild ? caMinimize : caHide;
    OnClose(this, action);
    switch (action) {
    case caNone:
        // Resetting the result keeps a refused close from ending ShowModal with a stale value.
        m_modalResult = mrNone;
        e->ignore();
        return;
    case caMinimize:
        // Ignoring the event keeps the window; it is minimised instead.
        e->ignore();
        (mdiSubWindow() ? static_cast<QWidget*>(mdiSubWindow()) : this)->showMinimized();
        return;
    case caFree:
        e->accept();
        // Deferred deletion of the sub-window, or the form outside MDI, lets the close event
        // finish first.
        if (QMdiSubWindow* sub = mdiSubWindow())
            sub->deleteLater();
        else
            deleteLater();
        return;
    case caHide:
        // Accepting hides the window, and hideEvent then quits any modal loop.
        e->accept();
        return;
    }
}

void TCustomForm::placeOnFirstShow()
{
    // Placement happens once; later shows keep wherever the window was moved.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    QWidget* window = mdiSubWindow() ? static_cast<QWidget*>(mdiSubWindow()) : this;
    QRect area;
    switch (m_position) {
    case poScreenCenter:
    case poDesktopCenter:
        if (QScreen* screen = window->screen())
            area = screen->availableGeometry();
        break;
    case poMainFormCenter:
    case poOwnerFormCenter:
        if (auto* owner = dynamic_cast<TCustomForm*>(Owner()))
            area = owner->geometry();
        else if (window->parentWidget())
            area = window->parentWidget()->rect();
        else if (QScreen* screen = window->screen())
            area = screen->availableGeometry();
        break;
    default:
        break;
    }
    // Inside an MDI area, screen centring means centring within the area.
    if (window->parentWidget() && (m_position == poScreenCenter || m_position == poDesktopCenter))
        area = window->parentWidget()->rect(); // inside the MDI area
    // Positions without a centring rule leave the area invalid, so the designed position stays.
    if (!area.isValid())
        return;
    // A window larger than its area keeps its title bar and left edge in
    // view instead of hanging off both sides.
    QPoint at = area.center() - QPoint(window->width() / 2, window->height() / 2);
    // Example: area (0,0) 1920x1040 and a 400x300 window give (760, 370); a 2000 px wide window
    // would start at -40 and is clamped to 0.
    at.setX(qMax(at.x(), area.left()));
    at.setY(qMax(at.y(), area.top()));
    window->move(at);
}

void TCustomForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Placement comes before OnShow so handlers see the final position.
    placeOnFirstShow();
    setVisibleFlag(true);
    OnShow(this);
    // Focus is set after OnShow, which may still change ActiveControl.
    if (m_activeControl && m_activeControl->CanFocus())
        m_activeControl->SetFocus();
}

void TCustomForm::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    if (e->spontaneous())
        return; // minimised by the window system
    setVisibleFlag(false);
    OnHide(this);
    // Any non-spontaneous hide, including accepted closes, ends ShowModal.
    if (m_modalLoop)
        m_modalLoop->quit();
}

void TCustomForm::paintEvent(QPaintEvent* e)
{
    QWidget::paintEvent(e);
    // The painter is created only when a handler is set, after the base paint.
    if (OnPaint) {
        QPainter painter(this);
        OnPaint(this, &painter);
    }
}

void TCustomForm::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Top-level forms react to activation changes here; MDI children are handled in event.
    if (e->type() == QEvent::ActivationChange && !mdiSubWindow()) {
        if (isActiveWindow())
            OnActivate(this);
        else
            OnDeactivate(this);
    }
}

bool TCustomForm::event(QEvent* e)
{
    // Inside an MDI area the sub-window tells its widget when it becomes
    // the active child.
    if (mdiSubWindow()) {
        if (e->type() == QEvent::WindowActivate)
            OnActivate(this);
        else if (e->type() == QEvent::WindowDeactivate)
            OnDeactivate(this);
    }
    return QWidget::event(e);
}

void TCustomForm::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root)
{
    TWinControl::GetChildren(proc, root);
    // Only when this form is the streaming root are its non-visual components, those without a
    // parent, added after the controls.
    if (root != this)
        return;
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components(i);
        if (!c->HasParent())
            proc(c);
    }
}

TCustomForm* GetParentForm(const TControl* control)
{
    // Null-safe: a null control yields no form.
    return control ? control->ParentForm() : nullptr;
}
