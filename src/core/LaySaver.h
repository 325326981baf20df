#pragma once
// TLayoutSaver: turns a window's state, position, size and splitter
// positions into text lines and back. It is owned by the form it serves.
//
// Layout text (lines ended by CR LF, code page 1252):
//   Form.State=MAXIM or Form.State=NORMAL
//   Form.Position=left,top
//   Form.Size=width,height
//   one line per splitter pane: name=width,height
// A maximized window stores bounds derived from the maximized ones (left + 8,
// top + OffsetTop, width - 20, height - OffsetTop - OffsetBottom), so that
// it opens at a sensible place when it is not maximized again.
//
// Splitters: Qt has QSplitter, whose child widgets (the panes) are resized
// by dragging the handles between them, where the class library has
// separate splitter controls, each resizing the one control beside it. A
// pane of a QSplitter plays that control's part: every pane of every
// QSplitter inside the form gets a line, in the order the form's widget
// tree lists the splitters and each splitter lists its panes. The line's
// name is the pane's objectName, or "Comp" followed by the pane's position
// among all the form's splitter panes when it has none. A pane that is
// hidden or disabled gives no line and takes none (FindSplitterControl).
// Applying sets the pane's size along the splitter through
// QSplitter::setSizes (width for a horizontal splitter, height for a
// vertical one).
//
// The form: the window given with SetForm, else the owner when it is a
// widget (TQtComponent). When the form sits in a QMdiSubWindow, state and
// bounds are those of the sub-window.

#include "platform/classlib/Component.h"
#include "platform/classlib/StringList.h"

#include <QBuffer>
#include <QPointer>
#include <QString>
#include <QWidget>

class QIODevice;
class QSplitter;

class TLayoutSaver : public TComponent {
    QV_CLASS(TLayoutSaver)
public:
    explicit TLayoutSaver(TComponent* owner = nullptr);

    // --- Published ---
    int OffsetTop() const { return m_offsetTop; }
    void SetOffsetTop(int value) { m_offsetTop = value; }
    int OffsetBottom() const { return m_offsetBottom; }
    void SetOffsetBottom(int value) { m_offsetBottom = value; }
    // Whether a stored maximized state is applied (otherwise the window
    // opens in normal state at the stored bounds).
    bool AllowMax() const { return m_allowMax; }
    void SetAllowMax(bool value) { m_allowMax = value; }

    // The widget whose layout is kept (see above).
    void SetForm(QWidget* form) { m_form = form; }
    QWidget* Form() const;

    // The work lines of the last collect or load.
    TStringList& Lines() { return m_lines; }

    // Builds the layout lines from the form.
    void CollectLayout();
    // Applies the layout lines to the form. A value without a comma leaves
    // the numbers as they are; a part that is not a number raises
    // EConvertError.
    void ApplyLayout();
    // Collects and writes the lines at the stream's position; without a
    // stream into the saver's own stream, which then holds just the lines
    // and is positioned at its start for the form's owner to read.
    void SaveLayout(QIODevice* stream = nullptr);
    // Reads the lines from the stream's position to its end (without a
    // stream the whole own stream) and applies them.
    void LoadLayout(QIODevice* stream = nullptr);
    QBuffer* Stream() { return &m_stream; }

    // The pane at `index` of the splitter when it takes part in the layout
    // (visible and enabled), else nullptr.
    static QWidget* FindSplitterControl(QSplitter* splitter, int index);

private:
    QWidget* window() const;
    template <class Visit>
    void forEachPane(QWidget* form, Visit visit) const;

    int m_offsetTop = 16;
    int m_offsetBottom = 16;
    bool m_allowMax = false;
    QPointer<QWidget> m_form;
    TStringList m_lines;
    QBuffer m_stream;
};
