#pragma once
// TKQCustomEditor: the window of the syntax-colouring text editor, a scroll
// area that paints the model's runs and caret itself and turns Qt's key,
// mouse and scroll-bar events into the model's input. TKQEditor publishes
// the properties that forms store.

#include "components/editor/EditorModel.h"
#include "platform/classlib/Component.h"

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

class TKQCustomEditor : public TQtComponent<QAbstractScrollArea>, public TEditorModel {
    QV_CLASS(TKQCustomEditor)
public:
    explicit TKQCustomEditor(TComponent* owner = nullptr);
    ~TKQCustomEditor() override;

    TEditorBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TEditorBorderStyle style);
    TEditorScrollBars ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(TEditorScrollBars bars);
    bool Ctl3D() const { return m_ctl3D; }
    void SetCtl3D(bool on);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool on) { setEnabled(on); }
    bool TabStop() const { return focusPolicy() != Qt::ClickFocus && focusPolicy() != Qt::NoFocus; }
    void SetTabStop(bool on) { setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus); }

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
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;

    // Model hooks
    TObject* eventSender() override { return this; }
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

private:
    void applyFrame();
    void applyScrollBars();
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
    TEditShift shiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) const;

    TEditorBorderStyle m_borderStyle = TEditorBorderStyle::bsSingle;
    TEditorScrollBars m_scrollBars = TEditorScrollBars::ssBoth;
    bool m_ctl3D = true;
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
