// A form holding the small controls is written to a component stream and
// read back into a fresh form with every published value.
#include "components/controls/ColCbBox.h"
#include "components/controls/FntCbBox.h"
#include "components/controls/Label3D.h"
#include "components/controls/LabelAng.h"
#include "components/controls/RegisterSmallControls.h"
#include "components/controls/ShineBtn.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/controls/Form.h"
#include "platform/controls/RegisterControls.h"

#include <gtest/gtest.h>

namespace {

// Passes the form as both owner and parent and gives the control the name that the read-back test
// later looks up with FindComponent on the copy.
template <class T>
T* make(TForm& form, const char* name)
{
    auto* c = new T(&form);
    c->SetName(QString::fromLatin1(name));
    c->SetParent(&form);
    return c;
}

// Every control gets values that differ from a freshly made one, so a property that the stream
// drops shows up as a failed check after the read; both tests build the same form.
void build(TForm& form)
{
    form.SetName(QStringLiteral("FormCustom"));
    form.SetBounds(0, 0, 400, 300);

    auto* raised = make<TLabel3D>(form, "Label3D1");
    raised->SetCaption(QStringLiteral("Totals"));
    raised->SetFontHighLight(clYellow);
    raised->SetFontShadow(clNone);
    raised->SetDisplacement(3);
    raised->SetAlignment(taCenter);

    auto* turned = make<TLabelAngle>(form, "LabelAngle1");
    turned->SetBounds(10, 40, 60, 120);
    turned->SetCaption(QStringLiteral("Axis"));
    turned->SetAngle(90);
    turned->SetOffSetX(5);
    turned->SetOffSetY(110);

    auto* button = make<TShineButton>(form, "BtnClose");
    button->SetBounds(300, 0, 18, 18);
    button->SetCaption(QStringLiteral("X"));
    button->SetFlat(true);
    button->SetShineColor(clFuchsia);

    auto* colours = make<TColorComboBox>(form, "ColorCombo");
    colours->SetBounds(10, 200, 150, 22);
    // The second test expects this colour to be written as the identifier clBtnFace, and the first
    // expects the read-back combo to show the entry "Button Face".
    colours->SetColorValue(clBtnFace);
    colours->SetImeName(QStringLiteral("Latin"));

    auto* fonts = make<TFontComboBox>(form, "FontCombo");
    fonts->SetBounds(170, 200, 200, 22);
    fonts->SetFontName(QStringLiteral("Liberation Mono"));
    fonts->SetShowMode(smBoth);
}

TEST(SmallControlsStream, RoundTripKeepsEveryPublishedValue)
{
    // Each test registers the classlib, control and small-control classes itself, so neither
    // depends on the order in which the tests run.
    registerClasslibClasses();
    registerControlClasses();
    registerSmallControlClasses();

    TForm original;
    build(original);
    const QByteArray bytes = WriteComponent(&original);

    TForm copy;
    ReadComponent(bytes, &copy);
    // Writing the copy again and comparing bytes catches any value that reading lost or changed;
    // the checks below then say which property differs.
    EXPECT_EQ(WriteComponent(&copy), bytes);

    auto* raised = dynamic_cast<TLabel3D*>(copy.FindComponent(QStringLiteral("Label3D1")));
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->Caption(), QStringLiteral("Totals"));
    EXPECT_EQ(raised->FontHighLight(), clYellow);
    EXPECT_EQ(raised->FontShadow(), clNone);
    EXPECT_EQ(raised->Displacement(), 3);
    EXPECT_EQ(raised->Alignment(), taCenter);

    auto* turned = dynamic_cast<TLabelAngle*>(copy.FindComponent(QStringLiteral("LabelAngle1")));
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->Angle(), 90);
    EXPECT_EQ(turned->OffSetX(), 5);
    EXPECT_EQ(turned->OffSetY(), 110);
    // The bounds are left, top, width and height exactly as set in build, so turning the caption
    // by 90 degrees does not change the stored rectangle.
    EXPECT_EQ(turned->BoundsRect(), QRect(10, 40, 60, 120));

    auto* button = dynamic_cast<TShineButton*>(copy.FindComponent(QStringLiteral("BtnClose")));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->ShineColor(), clFuchsia);
    // DefColor is never set in build, so clBlack is what a read control holds when the stream
    // carries no DefColor; the second test shows it is not written.
    EXPECT_EQ(button->DefColor(), clBlack);
    EXPECT_TRUE(button->Flat());
    EXPECT_EQ(button->Caption(), QStringLiteral("X"));

    auto* colours = dynamic_cast<TColorComboBox*>(copy.FindComponent(QStringLiteral("ColorCombo")));
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->GetColorValue(), clBtnFace);
    // The shown entry is not set directly, so this proves that reading ColorValue also selects the
    // matching item in the list.
    EXPECT_EQ(colours->currentText(), QStringLiteral("Button Face"));
    EXPECT_EQ(colours->ImeName(), QStringLiteral("Latin"));

    auto* fonts = dynamic_cast<TFontComboBox*>(copy.FindComponent(QStringLiteral("FontCombo")));
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(fonts->GetFontName(), QStringLiteral("Liberation Mono"));
    EXPECT_EQ(fonts->ShowMode(), smBoth);
    // The font size is never set in build; the copy must still report 10 after reading.
    EXPECT_EQ(fonts->Font()->Size(), 10);
}

TEST(SmallControlsStream, StoredColourValueIsWrittenByIdentifier)
{
    registerClasslibClasses();
    registerControlClasses();
    registerSmallControlClasses();
    TForm form;
    build(form);
    const QByteArray bytes = WriteComponent(&form);
    // The stream bytes are searched as plain text, so property names and the colour identifier
    // must appear literally.
    EXPECT_TRUE(bytes.contains("ColorValue"));
    EXPECT_TRUE(bytes.contains("clBtnFace"));
    EXPECT_TRUE(bytes.contains("ShineColor"));
    // DefColor keeps its default, so the writer leaves it out, while the changed ShineColor is
    // written.
    EXPECT_FALSE(bytes.contains("DefColor")) << "a default value is not written";
}

} // namespace
