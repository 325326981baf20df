#pragma once
// TKQCustomEditor: the window of the syntax-colouring text editor, a
// stand-in control over a scroll area that paints the model's runs and
// caret itself and turns Qt's key, mouse and scroll-bar events into the
// model's input. As a control it has the platform's bounds, docking
// alignment, anchors, colour and font (with their Parent* flags), hint,
// cursor, popup menu and events; its colour and font are the ones the
// model paints with. TKQEditor publishes the properties that forms store.

#include "components/editor/EditorModel.h"
#include "platform/controls/QtControl.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QRawFont>
#include <QRect>
#include <QTimer>
#include <QPointF>
#include <array>
#include <vector>
#include <memory>

class QPainter;
class QScrollBar;
class TQtScrollBarWindow;
struct TEnumInfo;

// Sender, the new width and height (a handler may change them), and whether
// the control may take that size.
using TEditorCanResizeEvent = TEvent<TObject*, int&, int&, bool&>;
// Sender, the minimum width and height and the maximum width and height
// (0: no limit), from Constraints; a handler may tighten them.
using TEditorConstrainedResizeEvent = TEvent<TObject*, int&, int&, int&, int&>;
// The docking events, with the dock object as a plain object.
using TEditorDockDropEvent = TEvent<TObject*, TObject*, int, int>;
using TEditorDockOverEvent = TEvent<TObject*, TObject*, int, int, int, bool&>;
using TEditorEndDockEvent = TEvent<TObject*, TObject*, int, int>;
using TEditorGetSiteInfoEvent = TEvent<TObject*, TControl*, QRect&, QPoint, bool&>;
using TEditorStartDockEvent = TEvent<TObject*, TObject*&>;
using TEditorUnDockEvent = TEvent<TObject*, TControl*, TWinControl*, bool&>;

class TKQCustomEditor : public TQtControl<QAbstractScrollArea, TWinControl>, public TEditorModel {
    QV_CLASS(TKQCustomEditor)
    using ControlBase = TQtControl<QAbstractScrollArea, TWinControl>;

public:
    explicit TKQCustomEditor(TComponent* owner = nullptr);
    ~TKQCustomEditor() override;

    TEditorBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TEditorBorderStyle style);
    TEditorScrollBars ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(TEditorScrollBars bars);
    // The border is drawn sunken while Ctl3D is on, plain otherwise.
    void SetCtl3D(bool on);

    // The control's colour and font are what the model paints with.
    TColor Color() const override { return TControl::Color(); }
    void SetColor(TColor color) override { TControl::SetColor(color); }
    TFont* Font() override { return TControl::Font(); }
    const TFont* Font() const { return TControl::Font(); }
    const TFont& editorFont() const override { return *TControl::Font(); }
    using TControl::SetFont;
    using TEditorModel::SetFont;

    // The client area is the text area inside the border and scroll bars.
    using TEditorModel::ClientWidth;
    using TEditorModel::ClientHeight;
    void SetClientWidth(int width) { SetWidth(width + Width() - ClientWidth()); }
    void SetClientHeight(int height) { SetHeight(height + Height() - ClientHeight()); }

    // Kept for stored streams: there is no docking, and a control without
    // children has nothing to size itself to.
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on) { m_autoSize = on; }
    bool UseDockManager() const { return m_useDockManager; }
    void SetUseDockManager(bool on) { m_useDockManager = on; }
    bool DockSite() const { return m_dockSite; }
    void SetDockSite(bool on) { m_dockSite = on; }

    // Asked before every change of size (not while reading a stream).
    TEditorCanResizeEvent OnCanResize;
    TEditorConstrainedResizeEvent OnConstrainedResize;
    // Kept for stored streams; they never fire, as there is no docking.
    TEditorDockDropEvent OnDockDrop;
    TEditorDockOverEvent OnDockOver;
    TEditorEndDockEvent OnEndDock;
    TEditorGetSiteInfoEvent OnGetSiteInfo;
    TEditorStartDockEvent OnStartDock;
    TEditorUnDockEvent OnUnDock;

    void SetBounds(int left, int top, int width, int height) override;

    // The platform's input entry points run the editor's handling, which
    // fires the control's events on the way (key codes are virtual keys).
    bool KeyDown(quint16& key, TShiftState shift) override;
    bool KeyPress(QChar& key) override;
    using TWinControl::KeyUp;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClick() override;
    // The editor recalculates its metrics on a resize but does not fire
    // OnResize.
    void Resize() override {}

    // The platform's cut, copy and paste requests: posted as commands.
    void cut();
    void copy();
    void paste();

    void Loaded() override;

    static const TEnumInfo& borderStyleNames();
    static const TEnumInfo& scrollBarsNames();
    static const TEnumInfo& blockFormatNames();

protected:
    // Qt events
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;

    // Control hooks
    void colorChanged() override;
    void fontChanged() override;
    void widgetResized() override;

    // Model hooks
    TObject* eventSender() override { return static_cast<TControl*>(this); }
    bool isComponentLoading() const override { return isLoading(); }
    bool measureFont(int& charWidth, int& rowHeight) override;
    void viewInvalidateAll() override;
    void viewInvalidateLines(int firstLine, int lastLine) override;
    void viewScrolled(int rows) override;
    void viewCaretMoved() override;
    void viewHideCaret() override;
    void viewShowCaret() override;
    void viewBeep() override;
    void viewSetAutoScroll(bool on) override;
    void viewTakeFocus() override;
    bool viewIsShowing() const override;
    void viewRefused(const QString& message) override;
    void viewFontChanged() override;
    void viewPostCommand(int command) override;
    void platformKeyDown(int& key, TEditShift shift) override;
    void platformKeyPress(QChar& character) override;
    void platformKeyUp(int& key, TEditShift shift) override;
    void platformMouseDown(TEditMouseButton button, TEditShift shift, int x, int y) override;
    void platformMouseMove(TEditShift shift, int x, int y) override;
    void platformMouseUp(TEditMouseButton button, TEditShift shift, int x, int y) override;
    void platformDblClick() override;

private:
    void applyFrame();
    void applyScrollBars();
    // The model's client area from the viewport (or, while hidden, from
    // what the viewport will be: Qt lays it out only when shown).
    void updateClientSize();
    void onBarAction(bool vertical, int action);
    QRect caretRect() const;
    // The font of a style, and its raw form for drawing glyphs by index.
    struct StyledFont {
        QFont font;
        QRawFont raw;
        bool ready = false;
    };
    const StyledFont& styledFont(TFontStyles style);
    void drawRun(QPainter& painter, const TTextRun& run, int x, int y, int baseline);

    TEditorBorderStyle m_borderStyle = TEditorBorderStyle::bsSingle;
    TEditorScrollBars m_scrollBars = TEditorScrollBars::ssBoth;
    bool m_autoSize = false;
    bool m_useDockManager = false;
    bool m_dockSite = false;
    bool m_leftPressedInside = false;
    std::unique_ptr<TQtScrollBarWindow> m_horzWindow;
    std::unique_ptr<TQtScrollBarWindow> m_vertWindow;
    QTimer m_autoScrollTimer;
    QTimer m_blinkTimer;
    bool m_blinkOn = true;
    int m_caretHidden = 0;
    QRect m_caretRect;
    std::array<StyledFont, 16> m_styledFonts;
    // Buffers of the glyph runs: indexes, and cell positions (i * CharWidth).
    std::vector<quint32> m_glyphs;
    std::vector<QPointF> m_glyphPositions;
};

class TKQEditor : public TKQCustomEditor {
    QV_CLASS(TKQEditor)
public:
    explicit TKQEditor(TComponent* owner = nullptr) : TKQCustomEditor(owner) {}
};

// Registers the editor for creation by class name from component streams.
void registerEditorClasses();
