// The link label: which link a click opens and how its font lights up.
#include "core/sysinfo/URLLabel.h"
#include "platform/classlib/ScriptedUiService.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <vector>

namespace {

class UrlLabel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUrlOpener returns the opener it replaces; keeping it lets TearDown put it back, so
        // later tests never call this recorder, which captures this fixture.
        previous = TURLLabel::SetUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            // Returning true tells the label the link opened, so nothing is reported.
            return true;
        });
    }
    void TearDown() override { TURLLabel::SetUrlOpener(previous); }

    TURLLabel::TUrlOpener previous;
    std::vector<QUrl> opened;
};

TEST_F(UrlLabel, MailAddressOpensAMessageAnythingElseAWebPage)
{
    const struct {
        const char* url;
        const char* opened; // empty: nothing opened
    } table[] = {
        {"info@veltrano.example", "mailto:info@veltrano.example"},
        {"www.veltrano.example", "http://www.veltrano.example"},
        {"www.veltrano.example/support/faq.html", "http://www.veltrano.example/support/faq.html"},
        {"  www.veltrano.example  ", "http://www.veltrano.example"},
        {"", ""},
    };
    // A fresh label per row keeps one row's URL and click handler out of the next.
    for (const auto& row : table) {
        opened.clear();
        TURLLabel label;
        label.SetURL(QString::fromLatin1(row.url));
        int clicks = 0;
        label.OnClick = [&](TObject*) { ++clicks; };
        label.Click();
        EXPECT_EQ(clicks, 1) << "the click event fires first";
        // An empty expected string marks the row where no link may be opened at all.
        if (*row.opened == 0) {
            EXPECT_TRUE(opened.empty()) << row.url;
        } else {
            ASSERT_EQ(opened.size(), 1u) << row.url;
            EXPECT_EQ(opened[0].toString(), QString::fromLatin1(row.opened));
        }
    }
}

TEST_F(UrlLabel, TextThatIsNoAddressOpensNothingElse)
{
    // The scheme put in front is the only one opened.
    TURLLabel label;
    // A file URL must not come through as it is: the label either puts http in front or yields an
    // invalid URL.
    label.SetURL(QStringLiteral("file:///etc/passwd"));
    const QUrl link = label.TargetUrl();
    EXPECT_TRUE(!link.isValid() || link.scheme() == QLatin1String("http"));
    EXPECT_NE(link.scheme(), QStringLiteral("file"));
}

TEST_F(UrlLabel, ALinkTheDesktopCannotOpenIsReported)
{
    ScriptedUiService ui;
    // Routes the label's messages to the scripted service for this scope, so they are recorded
    // instead of shown.
    TUiServiceOverride use(ui);
    TURLLabel label;
    label.SetURL(QStringLiteral("info@veltrano.example"));
    label.Click();
    EXPECT_TRUE(ui.questions().empty()) << "an opened link says nothing";

    // Replaces the fixture's recorder with one that fails, as a desktop without a mail program
    // would; TearDown still restores the saved opener.
    TURLLabel::SetUrlOpener([](const QUrl&) { return false; }); // no mail program
    label.Click();
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions()[0].kind, ScriptedUiService::Kind::Message);
    EXPECT_EQ(ui.questions()[0].messageKind, TMessageKind::Error);
    // The message names the full URL that was tried, prefix included.
    EXPECT_TRUE(ui.questions()[0].text.contains(QStringLiteral("mailto:info@veltrano.example")))
        << ui.questions()[0].text.toStdString();

    // Text that makes no link at all is reported the same way.
    label.SetURL(QStringLiteral("/no-host"));
    label.Click();
    EXPECT_EQ(ui.questions().size(), 2u);
}

TEST_F(UrlLabel, FontLightsUpUnderTheMouse)
{
    TURLLabel label;
    EXPECT_EQ(label.Cursor(), crHandPoint);
    EXPECT_EQ(label.ShineFont()->Color(), clBlue);
    EXPECT_TRUE(label.ShineFont()->Style().contains(fsUnderline));
    // Copies the label's current font so that only its colour differs from it.
    TFont normal(*label.Font());
    normal.SetColor(clMaroon);
    label.SetNormFont(normal);
    EXPECT_EQ(label.Font()->Color(), clMaroon) << "the normal font is the label's font";

    // QApplication::sendEvent delivers the event at once, so the font can be checked on the next
    // line.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&label, &enter);
    EXPECT_EQ(label.Font()->Color(), clBlue);
    EXPECT_TRUE(label.Font()->Style().contains(fsUnderline));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    // Leaving puts back the normal font, without the underline the shine font adds.
    EXPECT_EQ(label.Font()->Color(), clMaroon);
    EXPECT_FALSE(label.Font()->Style().contains(fsUnderline));
}

} // namespace
