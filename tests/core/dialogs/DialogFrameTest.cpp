// The frame of the program's dialogs: the caption as given, a close button
// and no minimize or maximize button, and a size the user cannot change.
#include "core/childwin/FDlgVoid.h"
#include "core/mainwin/PasswordPrompt.h"
#include "core/sysinfo/Fabout.h"
#include "core/sysinfo/Sysinfo.h"
#include "platform/os/Registry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Checks that the frame has a close button but no minimize or maximize button, that the title
// equals the caption, and that the minimum and maximum sizes are equal and the current size
// matches them.
void expectDialogFrame(QDialog& dialog, const QString& caption)
{
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint) << caption.toStdString();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint) << caption.toStdString();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint) << caption.toStdString();
    EXPECT_EQ(dialog.windowTitle(), caption);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << caption.toStdString() << ": the size is fixed";
    EXPECT_EQ(dialog.size(), dialog.minimumSize());
}

class SampleDialog : public TFormNVXDialogVoid {
public:
    SampleDialog() { setWindowTitle(QStringLiteral("Rename Object")); }

protected:
    void showEvent(QShowEvent* event) override
    {
        TFormNVXDialogVoid::showEvent(event);
        // Resizes after the base handler has run. The test expects 420x180 to become the fixed
        // size, so the size is fixed only after show handlers have sized the dialog.
        resize(420, 180); // a show handler may still size the dialog
    }
};

TEST(DialogFrames, BaseDialogIsFixedAfterItsShowHandlers)
{
    SampleDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    expectDialogFrame(dialog, QStringLiteral("Rename Object"));
    EXPECT_EQ(dialog.size(), QSize(420, 180));

    // A dialog that asks for it stays resizable.
    SampleDialog sizeable;
    // With SetSizeable(true) the minimum and maximum sizes differ after showing.
    sizeable.SetSizeable(true);
    sizeable.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sizeable));
    EXPECT_NE(sizeable.minimumSize(), sizeable.maximumSize());
}

TEST(DialogFrames, AboutBoxHasTheDialogFrame)
{
    QTemporaryDir temp;
    TRegistry settings(temp.filePath(QStringLiteral("s.conf")));
    // The About box is built on system information whose settings file lives in a temporary
    // directory.
    TAboutBox box(std::make_unique<TSystemInformation>(nullptr, TSystemFacts(), settings));
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    expectDialogFrame(box, QStringLiteral("About"));
}

TEST(DialogFrames, PasswordPromptShowsItsWholeCaption)
{
    TPasswordPromptDialog box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    expectDialogFrame(box, QStringLiteral("Security Control..."));
    // The caption's width in the MDI title-bar font, plus 120 pixels, is the least width the
    // prompt must have.
    const int captionWidth =
        QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(QStringLiteral("Security Control..."));
    EXPECT_GE(box.width(), captionWidth + 120) << "room for the caption beside the frame's buttons";
    EXPECT_EQ(box.Edit()->echoMode(), QLineEdit::Password);
    // The typed text comes back from Password() while the edit hides it as a password.
    QTest::keyClicks(box.Edit(), QStringLiteral("boss"));
    EXPECT_EQ(box.Password(), QStringLiteral("boss"));
}

} // namespace
