#pragma once
// The stored forms of a dataset window (table and query windows):
//
// The definition, the settings stream of a table or query object, little
// endian: an Int32 byte count and the window's component name, an Int32
// byte count and its caption (code page 1252, no terminator), then seven
// component resources with an empty resource name, in this order: the
// query, the grid, the link list, the export filters holder, the personal
// filters holder, the detail links holder and the attachments holder.
//
// The scheme block, what the window keeps in a window scheme: an Int32
// byte count and that many bytes of CR LF lines: "DYNAMIC=1|0",
// "JOINOR=1|0", then one line per checked filter leaf, "G#TEXT" with G the
// leaf's group (0 all records, 1 external filters, 2 personal filters).

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QIODevice;
class TComponent;

// A length above this is taken for a damaged stream (no caption or scheme
// block comes near it).
constexpr qint32 kMaxStoredTextBytes = 16 * 1024 * 1024;

// Int32 byte count and the code-page-1252 bytes. Raises EEncodingError for
// a character the code page lacks, EWriteError when the device refuses.
void WriteStreamString(QIODevice& stream, const QString& text);
// The same read back. A negative count, one above kMaxStoredTextBytes or
// one beyond the end of the stream raises EReadError.
QString ReadStreamString(QIODevice& stream);

// Appends the definition at the stream's position. `parts` are the seven
// components in stored order.
void WriteDataSetDefinition(QIODevice& stream, const QString& name, const QString& caption,
                            const QList<TComponent*>& parts);
// Reads a definition into the seven components (their stored properties
// overwrite theirs) and answers the name and caption. Each part is stored
// alone, so references to its window's other components ("DSMaster",
// "PopupMenuGrid") are resolved among `referenced`, which are lent to the
// part while it is read and given back to their owner afterwards (the
// caller then sets those references again as the window wants them).
// Raises EReadError (EClassNotFound) on a damaged stream.
void ReadDataSetDefinition(QIODevice& stream, QString& name, QString& caption, const QList<TComponent*>& parts,
                           const QList<TComponent*>& referenced = {});

// One checked leaf of a scheme block.
struct TSchemeCheckedLeaf {
    int group = -1;
    QString text;
    bool operator==(const TSchemeCheckedLeaf&) const = default;
};

struct TDataSetSchemeState {
    bool dynamic = false;
    bool joinOr = false;
    // Whether the block sets the two flags (a block of only the two flag
    // lines does too).
    bool hasFlags = false;
    QList<TSchemeCheckedLeaf> checked;
};

void WriteDataSetScheme(QIODevice& stream, const TDataSetSchemeState& state);
// Nothing when the block's count is 0 or less (an empty record). Lines
// whose group is not 0, 1 or 2, or no number, are skipped. A count beyond
// the stream raises EReadError.
std::optional<TDataSetSchemeState> ReadDataSetScheme(QIODevice& stream);
