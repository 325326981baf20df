#pragma once
// The designers' component clipboard: a component is copied as a binary
// component stream under a MIME type of our own, so that only our
// designers take it. Pasting treats the bytes as outside input: the
// bounds-checked reader reads them, only registered classes are created,
// a damaged or unknown stream is refused with a message that says why, and
// nothing pasted opens a dataset or a connection (streams never do; the
// module opens its queries when the user asks).

#include <QByteArray>
#include <QString>

class TComponent;

inline const QString kComponentMimeType = QStringLiteral("application/x-quarvel-component");

// The stream of `component` as the clipboard carries it.
QByteArray ComponentClipboardData(TComponent* component);
// Puts `component` on the system clipboard.
void CopyComponentToClipboard(TComponent* component);
// Whether the system clipboard holds a component.
bool ClipboardHasComponent();
// The component bytes on the system clipboard (empty when none).
QByteArray ClipboardComponentData();

struct TPastedComponent {
    TComponent* component = nullptr; // owned by the owner given; nullptr when refused
    QString storedName;              // the name the stream carried
    QString error;                   // why the bytes were refused
};

// Reads `data` as one component owned by `owner`, named with the first
// free "Component<n>" (the stored name is given back for the caller's own
// rule). References resolve among `owner`'s components by name; those that
// do not are left empty. Never raises: a refusal comes back in `error`.
TPastedComponent ReadPastedComponent(const QByteArray& data, TComponent* owner);
