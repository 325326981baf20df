#pragma once
// TEditorScrollBar: the editor's own record of one scroll bar (range, page,
// position, steps). It clamps the position into the range and hands every
// change to the window's bar when it is bound to one.

#include <functional>

enum class TEditorScrollBarKind { Horizontal, Vertical };

// Requests a window's scroll bar makes.
enum class TScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Top, Bottom, EndScroll };

// The window's scroll bar, as the editor drives it. The range is sent only
// when the minimum or maximum is not negative, the page and position only
// when not negative.
class TScrollBarWindow {
public:
    virtual ~TScrollBarWindow() = default;
    virtual void applyScrollParams(int min, int max, int page, int position, bool sendRange, bool sendPage,
                                   bool sendPosition) = 0;
};

class TEditorScrollBar {
public:
    explicit TEditorScrollBar(TEditorScrollBarKind kind) : m_kind(kind) {}

    TEditorScrollBarKind Kind() const { return m_kind; }
    int Position() const { return m_position; }
    int Min() const { return m_min; }
    int Max() const { return m_max; }
    int Page() const { return m_page; }
    int SmallChange() const { return m_smallChange; }
    int LargeChange() const { return m_largeChange; }

    void SetPosition(int position) { SetParam(m_min, m_max, position, m_page); }
    void SetMin(int min) { SetParam(min, m_max, m_position, m_page); }
    void SetMax(int max) { SetParam(m_min, max, m_position, m_page); }
    void SetPage(int page) { SetParam(m_min, m_max, m_position, page); }
    void SetSmallChange(int change) { m_smallChange = change; }
    void SetLargeChange(int change) { m_largeChange = change; }
    // Raises EInvalidOperation ("Scrollbar property out of range") when max < min.
    void SetParam(int min, int max, int position, int page);

    // The window's bar, or nullptr when this bar is not shown.
    void SetWindow(TScrollBarWindow* window);
    TScrollBarWindow* Window() const { return m_window; }

    // A request from the window's bar: the new position is computed, clamped
    // to the positions that still show a full page, handed to OnScroll
    // (which may change it) and stored.
    void HandleRequest(TScrollCode code, int trackPosition);
    std::function<void(TEditorScrollBar&, TScrollCode, int& newPosition)> OnScroll;

private:
    TEditorScrollBarKind m_kind;
    int m_position = 0;
    int m_min = 0;
    int m_max = 0;
    int m_page = 0;
    int m_smallChange = 1;
    int m_largeChange = 1;
    TScrollBarWindow* m_window = nullptr;
};
