// The About dialog shows the facts of its system information.
#include "core/sysinfo/Fabout.h"
#include "core/sysinfo/Sysinfo.h"
#include "core/sysinfo/URLLabel.h"
#include "platform/os/Registry.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Searches the whole dialog for a label by object name. A missing label yields a "<missing name>"
// text rather than a null dereference, so the failing expectation names the absent label.
QString textOf(const QDialog& box, const char* name)
{
    auto* label = box.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
}

TEST(AboutBox, ShowsTheFactsOfItsSystemInformation)
{
    QTemporaryDir temp;
    TRegistry settings(temp.filePath(QStringLiteral("s.conf")));
    TSystemFacts facts;
    facts.osName = QStringLiteral("Debian GNU/Linux");
    facts.osVersion = QStringLiteral("12");
    facts.kernelRelease = QStringLiteral("6.1.0-18-amd64");
    facts.cpuModel = QStringLiteral("AMD EPYC 7B13");
    // 6442450944 bytes is exactly 6291456 KB. The extra 1000 bytes are under one kilobyte and are
    // cut, which the LabelRAM expectation shows.
    facts.totalMemoryBytes = 6442450944ull + 1000; // 6 GB and some bytes
    facts.availMemoryBytes = 2048;
    facts.totalSwapBytes = 4096;
    facts.freeSwapBytes = 1024;
    facts.ownerFullName = QStringLiteral("Maria Rossi");

    // The dialog takes the system information built from fixed facts and a settings file in a
    // temporary directory. Its texts therefore do not depend on the machine running the test.
    TAboutBox box(std::make_unique<TSystemInformation>(nullptr, facts, settings));
    box.show();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(textOf(box, "Label16"), QStringLiteral("Quarvel v1.0"));
    EXPECT_EQ(textOf(box, "LabelSystem"), QStringLiteral("Debian GNU/Linux - V. 12 build 6.1.0-18-amd64"));
    EXPECT_EQ(textOf(box, "LabelCPU"), QStringLiteral("AMD EPYC 7B13"));
    EXPECT_EQ(textOf(box, "LabelRAM"), QStringLiteral("6291456 KB"));
    EXPECT_EQ(textOf(box, "LabelAvail"), QStringLiteral("2 KB"));
    // Available memory is 2048 / 1024 = 2 KB. Swap shown is total less free: 4096 - 1024 = 3072
    // bytes, or 3 KB.
    EXPECT_EQ(textOf(box, "LabelSwap"), QStringLiteral("3 KB"));
    // The organisation can come from the settings or from the environment. It is therefore
    // compared with what the system information reports rather than with a fixed text.
    EXPECT_EQ(textOf(box, "LabelSociety"), box.SysInfo()->Organisation());
    EXPECT_NE(textOf(box, "LabelSociety"), QStringLiteral("Failure"));
    EXPECT_EQ(textOf(box, "LabelOwner"), QStringLiteral("Maria Rossi"));
    EXPECT_EQ(textOf(box, "LabelFileVers"), QStringLiteral("File Version: ") + box.SysInfo()->FileVersion());
    EXPECT_EQ(box.SysInfo()->Name(), QStringLiteral("SysInfo"));

    auto* mail = dynamic_cast<TURLLabel*>(box.findChild<QWidget*>(QStringLiteral("URLLabel1")));
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->Caption(), QStringLiteral("Contact Veltrano"));
    EXPECT_EQ(mail->TargetUrl().scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail->Font()->Color(), clNavy);
    EXPECT_EQ(mail->ShineFont()->Color(), clBlue);
    auto* web = dynamic_cast<TURLLabel*>(box.findChild<QWidget*>(QStringLiteral("URLLabel2")));
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->Caption(), QStringLiteral("Veltrano Home"));
    EXPECT_EQ(web->TargetUrl().toString(), QStringLiteral("http://www.veltrano.example"));
    EXPECT_EQ(web->Font()->Color(), clMaroon);
    EXPECT_EQ(web->ShineFont()->Color(), clRed);

    auto* ok = box.findChild<QPushButton*>(QStringLiteral("BtnOk"));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    // Clicking the default button must accept the dialog and hide it.
    ok->click();
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_FALSE(box.isVisible());
}

TEST(AboutBox, EmblemIsDrawn)
{
    // The emblem is rendered at the requested size. The corner pixel must be fully transparent and
    // a point near the bottom centre fully opaque.
    const QImage emblem = TAboutBox::Emblem(64).toImage();
    ASSERT_EQ(emblem.size(), QSize(64, 64));
    EXPECT_EQ(emblem.pixelColor(0, 0).alpha(), 0) << "rounded corners are clear";
    EXPECT_EQ(emblem.pixelColor(32, 58).alpha(), 255);
}

} // namespace
