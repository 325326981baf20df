// The plug-in manifest reader on hostile files (cut, huge offsets and
// counts, a bad string table, other kinds of ELF, a script), the menu icon
// decoded only as a small XPM image, and the checked library: the file that
// was checked is the file loaded.
#include "ElfImage.h"
#include "PlugInTestFiles.h"

#include "core/mainwin/PlugInFile.h"
#include "core/mainwin/PlugInTrust.h"
#include "quarvel/QuarvelPlugin.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only the magic, the ABI version and the name are set, and the rest of the manifest is zero from
// `{}`. The struct's raw bytes are returned, so a reader that finds the section must give back
// exactly these sizeof(QvPluginManifest) bytes.
QByteArray hostileManifest()
{
    QvPluginManifest m{};
    std::memcpy(m.magic, QV_PLUGIN_MAGIC, sizeof m.magic);
    m.abi_version = QV_PLUGIN_ABI_VERSION;
    std::strcpy(m.name, "Hostile");
    return QByteArray(reinterpret_cast<const char*>(&m), sizeof m);
}

// A valid XPM text of `width` by `height` red pixels (blue in the last
// column), with `padding` bytes of comment at its end.
QByteArray xpmText(int width, int height, int padding = 0)
{
    // In the XPM header "W H 2 1", the four values are the width, the height, two colours and one
    // character per pixel. For example, xpmText(2, 2) yields the header "2 2 2 1", which the icon
    // test replaces, and the rows "rb" and "rb".
    QByteArray text = "/* XPM */\nstatic char *icon[] = {\n\"" + QByteArray::number(width) + ' '
                      + QByteArray::number(height) + " 2 1\",\n\"r c #FF0000\",\n\"b c #0000FF\",\n";
    // Each row is width - 1 'r' characters and then one 'b', so width must be at least 1.
    const QByteArray row = '"' + QByteArray(width - 1, 'r') + "b\",\n";
    for (int y = 0; y < height; ++y)
        text += row;
    text += "};\n";
    // The padding is a C comment after the closing brace, so it makes the text longer without
    // changing the image. A padding of QV_PLUGIN_ICON_MAX_BYTES alone already reaches the limit,
    // so with the header the text is over it.
    if (padding > 0)
        text += "/*" + QByteArray(padding, 'x') + "*/\n";
    return text + '\0'; // as the section holds it
}

// The bytes go through an in-memory QBuffer, so ReadSection can be tried on any byte array,
// including cut and damaged copies, without writing files.
TPlugInSection sectionOf(const QByteArray& file, const char* name, QByteArray& out)
{
    QBuffer device;
    device.setData(file);
    device.open(QIODevice::ReadOnly);
    return PlugInFile::ReadSection(device, name, out);
}

// Returns true only for a 16x16 image in which every pixel has alpha 0. A null or wrongly sized
// image counts as not blank, so every check on blank() also checks that the reader still returns a
// 16x16 image after rejecting an icon.
bool blank(const QImage& icon)
{
    if (icon.size() != QSize(16, 16))
        return false;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (icon.pixelColor(x, y).alpha() != 0)
                return false;
    return true;
}

bool libraryLoaded(const QString& path)
{
    // With RTLD_NOLOAD, dlopen gives a handle only for a library that is already in the process
    // and never loads one. The reference it adds is dropped at once, so the check itself keeps
    // nothing loaded.
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

TEST(PlugInFileTest, AHostileFileIsReadOnlyWithinItsBytes)
{
    const QByteArray manifest = hostileManifest();
    // The case names show that entry 1 of the section table is the string table and entry 2 is the
    // manifest. Damage to entry 2 leaves the icon's entry alone, which is why those cases still
    // expect an icon.
    const ElfImage good({{QV_PLUGIN_MANIFEST_SECTION, manifest}, {QV_PLUGIN_ICON_SECTION, xpmText(2, 2)}});
    using Damage = std::function<void(ElfImage&)>;
    struct Case {
        const char* what;
        Damage damage;
        TPlugInSection expected;
        bool iconShown = false; // the damage spares the icon's section
    };
    const Case cases[] = {
        {"whole", [](ElfImage&) {}, TPlugInSection::Found, true},
        {"32-bit ELF", [](ElfImage& e) { e.bytes[4] = 1; }, TPlugInSection::Unreadable},
        {"big-endian ELF", [](ElfImage& e) { e.bytes[5] = 2; }, TPlugInSection::Unreadable},
        {"a script", [](ElfImage& e) { e.bytes = "#!/bin/sh\necho started > /tmp/qv_hostile\n"; },
         TPlugInSection::Unreadable},
        {"empty", [](ElfImage& e) { e.bytes.clear(); }, TPlugInSection::Unreadable},
        {"section table far past the end", [](ElfImage& e) { e.put64(0x28, 0xFFFFFFFFFFFFFF00ull); },
         TPlugInSection::Unreadable},
        {"section table past 2^63", [](ElfImage& e) { e.put64(0x28, 0x8000000000000000ull); },
         TPlugInSection::Unreadable},
        {"65535 sections", [](ElfImage& e) { e.put16(0x3C, 0xFFFF); }, TPlugInSection::Unreadable},
        {"entries of another size", [](ElfImage& e) { e.put16(0x3A, 40); }, TPlugInSection::Unreadable},
        {"string table beyond the sections", [](ElfImage& e) { e.put16(0x3E, 9); }, TPlugInSection::Unreadable},
        {"string table of a terabyte", [](ElfImage& e) { e.put64(e.sizeField(1), 1ull << 40); },
         TPlugInSection::Unreadable},
        {"manifest far past the end", [](ElfImage& e) { e.put64(e.offsetField(2), 0xFFFFFFFFFFFFFFF0ull); },
         TPlugInSection::Unreadable, true},
        {"manifest's offset and size wrapping round",
         [](ElfImage& e) {
             // 16 + 0xFFFFFFFFFFFFFFF8 overflows 64 bits and wraps round to 8. An end check that
             // adds offset and size naively would therefore pass, and the section must still be
             // refused.
             e.put64(e.offsetField(2), 16);
             e.put64(e.sizeField(2), 0xFFFFFFFFFFFFFFF8ull);
         },
         TPlugInSection::Unreadable, true},
        {"manifest larger than a section may be",
         [](ElfImage& e) {
             // With offset 0, only the size is out of range: it is one byte over kMaxSectionSize.
             e.put64(e.offsetField(2), 0);
             e.put64(e.sizeField(2), PlugInFile::kMaxSectionSize + 1);
         },
         TPlugInSection::Unreadable, true},
        {"name beyond the string table", [](ElfImage& e) { e.put32(e.entry(2), 0x7FFFFFFF); },
         TPlugInSection::Missing, true},
        {"string table cut inside the name",
         [](ElfImage& e) { e.put64(e.sizeField(1), 11 + 9); }, // ".qvplugin" without its zero
         TPlugInSection::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy, so the damage from one case never reaches the next.
        ElfImage file = good;
        c.damage(file);
        // `out` starts with stale text, so the next check also proves that every result other than
        // Found leaves `out` empty.
        QByteArray out("left over");
        // A broken header, a broken section table or a section lying outside the file gives
        // Unreadable. A readable table in which no entry's name matches gives Missing.
        EXPECT_EQ(sectionOf(file.bytes, QV_PLUGIN_MANIFEST_SECTION, out), c.expected);
        EXPECT_EQ(out, c.expected == TPlugInSection::Found ? manifest : QByteArray());
        // An icon is taken only from its whole section.
        const QImage icon = [&] {
            // A separate buffer is used because the device inside sectionOf is gone.
            QBuffer device;
            device.setData(file.bytes);
            device.open(QIODevice::ReadOnly);
            return PlugInFile::ReadMenuIcon(device);
        }();
        // The icon must appear exactly when the damage spares its section.
        EXPECT_EQ(blank(icon), !c.iconShown);
    }
}

TEST(PlugInFileTest, AFileCutAtAnyLengthGivesNoSection)
{
    const QByteArray manifest = hostileManifest();
    const ElfImage made({{QV_PLUGIN_MANIFEST_SECTION, manifest}, {QV_PLUGIN_ICON_SECTION, xpmText(2, 2)}});
    // A real built plug-in is tried alongside the made image, so the check does not rest on
    // ElfImage's own layout alone.
    QFile built(testPlugInPath(QStringLiteral("TpMulti.QVL")));
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    const QByteArray real = built.readAll();
    struct Case {
        const char* what;
        QByteArray whole;
        qsizetype step;
    };
    // The made image is cut at every length. The built file is cut at 0, 97, 194 and every later
    // multiple of 97.
    for (const Case& c : {Case{"made", made.bytes, 1}, Case{"built", real, 97}}) {
        SCOPED_TRACE(c.what);
        QByteArray whole;
        // The whole file must first give Found, so a count of zero below comes from the cuts and
        // not from a bad fixture.
        ASSERT_EQ(sectionOf(c.whole, QV_PLUGIN_MANIFEST_SECTION, whole), TPlugInSection::Found);
        int found = 0;
        // The loop stops below size(), so the whole file is never among the cut lengths.
        for (qsizetype length = 0; length < c.whole.size(); length += c.step) {
            QByteArray out;
            if (sectionOf(c.whole.left(length), QV_PLUGIN_MANIFEST_SECTION, out) == TPlugInSection::Found) {
                ++found;
                // Should a cut ever give Found, its content must at least equal the whole file's
                // manifest.
                EXPECT_EQ(out, whole) << length;
            }
        }
        // The section table comes last: no cut file has one.
        EXPECT_EQ(found, 0);
    }
}

TEST(PlugInFileTest, OnlyASmallXpmIconIsDecoded)
{
    // This makes a valid 16x16 red image in another format, to show that a decodable image which
    // is not XPM is still refused.
    auto encoded = [](const char* format) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        image.save(&out, format);
        return out.data();
    };
    QByteArray hugeHeader = xpmText(2, 2);
    // The header now declares 5600 by 5600 while only two rows of data follow.
    hugeHeader.replace("\"2 2 2 1\"", "\"5600 5600 2 1\"");
    QByteArray manyCharacters = xpmText(2, 2);
    // This declares 20 characters per pixel while the rows keep one.
    manyCharacters.replace("\"2 2 2 1\"", "\"2 2 2 20\"");
    struct Case {
        const char* what;
        QByteArray section;
        bool shown;
    };
    const Case cases[] = {
        {"2 by 2", xpmText(2, 2), true},
        {"16 by 16", xpmText(16, 16), true},
        {"64 by 64", xpmText(64, 64), true},
        {"65 by 65", xpmText(65, 65), false},
        {"64 by 65", xpmText(64, 65), false},
        {"5600 by 5600 declared", hugeHeader, false},
        {"20 characters a pixel", manyCharacters, false},
        {"more than 32 KiB", xpmText(16, 16, QV_PLUGIN_ICON_MAX_BYTES), false},
        {"no header", QByteArray("/* XPM */ static char *x[] = { };"), false},
        {"a PNG image", encoded("PNG"), false},
        {"a BMP image", encoded("BMP"), false},
        {"nothing", QByteArray(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The section bytes are decoded directly, without an ELF file around them.
        const QImage icon = PlugInFile::MenuIconFromSection(c.section);
        // The result is 16x16 whether the icon is taken or refused.
        EXPECT_EQ(icon.size(), QSize(16, 16));
        EXPECT_EQ(blank(icon), !c.shown);
        if (c.shown) {
            // Even the 64x64 icon, scaled down, keeps red at (0, 0), because only its last column
            // is blue.
            EXPECT_EQ(icon.pixelColor(0, 0), QColor(Qt::red));
        }
    }
    // An icon section longer than an icon may be is not even read.
    const ElfImage file({{QV_PLUGIN_MANIFEST_SECTION, hostileManifest()},
                         {QV_PLUGIN_ICON_SECTION, xpmText(16, 16, 1 << 20)}});
    QBuffer device;
    device.setData(file.bytes);
    device.open(QIODevice::ReadOnly);
    EXPECT_TRUE(blank(PlugInFile::ReadMenuIcon(device)));
}

TEST(CheckedLibraryTest, TheFileThatWasCheckedIsTheFileLoaded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Swapped.QVL"));
    const QString original = dir.filePath(QStringLiteral("Original.QVL"));
    // The checked plug-in sits at Swapped.QVL, and a different plug-in waits at Other.QVL to be
    // swapped in.
    ASSERT_TRUE(installFile(testPlugInPath(QStringLiteral("TpMulti.QVL")), dir.path(), QStringLiteral("Swapped.QVL")));
    ASSERT_TRUE(installFile(testPlugInPath(QStringLiteral("TpNoVersion.QVL")), dir.path(), QStringLiteral("Other.QVL")));
    // The checked file stays reachable under another name.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(original).constData()), 0);

    // The file is checked when the object is made. An empty Problem() means it passed.
    TCheckedLibrary file(path);
    ASSERT_EQ(file.Problem(), QString());
    // Between the check and the load another file takes its name.
    ASSERT_EQ(::rename(QFile::encodeName(dir.filePath(QStringLiteral("Other.QVL"))).constData(),
                       QFile::encodeName(path).constData()),
              0);
    QString error;
    void* handle = file.Load(error);
    ASSERT_NE(handle, nullptr) << error.toStdString();
    // The checked file, reached through its second name, must count as loaded, and the file now
    // standing at `path` must not.
    EXPECT_TRUE(libraryLoaded(original));
    EXPECT_FALSE(libraryLoaded(path)) << "the file swapped in was loaded";
    ::dlclose(handle);
    // After the dlclose and the handle given to Unloaded, the library must be gone from the
    // process.
    TCheckedLibrary::Unloaded(file.TakeHandle());
    EXPECT_FALSE(libraryLoaded(original));
}

TEST(CheckedLibraryTest, WhatIsNoTrustworthyRegularFileIsRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pipe = dir.filePath(QStringLiteral("Pipe.QVL"));
    // A FIFO opened for reading waits for a writer, so a check that opened it plainly would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString open = dir.filePath(QStringLiteral("Open.QVL"));
    ASSERT_TRUE(installFile(testPlugInPath(QStringLiteral("TpMulti.QVL")), dir.path(), QStringLiteral("Open.QVL")));
    ::chmod(QFile::encodeName(open).constData(), 0666);
    struct Case {
        QString path;
        const char* problem;
    };
    QElapsedTimer clock;
    clock.start();
    // The four cases are a FIFO, a file everyone may write, a name with no file and a directory.
    for (const Case& c : {Case{pipe, "not a regular file"}, Case{open, "every user may change it"},
                          Case{dir.filePath(QStringLiteral("None.QVL")), "can not be read"},
                          Case{dir.path(), "not a regular file"}}) {
        SCOPED_TRACE(c.path.toStdString());
        TCheckedLibrary file(c.path);
        EXPECT_TRUE(file.Problem().contains(QString::fromLatin1(c.problem))) << file.Problem().toStdString();
        QString error;
        EXPECT_EQ(file.Load(error), nullptr);
        // Load refuses with null and reports the same text the check gave.
        EXPECT_EQ(error, file.Problem());
    }
    // The whole loop must finish in under 5 seconds, which catches an open that waited on the
    // FIFO.
    EXPECT_LT(clock.elapsed(), 5000) << "opening the pipe waited for a writer";
}

} // namespace
