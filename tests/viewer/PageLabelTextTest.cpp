// The page label's text: cut at its numbers, it must read exactly as the
// translated format filled in with QString::arg, whatever the translation.
#include "viewer/PageLabelText.h"

#include <gtest/gtest.h>

using skellan::PageLabelText;

TEST(PageLabelText, ReadsAsTheFormatFilledInWithArg)
{
    struct Case {
        const char* format;
        int page, pages;
    };
    const Case cases[] = {
        {"Page %1 of %2", 1, 1},
        {"Page %1 of %2", 7, 10000},
        {"Page %1 of %2", 2147483647, 2147483647},
        {"%1/%2", 12, 345},            // nothing before, between is one character
        {"Seite %1 von %2 ", 3, 40},   // text after the second number
        {"%2 pages, this is %1", 4, 9}, // numbers the other way round
        {"Page %1", 5, 6},             // a translation that drops the count
        {"%1 of %1 (%2)", 2, 3},       // a number used twice
        {"no numbers", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const QString format = QString::fromUtf8(c.format);
        EXPECT_EQ(PageLabelText(format)(c.page, c.pages).toStdString(),
                  format.arg(QString::number(c.page), QString::number(c.pages)).toStdString());
    }
}
