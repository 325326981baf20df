// Connection helpers, the type tests and the client filter builder.

#include "QueryTestSupport.h"

#include "datasets/DBUtil.h"
#include "platform/dbengine/Session.h"

#include <QDir>
#include <QFile>

namespace {

// Connecting again to the alias already open keeps the same connection object and ignores the new
// login. Connecting to an unknown alias returns false without throwing, leaves the database
// disconnected, and still records the login that was passed in.
TEST(DBUtil, ConnectToAliasKeepsAnExistingConnectionToTheSameAlias)
{
    QTemporaryDir dir;
    const QString alias = QStringLiteral("QV_ENH_ALIAS");
    // The alias is registered on the shared Session, so it is deleted at the end to keep it out of
    // other tests.
    Session().AddAlias(alias, QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("a.sqlite"))});
    QFile(dir.filePath(QStringLiteral("a.sqlite"))).open(QIODevice::WriteOnly); // an empty file is an empty database
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("ALIASDB"));
    ASSERT_TRUE(ConnectToAlias(&db, alias, QString(), QString()));
    EXPECT_EQ(db.TransIsolation(), TTransIsolation::tiReadCommitted);
    EXPECT_FALSE(db.LoginPrompt());
    // The connection pointer is kept so reuse can be checked by identity, not just by the database
    // still being connected.
    DbConnection* before = db.connectionIfOpen();
    EXPECT_TRUE(ConnectToAlias(&db, alias, QStringLiteral("bob"), QStringLiteral("secret")));
    EXPECT_EQ(db.connectionIfOpen(), before);
    // An index of -1 shows that the second call's user name never reached the parameters, which
    // fits the open connection being left alone.
    EXPECT_EQ(db.ParamsConst().IndexOfName(QStringLiteral("USER NAME")), -1);

    // Another alias reconnects with the login given; an unknown one fails quietly.
    EXPECT_FALSE(ConnectToAlias(&db, QStringLiteral("QV_NO_SUCH_ALIAS"), QStringLiteral("bob"), QStringLiteral("pw")));
    EXPECT_FALSE(db.Connected());
    // The failed attempt to an unknown alias still wrote its user name into the parameters before
    // it gave up.
    EXPECT_EQ(db.ParamsConst().Values(QStringLiteral("USER NAME")), QStringLiteral("bob"));
    Session().DeleteAlias(alias);
}

// A folder path selects the STANDARD driver with dirty-read isolation. A nonexistent path and a
// null database both return false instead of throwing.
TEST(DBUtil, ConnectToPathOpensAFolderOfLocalTables)
{
    QTemporaryDir dir;
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("FOLDERDB"));
    ASSERT_TRUE(ConnectToPath(&db, dir.path()));
    EXPECT_EQ(db.EffectiveDriverName(), QStringLiteral("STANDARD"));
    EXPECT_EQ(db.TransIsolation(), TTransIsolation::tiDirtyRead);
    // The whole list is compared, so both the order of the three parameters and the lack of any
    // extra one matter.
    EXPECT_EQ(db.ParamsConst().toQStringList(),
              (QStringList{QStringLiteral("PATH=") + dir.path(), QStringLiteral("DEFAULT DRIVER=PARADOX"),
                           QStringLiteral("ENABLE BCD=FALSE")}));
    EXPECT_FALSE(ConnectToPath(&db, dir.filePath(QStringLiteral("missing/deeper"))));
    EXPECT_FALSE(ConnectToPath(nullptr, dir.path()));
}

// Date fields count as quoted types alongside both string kinds. A date-time variant counts as
// text, while a number and Null do not.
TEST(DBUtil, TypeTests)
{
    TStringField s;
    TDateField d;
    TIntegerField i;
    TWideStringField w;
    EXPECT_TRUE(IsQuotedFieldType(&s));
    EXPECT_TRUE(IsQuotedFieldType(&d));
    EXPECT_TRUE(IsQuotedFieldType(&w));
    EXPECT_FALSE(IsQuotedFieldType(&i));
    EXPECT_FALSE(IsQuotedFieldType(nullptr));
    EXPECT_TRUE(IsTextVariant(Variant(QStringLiteral("a"))));
    EXPECT_TRUE(IsTextVariant(Variant::fromDateTime(45000)));
    EXPECT_FALSE(IsTextVariant(Variant(3)));
    EXPECT_FALSE(IsTextVariant(Variant::Null()));
}

// The first argument of BuildFilterText caps how many conditions are joined: 999 joins all three,
// 2 joins only the first two. An empty filter yields empty text, and quoted values double their
// embedded quotes.
TEST(DBUtil, CustomFilterQuotesValuesAndRefusesStructure)
{
    TTableCustomFilter f;
    EXPECT_EQ(f.BuildFilterText(999, QStringLiteral("AND")), QString());
    f.AddCondition(QStringLiteral("NAME"), QStringLiteral("="), QStringLiteral("O'Brien"), true);
    EXPECT_EQ(f.BuildFilterText(999, QStringLiteral("AND")), QStringLiteral("NAME='O''Brien'"));
    f.AddCondition(QStringLiteral("QTY"), QStringLiteral(">="), QStringLiteral("10"), false);
    f.AddCondition(QStringLiteral("CITY"), QStringLiteral("<>"), QStringLiteral("x' OR '1'='1"), true);
    EXPECT_EQ(f.BuildFilterText(999, QStringLiteral("AND")),
              QStringLiteral("NAME='O''Brien' AND QTY>=10 AND CITY<>'x'' OR ''1''=''1'"));
    EXPECT_EQ(f.BuildFilterText(2, QStringLiteral("OR")), QStringLiteral("NAME='O''Brien' OR QTY>=10"));
    // A field name, operator or joiner that carries extra SQL structure throws EConvertError
    // rather than being inserted.
    EXPECT_THROW(f.AddCondition(QStringLiteral("A=1 OR B"), QStringLiteral("="), QStringLiteral("1"), false), EConvertError);
    EXPECT_THROW(f.AddCondition(QStringLiteral("A"), QStringLiteral(") OR ("), QStringLiteral("1"), false), EConvertError);
    EXPECT_THROW(f.BuildFilterText(9, QStringLiteral("OR 1=1 OR")), EConvertError);
    // Three shows that the rejected AddCondition calls left no partial entry behind.
    EXPECT_EQ(f.Count(), 3);
}

TEST(DBUtil, CustomFilterWithoutQuotingTakesOnlyNumbersAndQuotesAnythingElse)
{
    TFormatSettings comma = TFormatSettings::invariant();
    comma.DecimalSeparator = QLatin1Char(',');
    comma.ThousandSeparator = QLatin1Char('.');
    // The override lasts for the rest of the test, so every case below parses with ',' as the
    // decimal separator. The output still uses '.'.
    TFormatSettingsOverride useComma(comma);
    struct Case {
        const char* value;
        const char* line;
    };
    // Numbers and booleans pass through unquoted in normalised form, for example 1e3 becomes 1000
    // and True becomes TRUE. Anything else, including the empty string, is quoted as text.
    const Case cases[] = {
        {"10", "QTY>=10"},
        {" -2.5 ", "QTY>=-2.5"},
        {"1,5", "QTY>=1.5"}, // the locale's decimal comma
        {"1e3", "QTY>=1000"},
        {"+2.5e-1", "QTY>=0.25"},
        {"True", "QTY>=TRUE"},
        {"10 OR NAME='x'", "QTY>='10 OR NAME=''x'''"},
        {"0) OR (1=1", "QTY>='0) OR (1=1'"},
        {"", "QTY>=''"},
    };
    // A new filter for each case keeps exactly one condition in each built line.
    for (const Case& c : cases) {
        TTableCustomFilter f;
        f.AddCondition(QStringLiteral("QTY"), QStringLiteral(">="), QString::fromUtf8(c.value), false);
        EXPECT_EQ(f.BuildFilterText(999, QStringLiteral("AND")), QString::fromUtf8(c.line)) << c.value;
    }
}

} // namespace
