#pragma once
// TCustomForm / TForm: the root of a stored window. A form is a top-level
// QWidget, or the content of an MDI sub-window that the main window puts it
// in; then Left, Top, Width and Height are the sub-window's frame and
// ClientWidth / ClientHeight the form's own area.
//
// OnCreate is fired by DoCreate, which a form class calls at the end of
// its constructor (after its designed components exist). OnShow, OnHide,
// OnClose (with the close action), OnCloseQuery, OnActivate, OnDeactivate
// and OnPaint follow the window. With KeyPreview the form sees the keys of
// all its controls before they do.

#include "platform/controls/QtControl.h"

#include <QWidget>

class QMdiSubWindow;
class TMainMenu;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = TEvent<TObject*, TCloseAction&>;
using TCloseQueryEvent = TEvent<TObject*, bool&>;
using TConstrainedResizeEvent = TEvent<TObject*, int&, int&, int&, int&>;

enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
extern const TEnumInfo kBorderIconsInfo;
using TBorderIcons = quint32;
constexpr TBorderIcons kDefaultBorderIcons = (1u << biSystemMenu) | (1u << biMinimize) | (1u << biMaximize);

// Modal results of forms and buttons.
enum : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
             mrAll = 8, mrNoToAll = 9, mrYesToAll = 10 };
extern const TIdentMap kModalResultIdents;

class TCustomForm : public TQtControl<QWidget, TWinControl> {
    QV_CLASS(TCustomForm)
public:
    explicit TCustomForm(TComponent* owner = nullptr);
    ~TCustomForm() override;

    // Fires OnCreate; form classes call it once their components exist.
    void DoCreate();

    void SetText(const QString& s) override;

    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TFormBorderStyle style);
    TBorderIcons BorderIcons() const { return m_borderIcons; }
    void SetBorderIcons(TBorderIcons icons);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int w);
    TFormStyle FormStyle() const { return m_formStyle; }
    void SetFormStyle(TFormStyle style) { m_formStyle = style; }
    TPosition Position() const { return m_position; }
    void SetPosition(TPosition p) { m_position = p; }
    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);
    bool KeyPreview() const { return m_keyPreview; }
    void SetKeyPreview(bool on);
    bool AutoScroll() const { return m_autoScroll; }
    void SetAutoScroll(bool on) { m_autoScroll = on; }
    TWinControl* ActiveControl() const;
    void SetActiveControl(TWinControl* control);
    TMainMenu* Menu() const { return m_menu; }
    void SetMenu(TMainMenu* menu);
    // Stored by the platform's designer; kept as read.
    int PixelsPerInch() const { return m_pixelsPerInch; }
    void SetPixelsPerInch(int v) { m_pixelsPerInch = v; }
    int TextHeight() const { return m_textHeight; }
    void SetTextHeight(int v) { m_textHeight = v; }
    bool Scaled() const { return m_scaled; }
    void SetScaled(bool on) { m_scaled = on; }
    bool OldCreateOrder() const { return m_oldCreateOrder; }
    void SetOldCreateOrder(bool on) { m_oldCreateOrder = on; }

    // --- Modal use ---
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result);
    // Shows the form modally and returns its ModalResult.
    int ShowModal();
    // Asks OnCloseQuery, then closes with the OnClose action.
    void Close();
    bool CloseQuery();

    // The MDI sub-window the form is shown in, or nullptr.
    QMdiSubWindow* mdiSubWindow() const;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TPaintEvent OnPaint;
    TConstrainedResizeEvent OnConstrainedResize;

    // Key preview: true when the form's handlers consumed the key.
    bool previewKeyDown(quint16& key, TShiftState shift);
    bool previewKeyPress(QChar& key);
    bool previewKeyUp(quint16& key, TShiftState shift);

    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    QRect AlignRect() const override;

protected:
    bool captionFollowsName() const override { return true; }
    QRect widgetBounds() const override;
    void setWidgetGeometry(int left, int top, int width, int height) override;
    void widgetResized() override;
    void visibilityChanged() override;
    bool event(QEvent* e) override;
    void Notification(TComponent* component, TOperation operation) override;

    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void applyWindowFlags();
    void placeOnFirstShow();

    TFormBorderStyle m_borderStyle = fbsSizeable;
    TBorderIcons m_borderIcons = kDefaultBorderIcons;
    int m_borderWidth = 0;
    TFormStyle m_formStyle = fsNormal;
    TPosition m_position = poDesigned;
    TWindowState m_windowState = wsNormal;
    bool m_keyPreview = false;
    bool m_autoScroll = true;
    TWinControl* m_activeControl = nullptr;
    TMainMenu* m_menu = nullptr;
    int m_pixelsPerInch = 96;
    int m_textHeight = 13;
    bool m_scaled = true;
    bool m_oldCreateOrder = false;
    int m_modalResult = mrNone;
    bool m_shownOnce = false;
    bool m_created = false;
    class QEventLoop* m_modalLoop = nullptr;
};

// The form class the forms of the program derive from.
class TForm : public TCustomForm {
    QV_CLASS(TForm)
public:
    explicit TForm(TComponent* owner = nullptr);
};

// The form of a control, or nullptr.
TCustomForm* GetParentForm(const TControl* control);
