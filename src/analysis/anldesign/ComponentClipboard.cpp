/*
 * Copies components to the system clipboard as component streams under kComponentMimeType, and
 * reads them back for pasting. ReadPastedComponent reads the bytes with a reader restricted to
 * local references. Its class filter is PasteRefusal, which admits only a single root record of an
 * allowed class. The pasted component gets a fresh "Component" name, and its stored name is
 * returned beside it. Failures of any kind come back as an error text instead of an exception.
 */
#include "analysis/anldesign/ComponentClipboard.h"

#include "analysis/anldesign/NameRules.h"
#include "platform/classlib/Component.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Reader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QByteArray ComponentClipboardData(TComponent* component) { return WriteComponent(component); }

void CopyComponentToClipboard(TComponent* component)
{
    // Written first: a component a stream cannot hold throws, and then no
    // mime data may be left behind unowned.
    const QByteArray data = ComponentClipboardData(component);
    auto* mime = new QMimeData;
    mime->setData(kComponentMimeType, data);
    QGuiApplication::clipboard()->setMimeData(mime);
}

bool ClipboardHasComponent()
{
    // The clipboard may hold no mime data at all, so null is checked before asking for the format.
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasFormat(kComponentMimeType);
}

QByteArray ClipboardComponentData()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime ? mime->data(kComponentMimeType) : QByteArray();
}

QString PasteRefusal(const TPasteKinds& kinds, const TClassInfo& info, bool root)
{
    // A window class is refused at any depth, root or not.
    if (info.isWindow())
        return QStringLiteral("a %1 is a window").arg(info.name());
    // Any record below the root is refused, so a pasted component never carries components inside
    // it.
    if (!root)
        return QStringLiteral("a pasted component cannot hold a %1").arg(info.name());
    // A root record passes when it is of a listed class or derives from one; null entries are
    // skipped. An empty list refuses every class.
    for (const TClassInfo* kind : kinds.classes)
        if (kind && info.inheritsFrom(*kind))
            return QString();
    return QStringLiteral("a %1 has no place in %2").arg(info.name(), kinds.target);
}

TPastedComponent ReadPastedComponent(const QByteArray& data, TComponent* owner, const TPasteKinds& kinds)
{
    TPastedComponent pasted;
    // Empty bytes are refused before a reader is made.
    if (data.isEmpty()) {
        pasted.error = QStringLiteral("The clipboard holds no component.");
        return pasted;
    }
    // Stays null if reading throws before a component exists, so the delete below does nothing in
    // that case.
    TComponent* component = nullptr;
    try {
        TReader reader(data);
        reader.SetLocalReferencesOnly(true);
        reader.SetClassFilter(
            [&kinds](const TClassInfo& info, bool root) { return PasteRefusal(kinds, info, root); });
        // A stored name that `owner` already has is read as "Name_n"; the
        // caller's naming rule decides with the stored name.
        component = reader.ReadRootComponent(nullptr, owner);
        // Trailing bytes after the root component make the whole paste fail, even when the
        // component itself was read.
        if (reader.Position() != reader.Size())
            throw EReadError(QStringLiteral("%1 bytes follow the component").arg(reader.Size() - reader.Position()));
        // The stored name is saved before the component is renamed, so the caller can still apply
        // its own rule to it.
        pasted.storedName = reader.StoredRootName();
        component->SetName(UniqueComponentName(owner, QStringLiteral("Component")));
    } catch (const Exception& e) {
        delete component;
        pasted.error = QStringLiteral("The component on the clipboard cannot be pasted: %1").arg(e.message());
        return pasted;
    }
    pasted.component = component;
    return pasted;
}
