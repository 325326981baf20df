// A value quoted for SQL stays one string literal whatever it holds.
#include "datasets/EnhQuery.h"

#include <gtest/gtest.h>

TEST(QuoteSqlValue, InnerQuotesAreDoubled)
{
    const struct {
        const char* text;
        const char* quoted;
    } table[] = {
        {"", "''"},
        {"Rome", "'Rome'"},
        {"O'Brien", "'O''Brien'"},
        {"x' OR '1'='1", "'x'' OR ''1''=''1'"},
        {"''", "''''''"},
    };
    for (const auto& row : table)
        EXPECT_EQ(QuoteSQLValue(QString::fromLatin1(row.text)), QString::fromLatin1(row.quoted)) << row.text;
}
