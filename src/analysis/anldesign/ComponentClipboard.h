#pragma once
// The designers' component clipboard: a component is copied as a binary
// component stream under a MIME type of our own, so that only our
// designers take it. Pasting treats the bytes as outside input: the
// bounds-checked reader reads them, and before anything is created the
// record's class must be one the target's inspector holds (no window, no
// component inside the pasted one); a damaged, unknown or unwelcome stream
// is refused with a message that says why, and nothing pasted opens a
// dataset or a connection (streams never do; the module opens its queries
// when the user asks).

#include <QByteArray>
#include <QString>
#include <vector>

class TClassInfo;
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

// What a paste may create: one component of one of `classes` (or of a
// class derived from one) and nothing inside it. `target` names the kind of
// window pasted into, for the refusal ("an analysis module").
struct TPasteKinds {
    QString target;
    std::vector<const TClassInfo*> classes;
};

// The reason a paste refuses a record of class `info` (empty when it may
// stand there): the reader's class filter of a paste.
QString PasteRefusal(const TPasteKinds& kinds, const TClassInfo& info, bool root);

// Reads `data` as one component owned by `owner`, named with the first
// free "Component<n>" (the stored name is given back for the caller's own
// rule). Only `kinds` are read. References resolve among `owner`'s
// components by name; those that do not are left empty. Never raises: a
// refusal comes back in `error`.
TPastedComponent ReadPastedComponent(const QByteArray& data, TComponent* owner, const TPasteKinds& kinds);
