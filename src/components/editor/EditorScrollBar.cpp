/*
 * Keeps the editor's copy of one scroll bar and forwards each change to the window's bar when one
 * is bound. SetParam is the single path that stores the range, page and position: the setters go
 * through it, and so do binding a window and handling a request. HandleRequest turns a bar request
 * into a position, lets OnScroll adjust it and stores it.
 */
#include "components/editor/EditorScrollBar.h"

#include "platform/classlib/Exceptions.h"

#include <algorithm>

void TEditorScrollBar::SetParam(int min, int max, int position, int page)
{
    // Throws before any field is assigned, so the bar keeps its previous state.
    if (max < min)
        throw EInvalidOperation(QStringLiteral("Scrollbar property out of range"));
    m_min = min;
    m_max = max;
    m_page = page;
    // Only the range limits the position here; the page is stored as given.
    m_position = std::clamp(position, min, max);
    if (m_window)
        m_window->applyScrollParams(m_min, m_max, m_page, m_position, m_min >= 0 || m_max >= 0, m_page >= 0,
                                    m_position >= 0);
}

void TEditorScrollBar::SetWindow(TScrollBarWindow* window)
{
    m_window = window;
    // A newly bound window receives the current parameters at once.
    if (m_window)
        SetParam(m_min, m_max, m_position, m_page);
}

void TEditorScrollBar::HandleRequest(TScrollCode code, int trackPosition)
{
    int position = m_position;
    switch (code) {
    case TScrollCode::LineUp:
        position -= m_smallChange;
        break;
    case TScrollCode::LineDown:
        position += m_smallChange;
        break;
    case TScrollCode::PageUp:
        position -= m_largeChange;
        break;
    case TScrollCode::PageDown:
        position += m_largeChange;
        break;
    case TScrollCode::ThumbPosition:
    case TScrollCode::ThumbTrack:
        position = trackPosition;
        break;
    case TScrollCode::Top:
        position = m_min;
        break;
    case TScrollCode::Bottom:
        position = m_max;
        break;
    case TScrollCode::EndScroll:
        // The end of a scroll changes nothing and does not call OnScroll.
        return;
    }
    // A bar with a page stops where the page still ends on the last unit.
    const int last = m_page > 0 ? std::max(m_min, m_max - m_page + 1) : m_max;
    position = std::clamp(position, m_min, last);
    if (OnScroll)
        OnScroll(*this, code, position);
    // A value changed by OnScroll is clamped again, but SetParam limits it only to the range, not
    // to the page.
    SetPosition(position);
}
