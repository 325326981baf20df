// The texture holder: built-in texture, recolouring, loading texture files
// (with "CLEAR" and ".CLR" turning the texture off) and streaming.
#include "PatternFixture.h"

#include "platform/classlib/ComponentStream.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A fresh holder has the 150 by 150 built-in texture, is not off, and has no colour or
// substitution colour set.
TEST(PatternHolder, StartsWithTheBuiltInSilverTexture)
{
    TPatternHolder holder;
    EXPECT_EQ(holder.Pattern()->Width(), 150);
    EXPECT_EQ(holder.Pattern()->Height(), 150);
    EXPECT_FALSE(holder.isOff());
    EXPECT_EQ(holder.Color(), clNone);
    EXPECT_EQ(holder.SubstColor(), clNone);
    // Mostly plain silver, so that SubstColor silver recolours it.
    int silver = 0;
    const QImage& image = holder.Pattern()->image();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            silver += (image.pixel(x, y) & 0xFFFFFF) == 0xC0C0C0;
    EXPECT_GT(silver, 150 * 150 / 2);
}

// One recolour case: name labels the test instance, color is the replacement, subst is the colour
// to replace, and replaced says whether silver pixels are expected to change.
struct RecolourCase {
    const char* name;
    TColor color;
    TColor subst;
    bool replaced;
};

class Recolour : public ::testing::TestWithParam<RecolourCase> {};

TEST_P(Recolour, ReplacesExactlyThePixelsOfSubstColor)
{
    QImage image(4, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0xC0, 0xC0, 0xC0));
    // The near-silver pixel differs by one in blue; it must stay, showing that matching is exact.
    image.setPixel(1, 0, qRgb(0xC0, 0xC0, 0xC1)); // near silver: stays
    image.setPixel(2, 0, qRgb(0xC0, 0xC0, 0xC0));
    image.setPixel(3, 0, qRgb(0x10, 0x20, 0x30));
    TPatternHolder holder;
    TBitmap bitmap;
    bitmap.setImage(image);
    holder.SetPattern(bitmap);
    holder.SetColor(GetParam().color);
    holder.SetSubstColor(GetParam().subst);

    // recoloured returns a separate image; the last check confirms that the stored pattern keeps
    // its silver.
    const QImage& out = holder.recoloured();
    // ColorToRGB turns system colours such as clBtnFace into plain RGB before the expected pixel
    // is built from its channels.
    const TColor rgb = ColorToRGB(GetParam().color);
    const QRgb expected = GetParam().replaced ? qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb))
                                              : qRgb(0xC0, 0xC0, 0xC0);
    EXPECT_EQ(out.pixel(0, 0), expected);
    EXPECT_EQ(out.pixel(2, 0), expected);
    EXPECT_EQ(out.pixel(1, 0), qRgb(0xC0, 0xC0, 0xC1));
    EXPECT_EQ(out.pixel(3, 0), qRgb(0x10, 0x20, 0x30));
    EXPECT_EQ(holder.Pattern()->image().pixel(0, 0), qRgb(0xC0, 0xC0, 0xC0)) << "the original stays";
}

// With clNone as either colour, or a system colour as the one to replace, the silver pixels stay
// unchanged; the lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Cases, Recolour,
                         ::testing::Values(RecolourCase{"RedForSilver", clRed, clSilver, true},
                                           RecolourCase{"ButtonFaceForSilver", clBtnFace, clSilver, true},
                                           RecolourCase{"NoColour", clNone, clSilver, false},
                                           RecolourCase{"NoSubstColour", clRed, clNone, false},
                                           RecolourCase{"SystemSubstMatchesNothing", clRed, clBtnFace, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class PatternFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TPatternHolder holder;

    QString file(const QString& name) const { return dir.filePath(name); }
    // By default the file holds the single byte "x", which is not a picture; only the name and
    // existence of the file matter there.
    void write(const QString& name, const QByteArray& bytes = "x")
    {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Saves the coordinate texture as a real BMP, so a load can be checked by its width of kTexW.
    void writeTexture(const QString& name) { ASSERT_TRUE(coordinateTexture().save(file(name), "BMP")); }
};

TEST_F(PatternFiles, ClearTurnsTheTextureOffAndAnotherFileOnAgain)
{
    // The exact word "CLEAR" as the path switches the texture off on reload.
    holder.SetPatternPath(QStringLiteral("CLEAR"));
    holder.ReloadPattern();
    EXPECT_TRUE(holder.isOff());

    writeTexture(QStringLiteral("Tex.bmp"));
    holder.SetPatternPath(file(QStringLiteral("Tex.bmp")));
    holder.ReloadPattern();
    EXPECT_FALSE(holder.isOff());
    EXPECT_EQ(holder.Pattern()->Width(), kTexW);

    // Lower-case "clear" is taken as an ordinary path, so loading fails and the holder stays on.
    holder.SetPatternPath(QStringLiteral("clear")); // only the exact word
    EXPECT_FALSE(holder.LoadPatternFile());
    EXPECT_FALSE(holder.isOff());
}

TEST_F(PatternFiles, MissingFileWithClrTwinTurnsOffWithoutTwinKeepsTheTexture)
{
    holder.SetPatternPath(file(QStringLiteral("BackWnd.BMP")));
    // The twin shares the base name with a .CLR extension; its presence alone turns the texture
    // off, while LoadPatternFile still returns false.
    write(QStringLiteral("BackWnd.CLR"));
    EXPECT_FALSE(holder.LoadPatternFile());
    EXPECT_TRUE(holder.isOff());

    holder.SetPatternPath(file(QStringLiteral("Gone.BMP")));
    EXPECT_FALSE(holder.LoadPatternFile());
    EXPECT_FALSE(holder.isOff());
    // With no file and no twin the holder keeps whatever texture it had, here the 150-pixel
    // built-in one.
    EXPECT_EQ(holder.Pattern()->Width(), 150) << "the built-in texture stays";
}

TEST_F(PatternFiles, UnreadableFileIsIgnoredAndEmptyPathChangesNothing)
{
    write(QStringLiteral("Broken.BMP"), "BM not a picture");
    holder.SetPatternPath(file(QStringLiteral("Broken.BMP")));
    // A file that cannot be decoded returns false and changes neither the texture nor the off
    // state.
    EXPECT_FALSE(holder.LoadPatternFile());
    EXPECT_EQ(holder.Pattern()->Width(), 150);
    EXPECT_FALSE(holder.isOff());

    holder.SetPatternPath(QStringLiteral("CLEAR"));
    holder.LoadPatternFile();
    // After CLEAR has turned the texture off, an empty path returns false and leaves it off.
    holder.SetPatternPath(QString());
    EXPECT_FALSE(holder.LoadPatternFile());
    EXPECT_TRUE(holder.isOff()) << "an empty path leaves the state alone";
}

TEST_F(PatternFiles, StoredWindowsPathsAreFoundWhateverTheirLetterCase)
{
    QDir(dir.path()).mkdir(QStringLiteral("Res"));
    writeTexture(QStringLiteral("Res/texture.bmp"));
    // The stored path uses backslashes and upper case, while the files on disk are
    // "Res/texture.bmp"; loading still finds the file.
    holder.SetPatternPath(QDir::toNativeSeparators(dir.path()) + QStringLiteral("\\RES\\TEXTURE.BMP"));
    EXPECT_TRUE(holder.LoadPatternFile());
    EXPECT_EQ(holder.Pattern()->Width(), kTexW);
}

TEST(PatternHolderProgramFolder, RelativePathIsLookedUpBesideTheProgram)
{
    // The build copies the shipped Res folder beside this program.
    TPatternHolder holder;
    for (const char* name : {"Res\\BackWnd.BMP", "Res\\BackGrd.BMP"}) {
        holder.SetPatternPath(QString::fromLatin1(name));
        // A relative stored path is looked up under the program's folder; the message shows that
        // folder when the file is not found.
        ASSERT_TRUE(holder.LoadPatternFile()) << name << " in " << QCoreApplication::applicationDirPath().toStdString();
        EXPECT_EQ(holder.Pattern()->Width(), 150);
        EXPECT_EQ(holder.Pattern()->Height(), 150);
    }
}

TEST(PatternHolderStream, PatternAndColoursSurviveAComponentStream)
{
    // Both class groups are registered before streaming, since the holder's stream includes
    // classlib types as well.
    registerClasslibClasses();
    registerPatternClasses();
    TPatternHolder holder;
    holder.SetName(QStringLiteral("PatternHolderChild"));
    useCoordinateTexture(holder);
    holder.SetColor(clBtnFace);
    // RGB(20, 20, 200) has the channels of texel(0, 0), so the substitution touches only the
    // texture's (0, 0) pixels.
    holder.SetSubstColor(RGB(20, 20, 200));
    holder.SetPatternPath(QStringLiteral("Res\\BackWnd.BMP"));
    const QByteArray bytes = WriteComponent(&holder);

    TPatternHolder copy;
    ReadComponent(bytes, &copy);
    // The read-back image is converted to RGB32 before the exact comparison with the texture.
    EXPECT_EQ(copy.Pattern()->image().convertToFormat(QImage::Format_RGB32), coordinateTexture());
    EXPECT_EQ(copy.Color(), clBtnFace);
    EXPECT_EQ(copy.SubstColor(), RGB(20, 20, 200));
    EXPECT_EQ(copy.PatternPath(), QStringLiteral("Res\\BackWnd.BMP"));
    // Equal recoloured images show that the texture, Color and SubstColor all came through the
    // stream.
    EXPECT_EQ(copy.recoloured(), holder.recoloured());
}

} // namespace
