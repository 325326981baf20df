/*
 * Connects a TFileDrag component to its owner's Qt widget. A private event filter, installed on
 * that widget at construction, watches drag-enter, drag-move and drop events and takes them only
 * when they carry local file URLs. It then hands the paths of a drop to HandleDrop, which rebuilds
 * the three string lists and the count from scratch before firing OnDrop, so a handler sees one
 * consistent set. The enable flag is read by the filter on every event and is mirrored into the
 * widget's acceptDrops setting.
 */
#include "components/trees/Filedrag.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/controls/Control.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

QV_DEFINE_CLASS(TFileDrag, TComponent, [](TClassBuilder<TFileDrag>& b) {
    b.boolean(QStringLiteral("EnableDrop"), &TFileDrag::EnableDrop, &TFileDrag::SetEnableDrop, true);
    b.event(QStringLiteral("OnDrop"), &TFileDrag::OnDrop);
})

namespace {
// The local files a drag carries; empty when it carries anything else.
QStringList localFiles(const QMimeData* mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}
} // namespace

// Watches the owner's window for drags and drops of files.
class TFileDrag::Filter : public QObject {
public:
    explicit Filter(TFileDrag* owner) : m_owner(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // With drops off, events go to the base filter, which consumes nothing, so the widget
        // handles them as if no filter were installed.
        if (!m_owner->m_enableDrop)
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            // Returning false lets the widget handle drags that carry no local files, such as
            // plain text, in its own way.
            if (localFiles(drag->mimeData()).isEmpty())
                return false;
            // Accepting enter and move events is what makes Qt go on to deliver the Drop event to
            // this widget.
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QStringList files = localFiles(drop->mimeData());
            if (files.isEmpty())
                return false;
            drop->acceptProposedAction();
            m_owner->HandleDrop(files);
            return true;
        }
        default: return QObject::eventFilter(watched, event);
        }
    }

private:
    TFileDrag* m_owner;
};

TFileDrag::TFileDrag(TComponent* owner) : TComponent(owner), m_filter(std::make_unique<Filter>(this))
{
    // Only a windowed control with a widget can take drops. m_window is a QPointer, so it becomes
    // null if the widget dies first, and the destructor checks for that.
    if (auto* control = dynamic_cast<TWinControl*>(owner); control && control->widget()) {
        m_window = control->widget();
        m_window->installEventFilter(m_filter.get());
    } else {
        m_enableDrop = false;
    }
    // Runs on both branches to push the flag into the widget's acceptDrops, or only to store it
    // when there is no window.
    SetEnableDrop(m_enableDrop);
}

TFileDrag::~TFileDrag()
{
    if (m_window) {
        m_window->removeEventFilter(m_filter.get());
        m_window->setAcceptDrops(false);
    }
}

void TFileDrag::SetEnableDrop(bool on)
{
    m_enableDrop = on;
    if (m_window)
        m_window->setAcceptDrops(on);
}

void TFileDrag::HandleDrop(const QStringList& files)
{
    m_nameWithPath.Clear();
    m_nameOnly.Clear();
    m_extension.Clear();
    m_fileCount = int(files.size());
    for (const QString& file : files) {
        m_nameWithPath.Add(file);
        // Takes the later of the last '/' and '\\'. When neither is present both give -1 and the
        // name is the whole string. For example, "C:\dir/a.tar.gz" gives slash 6, name "a.tar.gz",
        // point 1 and extension "tar.gz".
        const qsizetype slash = std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')));
        const QString name = file.mid(slash + 1);
        m_nameOnly.Add(name);
        const qsizetype point = name.indexOf(QLatin1Char('.'));
        m_extension.Add(point < 0 ? QString() : name.mid(point + 1));
    }
    OnDrop(this);
}
