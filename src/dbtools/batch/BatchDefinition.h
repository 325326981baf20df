#pragma once
// A batch procedure as it is stored: the mode, options, source and target,
// the two SQL texts and the relation list. Its stored form is code-page-1252
// text in CR LF lines (see save()); the editor window and the engine both
// work on this model.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

enum class BatchMode { Transfer, Update, UpdateTarget };

// One relation: which source field feeds which target field, through which
// transfer function and under which condition. Every part is kept as the
// text it is stored as.
class TransferRelation {
public:
    QString sourceField;      // empty: none
    QString functionCaption;  // caption of the transfer function
    QString targetField;      // empty: the relation is skipped
    QString conditionText;    // readable condition, empty: always
    QString functionNumber{QStringLiteral("0")}; // "0" .. "30"
    QString condition{QStringLiteral("00")};     // side digit, operator digit, value
    QString sourceType;       // type caption of the source field
    QString targetType;       // type caption of the target field

    const QString& customValue() const { return m_customValue; }
    // Refuses (EConvertError) a text that the stored line could not hold.
    void setCustomValue(const QString& text);
    // Sets the condition from its side (1 source, 2 target, 0 none),
    // operator (1..7, 0 none) and value; refuses a value the stored line
    // could not hold.
    void setCondition(int side, int op, const QString& value);

    // The nine parts of the stored line, in their order.
    QStringList parts() const;
    // From the parts of a stored line (at least nine; later ones ignored).
    static TransferRelation fromParts(const QStringList& parts);

    bool operator==(const TransferRelation& other) const = default;

private:
    QString m_customValue;
};

// Throws EConvertError when `text` cannot be a part of a stored relation
// line (it holds the part separator or a line break); `what` names it.
void CheckRelationPart(const QString& text, const QString& what);

class BatchDefinition {
public:
    BatchMode mode = BatchMode::Transfer;
    bool emptyTarget = false;
    bool breakOnError = false;
    QString sourceDatabase; // empty: none chosen
    QString targetDatabase;
    QString targetTable;
    QString sourceKeyFields; // names separated by ";"
    QString targetKeyFields;
    QStringList sourceSql;   // lines
    QStringList targetSql;
    std::vector<TransferRelation> relations;

    // The stored form. Throws EEncodingError for a character the code page
    // lacks and EConvertError for a relation part holding the separator.
    QByteArray save() const;

    struct LoadResult {
        bool loaded = false;   // false: this definition was left as it was
        QString error;         // why it was not loaded
        QStringList warnings;  // relation lines dropped or cut
    };
    // Reads a stored definition into this one; a definition that is too
    // short, cut short or has a count that is no number is refused whole.
    LoadResult load(const QByteArray& bytes);

    bool operator==(const BatchDefinition& other) const = default;
};

// Written in place of a database or table name when none is chosen.
QString NoSelectionMarker();
// The separator of the parts of a stored relation line.
inline const QString RelationPartSeparator = QStringLiteral("#|#");
