/*
 * Builds and runs TFormNVXChildVoid, the base MDI child window: it creates its own caption strip
 * (a teal panel holding a label, an icon panel and minimise, restore and close buttons) and a
 * layout saver, joins the main window's MDI area when constructed, and gives the window a working
 * size on its first show. Every part is looked up by component name through FindComponent, so
 * after ReadDefinition replaces the components the same accessors find the read ones. Event
 * handlers are published by name and bound by name, so that the events of a stored definition can
 * bind again when it is read. WriteDefinition and ReadDefinition carry the window through
 * component resource streams, while LoadState and SaveState handle one fixed four-byte record.
 * TDefinitionReadScope keeps a per-thread count of definition reads in progress.
 */
#include "core/childwin/FChlVoid.h"
#include "core/childwin/WindowSize.h"

#include "components/controls/ShineBtn.h"
#include "components/pattern/PatPanel.h"
#include "core/LaySaver.h"
#include "core/childwin/MainServices.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Variant.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Panel.h"
#include "platform/controls/StdCtrls.h"

#include <QApplication>
#include <QIODevice>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtEndian>
#include <vector>

namespace {
// Key codes checked in FormKeyDown: the first asks for the help topic, the second for context
// help.
constexpr quint16 kVkF1 = 0x70;
constexpr quint16 kVkF2 = 0x71;
// Side of each square caption button, and also the step between buttons and the width of the icon
// panel.
constexpr int kButtonSize = 18;
} // namespace

QV_DEFINE_CLASS_NOPROPS(TFormNVXChildVoid, TForm)

namespace {
// Counts the live TDefinitionReadScope objects on this thread. Scopes nest, and Active stays true
// until the outermost one is destroyed. Because the counter is thread_local, reads on one thread
// never make Active true on another.
thread_local int g_definitionReads = 0;
} // namespace

TDefinitionReadScope::TDefinitionReadScope() { ++g_definitionReads; }
TDefinitionReadScope::~TDefinitionReadScope() { --g_definitionReads; }
bool TDefinitionReadScope::Active() { return g_definitionReads > 0; }

void registerChildWinClasses()
{
    // Registers the class with TClassRegistry so that it can be found by its class name.
    TClassRegistry::registerClass<TFormNVXChildVoid>();
}

// Runs the full construction and fires OnCreate at the end.
TFormNVXChildVoid::TFormNVXChildVoid(TComponent* owner) : TFormNVXChildVoid(owner, true) {}

// The order matters: handlers are published before the design binds events, and the parts and
// bindings exist before the window enters the MDI area. DoCreate runs last, so FormCreate sees the
// finished window and its popup menus. With fireCreate false, OnCreate is not fired here. With
// withParts false, the caption strip and layout saver are not built, and their accessors return
// null until a definition supplies them.
TFormNVXChildVoid::TFormNVXChildVoid(TComponent* owner, bool fireCreate, bool withParts) : TForm(owner)
{
    publishHandlers();
    buildDesign(withParts);
    enterMdiArea();
    if (fireCreate)
        DoCreate();
}

TFormNVXChildVoid::~TFormNVXChildVoid()
{
    // Removes the filter that enterMdiArea installed, so the frame no longer reports events to
    // this form.
    if (QMdiSubWindow* sub = mdiSubWindow())
        sub->removeEventFilter(this);
}

// Every handler a stored window may name, so that its events bind on reading.
void TFormNVXChildVoid::publishHandlers()
{
    registerHandler<TObject*>(QStringLiteral("FormCreate"), [this](TObject* s) { FormCreate(s); });
    registerHandler<TObject*>(QStringLiteral("FormShow"), [this](TObject* s) { FormShow(s); });
    registerHandler<TObject*, TCloseAction&>(QStringLiteral("FormClose"),
                                             [this](TObject* s, TCloseAction& a) { FormClose(s, a); });
    registerHandler<TObject*>(QStringLiteral("FormActivate"), [this](TObject* s) { FormActivate(s); });
    registerHandler<TObject*>(QStringLiteral("FormResize"), [this](TObject* s) { FormResize(s); });
    // The four int references are passed on untouched; the handler only refreshes the caption
    // strip.
    registerHandler<TObject*, int&, int&, int&, int&>(
        QStringLiteral("FormConstrainedResize"),
        [this](TObject* s, int& a, int& b, int& c, int& d) { FormConstrainedResize(s, a, b, c, d); });
    registerHandler<TObject*, quint16&, TShiftState>(
        QStringLiteral("FormKeyDown"), [this](TObject* s, quint16& k, TShiftState sh) { FormKeyDown(s, k, sh); });
    registerHandler<TObject*>(QStringLiteral("BtnMinClick"), [this](TObject* s) { BtnMinClick(s); });
    registerHandler<TObject*>(QStringLiteral("BtnRiprisClick"), [this](TObject* s) { BtnRiprisClick(s); });
    registerHandler<TObject*>(QStringLiteral("BtnCloseClick"), [this](TObject* s) { BtnCloseClick(s); });
    registerHandler<TObject*>(QStringLiteral("LabelCapDblClick"), [this](TObject* s) { LabelCapDblClick(s); });
    registerHandler<TObject*>(QStringLiteral("PopupBringToFront"), [this](TObject* s) { PopupBringToFront(s); });
}

void TFormNVXChildVoid::buildDesign(bool withParts)
{
    // Sets the designed form properties: an MDI child centred on the main form, with key preview
    // so that FormKeyDown sees keys before the focused control does.
    SetCaption(QStringLiteral("Form"));
    SetFormStyle(fsMDIChild);
    SetPosition(poMainFormCenter);
    SetKeyPreview(true);
    SetShowHint(true);
    SetBounds(0, 0, kDesignedWidth, kDesignedHeight);
    if (withParts)
        buildParts();

    // Each binding carries, next to the callable, the same handler name that publishHandlers
    // registers.
    OnCreate.bind(QStringLiteral("FormCreate"), [this](TObject* s) { FormCreate(s); });
    OnShow.bind(QStringLiteral("FormShow"), [this](TObject* s) { FormShow(s); });
    OnClose.bind(QStringLiteral("FormClose"), [this](TObject* s, TCloseAction& a) { FormClose(s, a); });
    OnActivate.bind(QStringLiteral("FormActivate"), [this](TObject* s) { FormActivate(s); });
    OnResize.bind(QStringLiteral("FormResize"), [this](TObject* s) { FormResize(s); });
    OnConstrainedResize.bind(QStringLiteral("FormConstrainedResize"),
                             [this](TObject* s, int& a, int& b, int& c, int& d) {
                                 FormConstrainedResize(s, a, b, c, d);
                             });
    OnKeyDown.bind(QStringLiteral("FormKeyDown"),
                   [this](TObject* s, quint16& k, TShiftState sh) { FormKeyDown(s, k, sh); });
}

void TFormNVXChildVoid::buildParts()
{
    auto* panelTop = new TPanel(this);
    panelTop->SetName(QStringLiteral("PanelTop"));
    panelTop->SetParent(this);
    panelTop->SetAlign(alTop);
    panelTop->SetBevelOuter(bvNone);
    panelTop->SetBorderWidth(1);
    panelTop->SetParentColor(false);
    panelTop->SetColor(clTeal);
    panelTop->SetCaption(QString());
    // The tag marks this panel as the caption strip. Its height starts at kStripHeight;
    // UpdateCaptionBar changes it with the window state, and WriteDefinition resets it while
    // writing.
    panelTop->SetTag(kCaptionStripTag);
    panelTop->SetHeight(kStripHeight);

    auto* sysButtons = new TPanel(this);
    sysButtons->SetName(QStringLiteral("PanelSysBtn"));
    sysButtons->SetParent(panelTop);
    sysButtons->SetAlign(alRight);
    sysButtons->SetBevelOuter(bvNone);
    sysButtons->SetCaption(QString());
    // 55 pixels hold the three 18-pixel buttons (54) with one to spare.
    sysButtons->SetWidth(55);
    sysButtons->SetParentColor(true);

    // Each row gives a button's name, its caption, the handler name it is bound under and the
    // member function it calls.
    const struct {
        const char* name;
        const char* caption;
        const char* handler;
        void (TFormNVXChildVoid::*click)(TObject*);
    } buttons[] = {
        {"BtnMin", "-", "BtnMinClick", &TFormNVXChildVoid::BtnMinClick},
        {"BtnRipris", "[]", "BtnRiprisClick", &TFormNVXChildVoid::BtnRiprisClick},
        {"BtnClose", "X", "BtnCloseClick", &TFormNVXChildVoid::BtnCloseClick},
    };
    // The buttons sit side by side at x = 0, 18 and 36.
    int left = 0;
    for (const auto& b : buttons) {
        auto* button = new TShineButton(this);
        button->SetName(QString::fromLatin1(b.name));
        button->SetParent(sysButtons);
        button->SetBounds(left, 0, kButtonSize, kButtonSize);
        button->SetCaption(QString::fromLatin1(b.caption));
        button->SetFlat(true);
        button->SetShineColor(clFuchsia);
        button->SetDefColor(clBlack);
        button->SetShowHint(false);
        // The member pointer is copied out so that the lambda captures it by value; the table is
        // local and gone once buildParts returns, but the lambda lives on.
        auto click = b.click;
        button->OnClick.bind(QString::fromLatin1(b.handler), [this, click](TObject* s) { (this->*click)(s); });
        left += kButtonSize;
    }

    auto* capAid = new TPanel(this);
    capAid->SetName(QStringLiteral("PanelCapAid"));
    capAid->SetParent(panelTop);
    capAid->SetAlign(alLeft);
    capAid->SetBevelOuter(bvNone);
    capAid->SetCaption(QString());
    capAid->SetWidth(kButtonSize);
    capAid->SetParentColor(true);

    auto* icon = new TImage(this);
    icon->SetName(QStringLiteral("ImageIcoSA"));
    icon->SetParent(capAid);
    // A 16x16 image with a one-pixel margin inside the 18-pixel-wide icon panel.
    icon->SetBounds(1, 1, 16, 16);
    icon->SetCenter(true);

    auto* label = new TLabel(this);
    label->SetName(QStringLiteral("LabelCap"));
    label->SetParent(panelTop);
    label->SetAutoSize(false);
    // Client alignment makes the label fill the strip between the left icon panel and the right
    // button panel.
    label->SetAlign(alClient);
    label->SetParentColor(false);
    label->SetColor(clTeal);
    label->SetLayout(tlCenter);
    label->Font()->SetColor(clWhite);
    // The label starts with the form's caption; UpdateCaptionBar copies the caption again on
    // activation, resize and every state change.
    label->SetCaption(Caption());
    label->OnDblClick.bind(QStringLiteral("LabelCapDblClick"), [this](TObject* s) { LabelCapDblClick(s); });

    // The layout saver gets no parent; FormClose and takeWorkingSize find it by its name.
    auto* saver = new TLayoutSaver(this);
    saver->SetName(QStringLiteral("LayoutSaver"));
    saver->SetOffsetTop(16);
    saver->SetOffsetBottom(16);
    saver->SetAllowMax(true);
}

// An MDI child appears in the main window's client as soon as it exists.
void TFormNVXChildVoid::enterMdiArea()
{
    IMainServices* services = MainServices();
    // Without main services or an MDI area, the form stays a plain window and no event filter is
    // installed.
    QMdiArea* area = services ? services->MdiArea() : nullptr;
    if (!area)
        return;
    // addSubWindow wraps the form in a frame; the frame's state changes then reach eventFilter.
    QMdiSubWindow* sub = area->addSubWindow(this);
    // Closing frees the window only when FormClose says so.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->installEventFilter(this);
    // The designed size is set again once the form sits in its frame; takeWorkingSize later
    // compares the frame's size with the designed size to decide whether to resize.
    SetBounds(0, 0, kDesignedWidth, kDesignedHeight);
}

void TFormNVXChildVoid::showEvent(QShowEvent* event)
{
    // Before the form's first show centres the window at its size.
    takeWorkingSize();
    TForm::showEvent(event);
}

void TFormNVXChildVoid::takeWorkingSize()
{
    if (m_sizeChecked)
        return;
    // The flag is set before any early return, so the check happens only once: a window first
    // shown maximised or minimised never gets the working size later.
    m_sizeChecked = true;
    QMdiSubWindow* frame = mdiSubWindow();
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    if (!area || frame->isMaximized() || frame->isMinimized())
        return;
    // The base's designed size as the window's own limits let it be (a
    // minimum width of 401 makes it 401 wide).
    const QSize designed(Constraints()->constrainWidth(kDesignedWidth), Constraints()->constrainHeight(kDesignedHeight));
    if (frame->size() != designed)
        return; // the window's class gave it a size of its own, or a stored layout did
    if (TLayoutSaver* saver = LayoutSaver(); saver && saver->Lines().Count() > 0)
        return; // a stored layout of just the designed size
    // The new size comes from WorkingSize, given the area's visible size and the designed size;
    // the position is kept.
    const QSize size = WorkingSize(area->viewport()->size(), designed);
    SetBounds(Left(), Top(), size.width(), size.height());
}

bool TFormNVXChildVoid::eventFilter(QObject* watched, QEvent* event)
{
    // Any state change of this form's own frame, such as maximising or restoring, refreshes the
    // strip and its height.
    if (watched == mdiSubWindow() && event->type() == QEvent::WindowStateChange)
        UpdateCaptionBar();
    return TForm::eventFilter(watched, event);
}

template <class T>
T* TFormNVXChildVoid::designed(const char* name) const
{
    // Finds the named component and checks its class; a missing part or one of another class gives
    // null, so every caller must allow for null.
    return dynamic_cast<T*>(FindComponent(QString::fromLatin1(name)));
}

TPanel* TFormNVXChildVoid::PanelTop() const { return designed<TPanel>("PanelTop"); }
TLabel* TFormNVXChildVoid::LabelCap() const { return designed<TLabel>("LabelCap"); }
TPanel* TFormNVXChildVoid::PanelSysBtn() const { return designed<TPanel>("PanelSysBtn"); }
TShineButton* TFormNVXChildVoid::BtnMin() const { return designed<TShineButton>("BtnMin"); }
TShineButton* TFormNVXChildVoid::BtnRipris() const { return designed<TShineButton>("BtnRipris"); }
TShineButton* TFormNVXChildVoid::BtnClose() const { return designed<TShineButton>("BtnClose"); }
TPanel* TFormNVXChildVoid::PanelCapAid() const { return designed<TPanel>("PanelCapAid"); }
TImage* TFormNVXChildVoid::ImageIcoSA() const { return designed<TImage>("ImageIcoSA"); }
TLayoutSaver* TFormNVXChildVoid::LayoutSaver() const { return designed<TLayoutSaver>("LayoutSaver"); }

void TFormNVXChildVoid::SetChildPattern(TPatternHolder* holder)
{
    // The old holder's free notification is dropped before the new one is registered, so only the
    // current holder can clear m_childPattern through Notification.
    if (m_childPattern)
        RemoveFreeNotification(m_childPattern);
    m_childPattern = holder;
    if (holder)
        FreeNotification(holder);
}

void TFormNVXChildVoid::Notification(TComponent* component, TOperation operation)
{
    TForm::Notification(component, operation);
    // Clears the pointer when the holder is removed, so Prepare and WriteDefinition never hand on
    // a removed holder.
    if (operation == TOperation::Remove && component == m_childPattern)
        m_childPattern = nullptr;
}

// ---------------------------------------------------------------- virtual operations

void TFormNVXChildVoid::AppNotify(TComponent*, const QString&, const Variant&) {}

void TFormNVXChildVoid::Prepare()
{
    // Tells the main window that this window is opening, then gives the child pattern (which may
    // be null) to every pattern panel the form owns directly.
    if (IMainServices* services = MainServices())
        services->BroadcastNotify(this, QStringLiteral("OPEN"), Variant::Null());
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* panel = dynamic_cast<TPatternPanel*>(Components(i)))
            panel->SetPatternHolder(m_childPattern);
}

void TFormNVXChildVoid::LoadState(QIODevice& stream)
{
    // Reads the four-byte record that SaveState writes and discards its value; only a short read
    // is an error.
    char bytes[4];
    if (stream.read(bytes, 4) != 4)
        throw EReadError(QStringLiteral("The window scheme is damaged: a window record is cut short."));
}

void TFormNVXChildVoid::SaveState(QIODevice& stream)
{
    char bytes[4];
    // Always writes a 32-bit zero, so every saved state is exactly four bytes.
    qToLittleEndian<qint32>(0, bytes);
    if (stream.write(bytes, 4) != 4)
        throw EWriteError(QStringLiteral("Stream write error"));
}

QByteArray TFormNVXChildVoid::WriteDefinition()
{
    // The child pattern is the main window's: Prepare gives it again, and a
    // stored reference to it could not be read back into a new window.
    std::vector<TPatternPanel*> patterned;
    // With no child pattern nothing is collected. Only panels holding exactly this holder are
    // detached and later restored; panels with another holder are written as they are.
    for (int i = 0; m_childPattern && i < ComponentCount(); ++i)
        if (auto* panel = dynamic_cast<TPatternPanel*>(Components(i)); panel && panel->PatternHolder() == m_childPattern)
            patterned.push_back(panel);
    for (TPatternPanel* panel : patterned)
        panel->SetPatternHolder(nullptr);
    // The caption strip follows the window (its caption, its state): it is
    // stored as for a window shown normal under its caption, so that a
    // window is stored the same way the first time and every time.
    TLabel* label = LabelCap();
    TPanel* strip = PanelTop();
    const QString labelCaption = label ? label->Caption() : QString();
    const int stripHeight = strip ? strip->Height() : 0;
    // Example: a maximised window has a strip of kMaximizedStripHeight; the strip is written at
    // kStripHeight and set back afterwards.
    if (label)
        label->SetCaption(Caption());
    if (strip)
        strip->SetHeight(kStripHeight);
    // Puts back the holders, the label caption and the strip height. It runs on both the normal
    // path and the exception path, so a failed write leaves the window as it was.
    const auto restore = [&] {
        for (TPatternPanel* panel : patterned)
            panel->SetPatternHolder(m_childPattern);
        if (label)
            label->SetCaption(labelCaption);
        if (strip)
            strip->SetHeight(stripHeight);
    };
    QByteArray definition;
    try {
        definition = WriteComponentRes(QString(), this);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return definition;
}

void TFormNVXChildVoid::ReadDefinition(const QByteArray& definition)
{
    // The existing components are destroyed first, so the stored parts replace the built ones
    // instead of being added beside them; the name-based accessors then find the read components.
    DestroyComponents();
    ReadComponentRes(definition, this);
}

bool TFormNVXChildVoid::IsKindOf(const QString& className) const
{
    // Walks up the class chain, starting with the window's own class, so the name matches the
    // class itself or any ancestor; names are compared exactly.
    for (const TClassInfo* info = &classInfo(); info; info = info->parent())
        if (info->name() == className)
            return true;
    return false;
}

// ---------------------------------------------------------------- handlers

void TFormNVXChildVoid::FormCreate(TObject*)
{
    // Resets the window's flags and sets KindCode to -1. Each owned popup menu is bound so that
    // opening it brings this window to the front.
    Closing = false;
    Modified = false;
    Loading = false;
    KindCode = -1;
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* popup = dynamic_cast<TPopupMenu*>(Components(i)))
            popup->OnPopup.bind(QStringLiteral("PopupBringToFront"),
                                [this](TObject* s) { PopupBringToFront(s); });
}

void TFormNVXChildVoid::FormShow(TObject*) {}

void TFormNVXChildVoid::FormClose(TObject*, TCloseAction& action)
{
    // The layout is saved and handed to the main window only when the layout saver exists. The
    // window is then always freed on close, and OnCloseNotify runs after Closing has been set.
    if (TLayoutSaver* saver = LayoutSaver()) {
        saver->SaveLayout();
        if (IMainServices* services = MainServices())
            services->StoreChildLayout(this, *saver->Stream());
    }
    action = caFree;
    Closing = true;
    OnCloseNotify(this);
}

void TFormNVXChildVoid::FormActivate(TObject*)
{
    UpdateCaptionBar();
}

void TFormNVXChildVoid::FormResize(TObject*)
{
    UpdateCaptionBar();
}

void TFormNVXChildVoid::FormConstrainedResize(TObject*, int&, int&, int&, int&)
{
    // The proposed sizes are left unchanged; only the strip is refreshed.
    UpdateCaptionBar();
}

void TFormNVXChildVoid::UpdateCaptionBar()
{
    // With no components there is no strip to update, as after DestroyComponents and before a
    // definition has been read.
    if (ComponentCount() == 0)
        return;
    try {
        TLabel* label = LabelCap();
        TPanel* strip = PanelTop();
        if (!label || !strip)
            return;
        label->SetCaption(Caption());
        // A maximised window gets a strip of kMaximizedStripHeight and any other state
        // kStripHeight; the height is set only when it differs.
        const int height = WindowState() == wsMaximized ? kMaximizedStripHeight : kStripHeight;
        if (strip->Height() != height)
            strip->SetHeight(height);
    } catch (...) {
        // The strip is a courtesy: a window that lost it still works.
    }
}

void TFormNVXChildVoid::FormKeyDown(TObject*, quint16& key, TShiftState)
{
    if (key == kVkF1 && OnHelpTopic) {
        // Zeroing the key stops any further handling of F1 once a help handler takes it; F2 below
        // works the same way.
        key = 0;
        // The topic is given by the window's class name and the focused control's name, which is
        // empty when the focus is not on a control inside this window.
        OnHelpTopic(ClassName(), helpControlName(activeHelpControl()));
    } else if (key == kVkF2 && OnContextHelp) {
        key = 0;
        // Context help needs a focused control inside this window; without one, the key is still
        // consumed.
        if (QWidget* control = activeHelpControl())
            OnContextHelp(control);
    }
}

QWidget* TFormNVXChildVoid::activeHelpControl() const
{
    QWidget* focus = QApplication::focusWidget();
    // Focus on the form itself or outside it gives null.
    if (!focus || focus == this || !isAncestorOf(focus))
        return nullptr;
    return focus;
}

QString TFormNVXChildVoid::helpControlName(const QWidget* control)
{
    // The nearest named control: inner widgets of a composite (a combo's
    // line edit) have no name of their own.
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        // A platform control's own name is preferred to the widget's object name. The walk ends
        // after the window widget, so names of widgets outside this window are never used.
        if (auto* c = dynamic_cast<const TControl*>(w); c && !c->Name().isEmpty())
            return c->Name();
        if (!w->objectName().isEmpty())
            return w->objectName();
        if (w->isWindow())
            break;
    }
    return QString();
}

void TFormNVXChildVoid::BtnMinClick(TObject*)
{
    // Minimises the window. Restoring comes from either the restore button or a double click on
    // the caption label, and both set the normal state.
    SetWindowState(wsMinimized);
}

void TFormNVXChildVoid::BtnRiprisClick(TObject*)
{
    SetWindowState(wsNormal);
}

void TFormNVXChildVoid::BtnCloseClick(TObject*)
{
    Close();
}

void TFormNVXChildVoid::LabelCapDblClick(TObject*)
{
    SetWindowState(wsNormal);
}

void TFormNVXChildVoid::PopupBringToFront(TObject*)
{
    // Inside an MDI area, the frame is made the active subwindow and raised; a form outside any
    // area raises and activates itself.
    if (QMdiSubWindow* sub = mdiSubWindow()) {
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        sub->raise();
        return;
    }
    raise();
    activateWindow();
}
