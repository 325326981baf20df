// Which texts are field references a condition or a sort may name as
// they are: names, quoted or bracketed names, and such parts joined by ".".

#include "datasets/SqlClauses.h"

#include <gtest/gtest.h>

namespace {

QString withUnit(const char* before, char16_t unit, const char* after = "")
{
    return QString::fromUtf8(before) + QChar(unit) + QString::fromUtf8(after);
}

TEST(FieldReference, NamesQuotedNamesAndTheirParts)
{
    struct Case {
        QString text;
        bool valid;
    };
    const Case cases[] = {
        {QStringLiteral("NAME"), true},
        {QStringLiteral("_x1$#"), true},
        {QStringLiteral("T.NAME"), true},
        {QStringLiteral("S.\"My T\".[C 1]"), true},
        {QStringLiteral("\"a\"\"b\""), true},            // a doubled quote inside
        {QStringLiteral("\"\"\"\""), true},              // a name of one quote
        {QStringLiteral("\"a.b\""), true},
        {QStringLiteral("[a\"b[c]"), true},
        {QString::fromUtf8("Émile.名前"), true},
        {QString::fromUtf8("A\u0661"), true},            // a digit of another script after a letter
        {QString::fromUtf8("\U0001D400x"), true},        // a letter beyond the first plane
        {QStringLiteral("NAME\n"), true},                // one final line feed is let through
        {QStringLiteral("\"a\nb\""), true},
        {QString(), false},
        {QStringLiteral("1A"), false},
        {QStringLiteral("A B"), false},
        {QStringLiteral("A-B"), false},
        {QStringLiteral("A."), false},
        {QStringLiteral(".A"), false},
        {QStringLiteral("A..B"), false},
        {QStringLiteral("\"\""), false},
        {QStringLiteral("\"\"\""), false},
        {QStringLiteral("[]"), false},
        {QStringLiteral("\"open"), false},
        {QStringLiteral("[open"), false},
        {QStringLiteral("\"a\"b"), false},
        {QStringLiteral("NAME\n\n"), false},
        {QStringLiteral("\n"), false},
        {QStringLiteral("NAME\r"), false},
        {QString::fromUtf8("\u2160A"), false},           // a number sign first
        {withUnit("A", 0xD835), false},                  // half a surrogate pair
        {withUnit("\"x", 0xDC00, "\""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(enhsql::IsValidFieldReference(c.text), c.valid);
    }
}

} // namespace
