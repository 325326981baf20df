// Properties of other layers' components set by name: a name the component
// does not publish is an error naming class and property, never skipped.
#include "core/mainwin/PublishedProperties.h"
#include "platform/classlib/StringList.h"
#include "platform/dbengine/Database.h"

#include <functional>
#include <gtest/gtest.h>

// Published values can be set, copied and reached by name. PublishedStrings returns the live list,
// so adding to it changes the database's Params.
TEST(PublishedProperties, PublishedNamesWorkAndMissingOnesRaise)
{
    TDatabase from, to;
    SetPublished(from, "DatabaseName", QStringLiteral("SALES"));
    EXPECT_EQ(from.DatabaseName(), "SALES");
    CopyPublished(from, to, "DatabaseName");
    EXPECT_EQ(to.DatabaseName(), "SALES");
    PublishedStrings(from, "Params").Add(QStringLiteral("PATH=/x"));
    EXPECT_EQ(from.Params()->Count(), 1);

    // Each call must raise EPropertyMissing naming both the class and the property. This includes
    // a property that exists but holds a value rather than a list.
    const struct {
        const char* what;
        std::function<void()> call;
        const char* property;
    } missing[] = {
        {"set", [&] { SetPublished(from, "Caption", QStringLiteral("x")); }, "Caption"},
        {"copy from", [&] { CopyPublished(from, to, "FreeSQL"); }, "FreeSQL"},
        {"list", [&] { PublishedStrings(from, "ZFrom"); }, "ZFrom"},
        {"a value that is no list", [&] { PublishedStrings(from, "DatabaseName"); }, "DatabaseName"},
    };
    for (const auto& m : missing) {
        SCOPED_TRACE(m.what);
        try {
            m.call();
            // Reached only when the call returned without raising.
            ADD_FAILURE() << "no error";
        } catch (const EPropertyMissing& e) {
            EXPECT_TRUE(e.message().contains("TDatabase")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(m.property))) << e.message().toStdString();
        }
    }
}
