#pragma once
// TFormNVXChildVoid: the base of every window shown inside the main window
// (table and query windows, data forms, analysis modules and the analysis
// windows). It lives in the main window's MDI area and gives its windows one
// look: while the window is maximized the MDI frame shows no title bar and
// the window's own caption strip (PanelTop, 18 pixels high) shows the
// caption with minimize, restore and close buttons; otherwise the strip is
// one pixel high under the sub-window's ordinary title bar.
//
// The window is built from stand-in controls because windows derived from
// it are stored whole in component streams: its designed components are
// found by name (a window re-read from a stream has new ones) and its
// handlers are published by name, so that stored events bind to them.
//
// The main window attaches each new window (ChildPattern, OnCloseNotify,
// OnHelpTopic, OnContextHelp, Opener, KindCode), prepares it, broadcasts to
// it through AppNotify and keeps it in window schemes through SaveState and
// LoadState.
//
// A window that opens still at the base's designed size (within its own
// size limits: its class gave it no size of its own, no stored layout was
// applied) opens at the working
// size of the client area instead (WindowSize.h), so that it shows a useful
// part of its grid.

#include "platform/controls/Form.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

class QIODevice;
class QWidget;
class TImage;
class TLabel;
class TLayoutSaver;
class TPanel;
class TPatternHolder;
class TShineButton;
class Variant;

class TFormNVXChildVoid : public TForm {
    QV_CLASS(TFormNVXChildVoid)
public:
    static constexpr int kDesignedWidth = 400;
    static constexpr int kDesignedHeight = 320;
    static constexpr int kStripHeight = 1;
    static constexpr int kMaximizedStripHeight = 18;
    // Tag of the caption strip: run-time design leaves it alone.
    static constexpr int kCaptionStripTag = -2;

    // Builds the designed window and fires OnCreate.
    explicit TFormNVXChildVoid(TComponent* owner = nullptr);
    ~TFormNVXChildVoid() override;

    // --- Designed components (nullptr when a stream replaced them by none) ---
    TPanel* PanelTop() const;
    TLabel* LabelCap() const;
    TPanel* PanelSysBtn() const;
    TShineButton* BtnMin() const;
    TShineButton* BtnRipris() const;
    TShineButton* BtnClose() const;
    TPanel* PanelCapAid() const;
    TImage* ImageIcoSA() const;
    TLayoutSaver* LayoutSaver() const;

    // --- Fields set by the main window, or by the window itself ---
    // The background of the window's pattern panels (not owned).
    TPatternHolder* ChildPattern() const { return m_childPattern; }
    void SetChildPattern(TPatternHolder* holder);
    // The main window, or the dataset window that opened this one (not owned).
    QWidget* Opener() const { return m_opener; }
    void SetOpener(QWidget* opener) { m_opener = opener; }
    // Called at the end of closing.
    TNotifyEvent OnCloseNotify;
    // F1: the window's class name and the active control's name.
    TEvent<QString, QString> OnHelpTopic;
    // F2: the active control.
    TEvent<QWidget*> OnContextHelp;
    // -1 until the main window sets it; 30 table ... 38 record grouping.
    int KindCode = -1;
    bool Closing = false;
    // The window's stored definition changed since it was last stored.
    bool Modified = false;
    // Set while a window scheme is restored.
    bool Loading = false;

    // --- Virtual operations ---
    // A broadcast of the main window; the base does nothing.
    virtual void AppNotify(TComponent* sender, const QString& action, const Variant& parms);
    // Broadcasts "OPEN" for this window, then gives every pattern panel of
    // the window ChildPattern.
    virtual void Prepare();
    // The window's record in a window scheme: the base reads 4 bytes and
    // writes a 32-bit zero. A subclass that keeps more overrides both.
    virtual void LoadState(QIODevice& stream);
    virtual void SaveState(QIODevice& stream);
    // The window's definition as its project object stores it: the whole
    // window as a component stream with an empty resource name. Table and
    // query windows store their own definition form instead.
    virtual QByteArray WriteDefinition();
    // Settles work the window holds but has not stored yet (data typed into
    // it), asking the user, before its definition is stored and its
    // datasets closed; false when that work stays pending. The base has none.
    virtual bool SettlePendingEdits() { return true; }
    // Reads a definition that WriteDefinition made into this window: the
    // base frees the designed components and reads the whole window from
    // the component stream. Errors of the stream are raised.
    virtual void ReadDefinition(const QByteArray& definition);
    // Whether the window is, or derives from, the class of that name (the
    // window classes of later subsystems are known to the main window by
    // name only).
    bool IsKindOf(const QString& className) const;

    // --- Published handlers (subclasses call the inherited ones) ---
    virtual void FormCreate(TObject* sender);
    virtual void FormShow(TObject* sender);
    virtual void FormClose(TObject* sender, TCloseAction& action);
    virtual void FormActivate(TObject* sender);
    virtual void FormResize(TObject* sender);
    virtual void FormConstrainedResize(TObject* sender, int& minWidth, int& minHeight, int& maxWidth,
                                       int& maxHeight);
    virtual void FormKeyDown(TObject* sender, quint16& key, TShiftState shift);
    virtual void BtnMinClick(TObject* sender);
    virtual void BtnRiprisClick(TObject* sender);
    virtual void BtnCloseClick(TObject* sender);
    virtual void LabelCapDblClick(TObject* sender);
    // The popup event of the window's popup menus: brings the window to the front.
    virtual void PopupBringToFront(TObject* sender);

    // Shows the caption in LabelCap and sizes PanelTop by the window state.
    void UpdateCaptionBar();
    // The control that has the focus inside the window, or nullptr, and
    // its name as the help services take it.
    QWidget* activeHelpControl() const;
    static QString helpControlName(const QWidget* control);

protected:
    // For subclasses: builds the designed window without firing OnCreate;
    // the subclass calls DoCreate at the end of its own constructor. A
    // window made only to have a stored definition read into it may leave
    // out the designed parts (caption strip, layout saver): reading frees
    // them anyway. Its own settings and handlers are still made.
    TFormNVXChildVoid(TComponent* owner, bool fireCreate, bool buildParts = true);
    void Notification(TComponent* component, TOperation operation) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildDesign(bool withParts);
    void buildParts();
    void publishHandlers();
    void enterMdiArea();
    void takeWorkingSize();
    template <class T>
    T* designed(const char* name) const;

    TPatternHolder* m_childPattern = nullptr;
    QPointer<QWidget> m_opener;
    bool m_sizeChecked = false;
};

// While one lives, child windows are made only to have a stored definition
// read into them (ReadDefinition frees what they were designed with), so a
// window may leave out designed sample parts that are costly to build.
class TDefinitionReadScope {
public:
    TDefinitionReadScope();
    ~TDefinitionReadScope();
    TDefinitionReadScope(const TDefinitionReadScope&) = delete;
    TDefinitionReadScope& operator=(const TDefinitionReadScope&) = delete;
    static bool Active();
};

// Registers the base child window for component streams.
void registerChildWinClasses();
