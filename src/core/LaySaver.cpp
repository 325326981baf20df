/*
 * Implements TLayoutSaver: CollectLayout turns the window's state, bounds and splitter pane sizes
 * into name=value lines, ApplyLayout reads them back onto the window, and SaveLayout and
 * LoadLayout move those lines through a given device or the saver's own QBuffer. Collecting and
 * applying both walk the panes through forEachPane, so panes are matched by the names they were
 * written with. The lines object is shared state: LoadLayout fills it before ApplyLayout reads it,
 * and CollectLayout empties it before filling it.
 */
#include "core/LaySaver.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Exceptions.h"

#include <QMdiSubWindow>
#include <QSplitter>
#include <QWidget>

// The defaults given here (16, 16, false) match the member initializers in the header.
QV_DEFINE_CLASS(TLayoutSaver, TComponent, [](TClassBuilder<TLayoutSaver>& b) {
    b.integer(QStringLiteral("OffsetTop"), &TLayoutSaver::OffsetTop, &TLayoutSaver::SetOffsetTop, 16);
    b.integer(QStringLiteral("OffsetBottom"), &TLayoutSaver::OffsetBottom, &TLayoutSaver::SetOffsetBottom, 16);
    b.boolean(QStringLiteral("AllowMax"), &TLayoutSaver::AllowMax, &TLayoutSaver::SetAllowMax, false);
})

namespace {

const QString kState = QStringLiteral("Form.State");
const QString kPosition = QStringLiteral("Form.Position");
const QString kSize = QStringLiteral("Form.Size");
const QString kMaximized = QStringLiteral("MAXIM");
const QString kNormal = QStringLiteral("NORMAL");

QString pair(int a, int b)
{
    // For example, pair(10, 20) gives "10,20", the form that readPair splits again.
    return QString::number(a) + u',' + QString::number(b);
}

int toInteger(const QString& text)
{
    bool ok = false;
    // The text is trimmed, so " 20" is accepted. Text such as "abc", or a value out of int range,
    // leaves ok false and raises EConvertError.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

// Reads "a,b" into the two numbers; a value without a comma leaves them.
bool readPair(const QString& value, int& a, int& b)
{
    const qsizetype comma = value.indexOf(u',');
    if (comma < 0)
        return false;
    // Both parts are converted before either output is assigned, so a bad second part throws with
    // a and b unchanged. The split is at the first comma, so "1,2,3" fails on "2,3".
    const int first = toInteger(value.left(comma));
    const int second = toInteger(value.mid(comma + 1));
    a = first;
    b = second;
    return true;
}

} // namespace

TLayoutSaver::TLayoutSaver(TComponent* owner) : TComponent(owner)
{
    // The buffer is opened once here, so SaveLayout and LoadLayout only need to seek it.
    m_stream.open(QIODevice::ReadWrite);
}

QWidget* TLayoutSaver::Form() const
{
    if (m_form)
        return m_form;
    // An owner that is not a QWidget gives nullptr, and collecting or applying then does nothing.
    return Owner() ? dynamic_cast<QWidget*>(Owner()) : nullptr;
}

QWidget* TLayoutSaver::window() const
{
    QWidget* form = Form();
    if (form == nullptr)
        return nullptr;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        return sub;
    return form;
}

QWidget* TLayoutSaver::FindSplitterControl(QSplitter* splitter, int index)
{
    if (splitter == nullptr || index < 0 || index >= splitter->count())
        return nullptr;
    QWidget* pane = splitter->widget(index);
    return pane->isHidden() || !pane->isEnabled() ? nullptr : pane;
}

// Calls visit(splitter, index, pane, lineName) for every pane that takes part.
template <class Visit>
void TLayoutSaver::forEachPane(QWidget* form, Visit visit) const
{
    int position = 0;
    const auto splitters = form->findChildren<QSplitter*>();
    for (QSplitter* splitter : splitters) {
        // position advances for every slot, skipped panes included, so an unnamed pane keeps its
        // own number. With a hidden pane in slot 1, the pane in slot 2 is still "Comp2".
        for (int i = 0; i < splitter->count(); ++i, ++position) {
            QWidget* pane = FindSplitterControl(splitter, i);
            if (pane == nullptr)
                continue;
            const QString name =
                pane->objectName().isEmpty() ? QStringLiteral("Comp") + QString::number(position) : pane->objectName();
            visit(splitter, i, pane, name);
        }
    }
}

void TLayoutSaver::CollectLayout()
{
    m_lines.Clear();
    QWidget* win = window();
    if (win == nullptr)
        return;
    int left = win->x();
    int top = win->y();
    int width = win->width();
    int height = win->height();
    if (win->isMaximized()) {
        m_lines.Add(kState + u'=' + kMaximized);
        // Example with offsets 16 and 16: a maximized window at 0,0 of 1280x1000 is stored as
        // position 8,16 and size 1260x968.
        left += 8;
        top += m_offsetTop;
        width -= 20;
        height -= m_offsetTop + m_offsetBottom;
    } else {
        m_lines.Add(kState + u'=' + kNormal);
    }
    m_lines.Add(kPosition + u'=' + pair(left, top));
    m_lines.Add(kSize + u'=' + pair(width, height));
    forEachPane(Form(), [this](QSplitter*, int, QWidget* pane, const QString& name) {
        m_lines.Add(name + u'=' + pair(pane->width(), pane->height()));
    });
}

void TLayoutSaver::ApplyLayout()
{
    QWidget* win = window();
    if (win == nullptr)
        return;
    // Everything is read before anything changes, so that a bad number
    // leaves the window as it was.
    int left = win->x();
    int top = win->y();
    int width = win->width();
    int height = win->height();
    // When a pair cannot be read, the window's current value stays as the fallback.
    readPair(m_lines.Values(kPosition), left, top);
    readPair(m_lines.Values(kSize), width, height);

    struct PaneSize {
        QSplitter* splitter;
        int index;
        int size;
    };
    std::vector<PaneSize> panes;
    forEachPane(Form(), [&](QSplitter* splitter, int index, QWidget*, const QString& name) {
        const int line = m_lines.IndexOfName(name);
        int w = 0;
        int h = 0;
        // Only panes whose line exists and holds a comma are resized. The stored size is taken
        // along the splitter's orientation.
        if (line >= 0 && readPair(m_lines.ValueFromIndex(line), w, h))
            panes.push_back({splitter, index, splitter->orientation() == Qt::Horizontal ? w : h});
    });

    if (m_allowMax && m_lines.Values(kState) == kMaximized) {
        // The other state flags are kept and only minimized is cleared. The stored bounds are not
        // applied in this branch.
        win->setWindowState((win->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    } else {
        win->setWindowState(win->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        win->move(left, top);
        win->resize(width, height);
    }
    // Panes of one splitter are listed together.
    for (std::size_t i = 0; i < panes.size();) {
        // forEachPane visits all panes of one splitter in a row, so consecutive entries with the
        // same splitter form one setSizes call.
        QSplitter* splitter = panes[i].splitter;
        QList<int> sizes = splitter->sizes();
        // The index is within sizes, because FindSplitterControl checked it against count() during
        // the visit.
        for (; i < panes.size() && panes[i].splitter == splitter; ++i)
            sizes[panes[i].index] = qMax(panes[i].size, 0);
        splitter->setSizes(sizes);
    }
}

void TLayoutSaver::SaveLayout(QIODevice* stream)
{
    CollectLayout();
    if (stream) {
        m_lines.SaveToStream(*stream);
        return;
    }
    // Clearing the buffer first keeps the tail of an earlier, longer layout from staying behind
    // the new lines.
    m_stream.buffer().clear();
    m_stream.seek(0);
    m_lines.SaveToStream(m_stream);
    // Rewinding leaves the buffer ready to be read from its start.
    m_stream.seek(0);
}

void TLayoutSaver::LoadLayout(QIODevice* stream)
{
    if (stream) {
        m_lines.LoadFromStream(*stream);
    } else {
        // Seeking to 0 reads the whole own stream, wherever an earlier read or write left it.
        m_stream.seek(0);
        m_lines.LoadFromStream(m_stream);
    }
    ApplyLayout();
}
