/*
 * Holds the table-type keyword lists as function-local statics, each built on first call and
 * returned by reference, and converts between typed words and field types. CanonicalKeyword brings
 * a word into the accepted list, KeywordFieldType turns it into a type by its position, and
 * KeywordOfFieldType goes back through FieldTypeKeywords, whose entries sit one place after
 * AcceptedKeywords because of its leading "UNKNOWN". Reordering AcceptedKeywords therefore changes
 * every field type number these functions give.
 */
#include "dbtools/tables/TableKeywords.h"

#include <QHash>

namespace tablekw {

const QStringList& AcceptedKeywords()
{
    // The order is the field type numbering: KeywordFieldType returns a word's index plus one, so
    // "CHARACTER" is type 1 and "SMALLINT" type 2; inserting a word shifts every type after it.
    static const QStringList words{
        QStringLiteral("CHARACTER"), QStringLiteral("SMALLINT"), QStringLiteral("INTEGER"), QStringLiteral("WORD"),
        QStringLiteral("LOGICAL"), QStringLiteral("FLOAT"), QStringLiteral("MONEY"), QStringLiteral("BCD"),
        QStringLiteral("DATE"), QStringLiteral("TIME"), QStringLiteral("TIMESTAMP"), QStringLiteral("BYTES"),
        QStringLiteral("VARBINARY"), QStringLiteral("AUTOINC"), QStringLiteral("BINARY"), QStringLiteral("MEMO"),
        QStringLiteral("GRAPHIC"), QStringLiteral("FORM. MEMO"), QStringLiteral("OLE"), QStringLiteral("DBASE OLE"),
        QStringLiteral("TYPED BINARY"), QStringLiteral("ORACLE OUT CURSOR"), QStringLiteral("FIXED CHAR"),
        QStringLiteral("WIDE STRING"), QStringLiteral("LARGE INTEGER"), QStringLiteral("ABSTRACT"), QStringLiteral("ARRAY"),
        QStringLiteral("REF"), QStringLiteral("DATASET"), QStringLiteral("ORACLE BLOB"), QStringLiteral("ORACLE CLOB")};
    return words;
}

const QStringList& FieldTypeKeywords()
{
    static const QStringList words = [] {
        // "UNKNOWN" takes index 0 so that each accepted keyword lands at its field type's index.
        QStringList w{QStringLiteral("UNKNOWN")};
        w << AcceptedKeywords();
        // Only the entry at ftDBaseOle's index is respelled; CanonicalKeyword reads this copied
        // word back as "DBASE OLE".
        w[ftDBaseOle] = QStringLiteral("dB OLE");
        return w;
    }();
    return words;
}

const QStringList& ParadoxPickList()
{
    static const QStringList words{
        QStringLiteral("AUTOINC"), QStringLiteral("CHARACTER"), QStringLiteral("FLOAT"), QStringLiteral("MONEY"),
        QStringLiteral("SHORT"), QStringLiteral("INTEGER"), QStringLiteral("BCD"), QStringLiteral("DATE"),
        QStringLiteral("TIME"), QStringLiteral("TIMESTAMP"), QStringLiteral("MEMO"), QStringLiteral("FORM. MEMO"),
        QStringLiteral("GRAPHIC"), QStringLiteral("OLE"), QStringLiteral("LOGICAL"), QStringLiteral("BINARY"),
        QStringLiteral("BYTES")};
    return words;
}

const QStringList& DBasePickList()
{
    static const QStringList words{QStringLiteral("CHARACTER"), QStringLiteral("FLOAT"), QStringLiteral("NUMBER"),
                                   QStringLiteral("SMALLINT"), QStringLiteral("DATE"), QStringLiteral("LOGICAL"),
                                   QStringLiteral("MEMO"), QStringLiteral("DBASE OLE"), QStringLiteral("TYPED BINARY")};
    return words;
}

const QStringList& FoxProPickList()
{
    static const QStringList words{QStringLiteral("CHARACTER"), QStringLiteral("NUMERIC"), QStringLiteral("MEMO"),
                                   QStringLiteral("LOGICAL"), QStringLiteral("DATE"), QStringLiteral("FLOAT"),
                                   QStringLiteral("OLE")};
    return words;
}

const QStringList& AliasPickList()
{
    static const QStringList words = [] {
        QStringList w = AcceptedKeywords();
        // Removing by value leaves the other words in their accepted order.
        for (const char* never : {"ORACLE OUT CURSOR", "ABSTRACT", "ARRAY", "REF", "DATASET"})
            w.removeAll(QString::fromLatin1(never));
        return w;
    }();
    return words;
}

QString CanonicalKeyword(const QString& word)
{
    // Words of the kind pick lists that the keyword list spells otherwise:
    // a Paradox short is a small integer; dBASE and FoxPro numbers are
    // fixed-point decimals (the size gives the decimals); "dB OLE" is how a
    // copied dBASE OLE field is shown.
    static const QHash<QString, QString> mapped{
        {QStringLiteral("SHORT"), QStringLiteral("SMALLINT")},
        {QStringLiteral("NUMBER"), QStringLiteral("BCD")},
        {QStringLiteral("NUMERIC"), QStringLiteral("BCD")},
        {QStringLiteral("DB OLE"), QStringLiteral("DBASE OLE")},
    };
    // Trimming and upper-casing first means " short " and "Short" both reach the map as "SHORT",
    // and "dB OLE" meets its key "DB OLE".
    const QString upper = word.trimmed().toUpper();
    const QString keyword = mapped.value(upper, upper);
    // Mapped words are checked too, so the result is an accepted keyword or empty: "numeric" gives
    // "BCD", "VARCHAR" gives an empty string.
    return AcceptedKeywords().contains(keyword) ? keyword : QString();
}

TFieldType KeywordFieldType(const QString& word)
{
    const QString keyword = CanonicalKeyword(word);
    // For example "short" becomes "SMALLINT" at index 1, so type 2; a word that is not accepted
    // gives ftUnknown without a search.
    return keyword.isEmpty() ? ftUnknown : TFieldType(AcceptedKeywords().indexOf(keyword) + 1);
}

QString KeywordOfFieldType(TFieldType type)
{
    // A type outside 0 to 31 falls back to the first entry, "UNKNOWN".
    return FieldTypeKeywords().value(int(type), FieldTypeKeywords().first());
}

} // namespace tablekw
