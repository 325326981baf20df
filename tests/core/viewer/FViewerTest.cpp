// The file viewer: the page chosen for each extension, the files handed to
// the desktop (programs and scripts only after asking), the failures that
// keep the viewer closed, Escape on every page, the picture popup, the
// text page, the web page without network or scripts, and the media page.

#include "core/viewer/FViewer.h"
#include "core/viewer/HtmlView.h"
#include "core/viewer/ImageView.h"
#include "core/viewer/MediaView.h"

#include "components/pictures/PictureErrors.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/ScriptedUiService.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMediaPlayer>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QtEndian>
#include <gtest/gtest.h>

#include <ostream>
#include "support/QStringPrinter.h"

namespace {

// Pixel colours are compared only on BMP files, which keep them exactly; the JPEG test checks only
// the size.
const QRgb kRed = qRgb(220, 0, 0), kGreen = qRgb(0, 170, 0), kBlue = qRgb(0, 0, 220);

// Each test gets a temporary folder, a scripted UI service installed for its lifetime, and a
// viewer whose modal show and desktop opener are replaced by recorders.
class FViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Stands in for the blocking modal loop: counts each show, remembers the page, shows the
        // window so visibility and key checks work, runs the test's hook, then rejects so ViewFile
        // returns.
        m_viewer.SetModalShow([this](TFormViewer& viewer) {
            ++m_shown;
            m_pageShown = viewer.ActivePage();
            viewer.show();
            if (m_whileShown)
                m_whileShown(viewer);
            // Rejecting hides the viewer as closing it would, so each ViewFile starts from a
            // closed viewer.
            viewer.reject();
        });
        // Records every path handed to the desktop and answers with m_shellResult instead of
        // launching anything.
        m_viewer.SetShellOpener([this](const QString& path) {
            m_opened << path;
            return m_shellResult;
        });
    }

    // Writes the bytes into the temporary folder and returns the full path; a failed open only
    // marks the test failed, the path is still returned.
    QString file(const QString& name, const QByteArray& bytes)
    {
        QFile out(m_dir.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        // The QFile closes when it goes out of scope, so the bytes are on disk before the viewer
        // reads them.
        return out.fileName();
    }
    // The format is given explicitly, so the name may carry any extension, such as p.gif.bmp or
    // second.Bmp.
    QString picture(const QString& name, const QImage& image, const char* format)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    static QImage filled(int w, int h, QRgb color)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(color);
        return image;
    }

    // A second of silence as 8 kHz 8-bit mono PCM.
    static QByteArray wave()
    {
        // The four dots reserve the RIFF size patched at the end; the length 16 keeps the blank
        // after fmt.
        QByteArray w("RIFF....WAVEfmt ", 16);
        auto u32 = [&w](quint32 v) { w.append(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&w](quint16 v) { w.append(reinterpret_cast<const char*>(&v), 2); };
        // The fmt chunk in the WAVE layout: chunk size 16, format 1 for PCM, one channel, 8000
        // samples and 8000 bytes per second, one byte per frame, 8 bits per sample.
        u32(16);
        u16(1);
        u16(1);
        u32(8000);
        u32(8000);
        u16(1);
        u16(8);
        w += "data";
        // 8000 one-byte frames make one second; 128 is the middle of unsigned 8-bit samples, so
        // the sound is silent.
        u32(8000);
        w += QByteArray(8000, char(128));
        // The RIFF size counts everything after its first 8 bytes: a 44-byte header plus 8000 data
        // bytes is 8044, so 8036.
        qToLittleEndian<quint32>(quint32(w.size() - 8), w.data() + 4);
        return w;
    }

    QTemporaryDir m_dir;
    ScriptedUiService m_ui;
    // Declared after m_ui and before m_viewer, so the override starts after the service exists and
    // ends only after the viewer is destroyed, members going in reverse order.
    TUiServiceOverride m_useUi{m_ui};
    TFormViewer m_viewer;
    int m_shown = 0;
    TViewerPage m_pageShown = TViewerPage::None;
    // Runs while the viewer is shown; left empty, the show only counts and records the page.
    std::function<void(TFormViewer&)> m_whileShown;
    QStringList m_opened;
    // With this result the viewer reports nothing; the value 31, set further down, makes it report
    // the file.
    int m_shellResult = 42;
};

// PageForFile is static, so this needs no fixture and no window.
TEST(ViewerDispatch, EachExtensionHasItsPageWhateverTheLetterCase)
{
    const struct {
        const char* extensions;
        TViewerPage page;
    } table[] = {
        {"bmp wmf emf jpg jpeg gif tif pcx", TViewerPage::Images},
        {"txt rtf", TViewerPage::Text},
        {"htm html", TViewerPage::Html},
        {"wav avi mid", TViewerPage::Media},
        {"png tiff ico doc pdf xls mp3 midi exe sh", TViewerPage::None},
    };
    for (const auto& row : table) {
        for (const QString& ext : QString::fromLatin1(row.extensions).split(' ')) {
            QString mixed = ext;
            mixed[0] = mixed[0].toUpper();
            // Each extension is tried lower case, upper case and with its first letter
            // capitalised, for example jpg, JPG and Jpg.
            for (const QString& e : {ext, ext.toUpper(), mixed})
                EXPECT_EQ(TFormViewer::PageForFile("/some/where/photo." + e), row.page) << e.toStdString();
        }
    }
    EXPECT_EQ(TFormViewer::PageForFile("/some/where/noextension"), TViewerPage::None);
    // Only the last name's suffix counts: a folder called folder.jpg does not make the file inside
    // it a picture.
    EXPECT_EQ(TFormViewer::PageForFile("/some/folder.jpg/readme"), TViewerPage::None);
    EXPECT_EQ(TFormViewer::PageForFile("C:/Docs/NOTES.Txt"), TViewerPage::Text);
}

TEST_F(FViewerTest, ShowsEachKindOnItsPageAndReplacesThePreviousContent)
{
    EXPECT_EQ(m_viewer.windowTitle(), "Viewer");
    const QTabWidget* pages = m_viewer.PageControl();
    ASSERT_EQ(pages->count(), 4);
    EXPECT_EQ(pages->tabText(0), "Images");
    // The second tab's caption is checked exactly as the viewer sets it.
    EXPECT_EQ(pages->tabText(1), "Testo");
    EXPECT_EQ(pages->tabText(2), "Html");
    EXPECT_EQ(pages->tabText(3), "Media");

    // The tab bar stays hidden while shown, so the viewer picks the page and the user cannot
    // switch it.
    m_whileShown = [](TFormViewer& v) { EXPECT_FALSE(v.PageControl()->tabBar()->isVisible()); };
    // An upper-case extension still reaches the media page, and the player keeps the file name
    // exactly.
    m_viewer.ViewFile(file("song.WAV", wave()));
    EXPECT_EQ(m_pageShown, TViewerPage::Media);
    EXPECT_EQ(m_viewer.MediaPlayer()->FileName(), m_dir.filePath("song.WAV"));
    m_whileShown = nullptr;

    // After a sound, a picture shows the picture page.
    m_viewer.ViewFile(picture("photo.jpeg", filled(40, 30, kRed), "jpg"));
    EXPECT_EQ(m_pageShown, TViewerPage::Images);
    EXPECT_EQ(m_viewer.Image()->Picture().size(), QSize(40, 30));
    m_viewer.ViewFile(picture("second.Bmp", filled(12, 10, kBlue), "bmp"));
    // The blue pixel shows the second picture replaced the first.
    EXPECT_EQ(m_viewer.Image()->Picture().pixel(5, 5), kBlue);

    m_viewer.ViewFile(file("notes.Txt", "first line\r\nsecond line"));
    EXPECT_EQ(m_pageShown, TViewerPage::Text);
    // The CRLF pair is read as a single paragraph break.
    EXPECT_EQ(m_viewer.RichEdit()->toPlainText(), "first line\nsecond line");
    EXPECT_TRUE(m_viewer.RichEdit()->isReadOnly());

    m_viewer.ViewFile(file("page.HTML", "<html><body><p>Hello page</p></body></html>"));
    EXPECT_EQ(m_pageShown, TViewerPage::Html);
    EXPECT_TRUE(m_viewer.WebBrowser()->toPlainText().contains("Hello page"));
    // Five files, five shows, and none of them went to the desktop.
    EXPECT_EQ(m_shown, 5);
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(FViewerTest, FilesThatCannotBeLoadedRaiseAndTheViewerStaysClosed)
{
    m_viewer.ViewFile(picture("good.bmp", filled(8, 8, kGreen), "bmp"));
    ASSERT_EQ(m_shown, 1);

    // Content that is no picture raises the picture error; text, web and media files that do not
    // exist raise a read error; none of them shows the viewer.
    EXPECT_THROW(m_viewer.ViewFile(file("broken.jpg", "this is no JPEG")), EPictureError);
    EXPECT_THROW(m_viewer.ViewFile(file("broken.wmf", "this is no metafile either")), EPictureError);
    EXPECT_THROW(m_viewer.ViewFile(m_dir.filePath("missing.txt")), EReadError);
    EXPECT_THROW(m_viewer.ViewFile(m_dir.filePath("missing.html")), EReadError);
    EXPECT_THROW(m_viewer.ViewFile(m_dir.filePath("missing.avi")), EReadError);
    EXPECT_EQ(m_shown, 1);
    // A failed load leaves the picture shown before in place.
    EXPECT_EQ(m_viewer.Image()->Picture().pixel(2, 2), kGreen); // what it showed before
    // Each load runs under a busy cursor that ends even when it throws: after six loads the depth
    // is back to zero.
    EXPECT_EQ(m_ui.busyCursorDepth(), 0);
    EXPECT_GE(m_ui.busyCursorsBegun(), 6);
}

TEST_F(FViewerTest, OtherFilesGoToTheDesktopAndProgramsOnlyWhenTheUserSaysSo)
{
    // A kind with no page goes straight to the desktop, with no question and without showing the
    // viewer.
    const QString document = file("report.pdf", "%PDF-1.4");
    m_viewer.ViewFile(document);
    EXPECT_EQ(m_opened, QStringList{document});
    EXPECT_TRUE(m_ui.questions().empty());
    EXPECT_EQ(m_shown, 0);

    // The script is never run, since the desktop opener is stubbed; only the question asked
    // matters.
    const QString script = file("install.sh", "#!/bin/sh\nrm -rf \"$HOME\"\n");
    const QString windows = file("SETUP.EXE", "MZ");
    const QString tool = file("tool", "#!/bin/sh\n");
    // A file without an extension counts as a program once its owner may execute it.
    QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner);
    m_opened.clear();
    for (const QString& program : {script, windows, tool}) {
        // Each No is queued for the question naming that file; pendingAnswers at zero shows every
        // answer was used.
        m_ui.answerConfirm(TConfirmResult::No, QFileInfo(program).fileName());
        m_viewer.ViewFile(program);
    }
    EXPECT_TRUE(m_opened.isEmpty()); // nothing started
    EXPECT_EQ(m_ui.pendingAnswers(), 0);
    ASSERT_EQ(m_ui.questions().size(), 3u);
    EXPECT_EQ(m_ui.questions()[0].kind, ScriptedUiService::Kind::Confirm);
    EXPECT_EQ(m_ui.questions()[0].buttons, TConfirmButtons::YesNo);

    // With Yes the script is handed to the desktop opener.
    m_ui.answerConfirm(TConfirmResult::Yes, "install.sh");
    m_viewer.ViewFile(script);
    EXPECT_EQ(m_opened, QStringList{script});

    // What the desktop cannot open is told.
    m_shellResult = 31;
    m_viewer.ViewFile(file("data.xyz", "?"));
    // Three No questions, one Yes question and this failure message make five.
    ASSERT_EQ(m_ui.questions().size(), 5u);
    EXPECT_EQ(m_ui.questions().back().kind, ScriptedUiService::Kind::Message);
    EXPECT_TRUE(m_ui.questions().back().text.contains("data.xyz"));
    EXPECT_EQ(m_shown, 0);
}

TEST_F(FViewerTest, EscapeClosesTheViewerFromEveryPage)
{
    // The BMP named p.gif.bmp reaches the picture page by its last suffix.
    const QString files[] = {
        picture("p.gif.bmp", filled(10, 10, kRed), "bmp"),
        file("t.txt", "text"),
        file("h.htm", "<p>page</p>"),
        file("m.wav", wave()),
    };
    for (const QString& path : files) {
        bool closed = false;
        m_whileShown = [&closed](TFormViewer& v) {
            QWidget* target = nullptr;
            switch (v.ActivePage()) {
            case TViewerPage::Images: target = v.ScrollBox(); break;
            case TViewerPage::Text: target = v.RichEdit(); break;
            case TViewerPage::Html: target = v.WebBrowser(); break;
            // On the media page the play button receives the keys.
            case TViewerPage::Media: target = v.MediaPlayer()->Button("BtnPlay"); break;
            case TViewerPage::None: break;
            }
            ASSERT_NE(target, nullptr);
            // Tab first, to show that only Escape closes the viewer.
            QTest::keyClick(target, Qt::Key_Tab); // other keys leave it open
            EXPECT_TRUE(v.isVisible());
            QTest::keyClick(target, Qt::Key_Escape);
            // Read inside the hook, before the fixture's reject would hide the viewer anyway.
            closed = !v.isVisible();
        };
        m_viewer.ViewFile(path);
        EXPECT_TRUE(closed) << path.toStdString();
    }
}

TEST_F(FViewerTest, EscapeOnThePicturePopupClosesOnlyThePopup)
{
    bool popupClosed = false;
    bool viewerStayed = false;
    m_whileShown = [&](TFormViewer& v) {
        QMenu* popup = v.PopupMenuImage();
        // qWaitForWindowExposed waits until the popup is on screen, so the key reaches it and not
        // the page below.
        popup->popup(v.ScrollBox()->mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        QTest::keyClick(popup, Qt::Key_Escape);
        // Lets the popup finish closing before its visibility is read.
        QCoreApplication::processEvents();
        popupClosed = !popup->isVisible();
        viewerStayed = v.isVisible();
        // The next Escape, on the page, closes the viewer as before.
        QTest::keyClick(v.ScrollBox(), Qt::Key_Escape);
    };
    m_viewer.ViewFile(picture("e.bmp", filled(10, 10, kRed), "bmp"));
    EXPECT_TRUE(popupClosed);
    EXPECT_TRUE(viewerStayed) << "Escape on the popup must not close the viewer";
    EXPECT_FALSE(m_viewer.isVisible());
}

TEST_F(FViewerTest, TheModalViewerReturnsWhenEscapeClosesIt)
{
    // Without SetModalShow, ViewFile runs the real modal loop and returns only when the dialog
    // closes.
    TFormViewer viewer; // with its own modal show
    bool wasModal = false;
    // A zero-delay timer fires once the modal loop runs: it checks that the active modal widget is
    // the viewer by its object name, then sends Escape to its text editor.
    QTimer::singleShot(0, [&wasModal] {
        QWidget* modal = QApplication::activeModalWidget();
        wasModal = modal != nullptr && modal->objectName() == "FormViewer";
        if (modal)
            QTest::keyClick(modal->findChild<QTextEdit*>("RichEdit"), Qt::Key_Escape);
    });
    // A backstop tied to the viewer: after ten seconds it rejects, so a lost Escape cannot block
    // the run, and it is dropped with the viewer.
    QTimer::singleShot(10000, &viewer, [&viewer] { viewer.reject(); }); // never hang the run
    viewer.ViewFile(file("modal.txt", "shown modally"));
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(viewer.isVisible());
    // Escape closes the dialog as rejected.
    EXPECT_EQ(viewer.result(), QDialog::Rejected);
}

TEST_F(FViewerTest, ThePicturePopupStretchesSizesAndCentres)
{
    QMenu* popup = m_viewer.PopupMenuImage();
    QStringList captions;
    for (QAction* a : popup->actions())
        captions << a->text();
    // The captions are read in menu order.
    EXPECT_EQ(captions, QStringList({"Stretch", "Auto Size", "Center"}));

    // A picture larger than the page: red left half, blue right half.
    QImage halves(600, 400, QImage::Format_RGB32);
    halves.fill(kRed);
    for (int y = 0; y < 400; ++y)
        for (int x = 300; x < 600; ++x)
            halves.setPixel(x, y, kBlue);
    const QString big = picture("big.bmp", halves, "bmp");
    const QString small = picture("small.bmp", filled(20, 20, kGreen), "bmp");

    m_whileShown = [&](TFormViewer& v) {
        // processEvents lets the resize and layout settle before sizes are read.
        v.resize(300, 200);
        QCoreApplication::processEvents();
        QScrollArea* box = v.ScrollBox();
        TViewerImage* image = v.Image();
        const QSize page = box->viewport()->size();

        // As designed: auto-sized at the top left, the page scrolls.
        EXPECT_TRUE(v.PopImageAutoSize()->isChecked());
        // Auto size gives the image widget the picture's own size, so the page scrolls
        // horizontally.
        EXPECT_EQ(image->size(), QSize(600, 400));
        EXPECT_EQ(image->pos(), QPoint(0, 0));
        EXPECT_TRUE(box->horizontalScrollBar()->isVisible());

        // trigger acts as a menu choice; each mode clears the other two.
        v.PopImageStretch()->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(image->Stretch() && !image->AutoSize() && !image->Center());
        EXPECT_EQ(image->size(), box->viewport()->size());
        QImage shown = image->grab().toImage();
        // Stretched, the whole picture is scaled into the viewport: columns 2 and width minus 3
        // fall inside the red and blue halves.
        EXPECT_EQ(shown.pixel(2, shown.height() / 2), kRed);
        EXPECT_EQ(shown.pixel(shown.width() - 3, shown.height() / 2), kBlue);

        v.PopImageCentered()->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(image->Center() && !image->AutoSize() && !image->Stretch());
        EXPECT_EQ(image->size(), box->viewport()->size());
        shown = image->grab().toImage();
        // The middle of a larger picture is shown: its halves meet in the middle.
        EXPECT_EQ(shown.pixel(shown.width() / 2 - 3, 5), kRed);
        EXPECT_EQ(shown.pixel(shown.width() / 2 + 3, 5), kBlue);

        v.PopImageAutoSize()->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(image->size(), QSize(600, 400));
        EXPECT_EQ(image->pos(), QPoint(0, 0));
        (void)page;
    };
    m_viewer.ViewFile(big);

    // A small picture centred in the page; the mode stays from one file to the next.
    m_viewer.PopImageCentered()->trigger();
    m_whileShown = [](TFormViewer& v) {
        v.resize(300, 200);
        QCoreApplication::processEvents();
        const QImage shown = v.Image()->grab().toImage();
        // The 20 by 20 green picture sits in the middle of a larger viewport, so its centre is
        // green and the corner at 3,3 is not.
        EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2), kGreen);
        EXPECT_NE(shown.pixel(3, 3), kGreen);
        EXPECT_TRUE(v.PopImageCentered()->isChecked());
    };
    m_viewer.ViewFile(small);
    EXPECT_EQ(m_shown, 2);
}

TEST_F(FViewerTest, TextPageReadsPlainAndRichTextByContent)
{
    // Bytes that are not valid UTF-8 are read as single-byte characters: e9 gives é.
    m_viewer.ViewFile(file("latin.txt", "caf\xe9 cr\xe8me"));
    EXPECT_EQ(m_viewer.RichEdit()->toPlainText(), QString::fromUtf8("café crème"));
    // Valid UTF-8 is read as UTF-8.
    m_viewer.ViewFile(file("utf8.TXT", "caf\xc3\xa9 \xe2\x82\xac"));
    EXPECT_EQ(m_viewer.RichEdit()->toPlainText(), QString::fromUtf8("café €"));
    // The FF FE start marks UTF-16 little-endian; the explicit length 6 keeps the zero bytes.
    m_viewer.ViewFile(file("wide.txt", QByteArray("\xFF\xFEh\0i\0", 6)));
    EXPECT_EQ(m_viewer.RichEdit()->toPlainText(), "hi");

    // Rich text even when named .txt; plain text even when named .rtf.
    m_viewer.ViewFile(file("rich.txt", "{\\rtf1 \\b strong\\b0  text}"));
    EXPECT_EQ(m_viewer.RichEdit()->toPlainText(), "strong text");
    QTextCursor cursor = m_viewer.RichEdit()->document()->find("strong");
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    m_viewer.ViewFile(file("plain.rtf", "no markup {here}"));
    EXPECT_EQ(m_viewer.RichEdit()->toPlainText(), "no markup {here}");
    cursor = m_viewer.RichEdit()->document()->find("markup");
    EXPECT_NE(cursor.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(FViewerTest, WebPagesUseNoNetworkAndRunNoScripts)
{
    // A local server on a free port: any connection the viewer tried would show up here.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString remote = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
    QDir(m_dir.path()).mkdir("site");
    picture("outside.png", filled(4, 4, kRed), "png");
    picture("site/local.png", filled(4, 4, kGreen), "png");
    file("site/other.html", "<p>Other page</p>");
    // The page mixes a remote stylesheet, image and link, a script, an image beside it, one in the
    // parent folder and an absolute file URL.
    const QString page = file("site/index.htm",
                              ("<html><head><link rel=\"stylesheet\" href=\"" + remote + "style.css\">"
                               "<script>document.write('INJECTED');</script></head>"
                               "<body><p>Visible text</p><img src=\"" + remote + "remote.png\">"
                               "<img src=\"local.png\"><img src=\"../outside.png\">"
                               "<img src=\"file:///etc/hostname\"><a href=\"" + remote + "x\">out</a></body></html>")
                                  .toUtf8());
    m_viewer.ViewFile(page);
    TViewerBrowser* browser = m_viewer.WebBrowser();
    QCoreApplication::processEvents();
    // Waits 300 ms for a connection; none may arrive.
    EXPECT_FALSE(server.waitForNewConnection(300));
    EXPECT_FALSE(server.hasPendingConnections());

    const QString text = browser->toPlainText();
    EXPECT_TRUE(text.contains("Visible text"));
    // The script is neither run nor shown as text.
    EXPECT_FALSE(text.contains("INJECTED"));
    EXPECT_FALSE(text.contains("document.write"));

    // Only a resource in the page's own folder loads; the parent folder, other file URLs and http
    // are refused by MayLoad and by loadResource alike.
    EXPECT_TRUE(browser->MayLoad(QUrl("local.png")));
    EXPECT_TRUE(browser->loadResource(QTextDocument::ImageResource, QUrl("local.png")).isValid());
    for (const char* refused : {"../outside.png", "file:///etc/hostname", "http://127.0.0.1:1/remote.png"}) {
        EXPECT_FALSE(browser->MayLoad(QUrl(refused))) << refused;
        EXPECT_FALSE(browser->loadResource(QTextDocument::ImageResource, QUrl(refused)).isValid()) << refused;
    }

    // Links: a page beside it is followed, anything else is not.
    const QUrl shown = browser->source();
    // Emitting anchorClicked stands in for clicks; refused links leave the source unchanged and
    // are collected in RefusedLinks.
    Q_EMIT browser->anchorClicked(QUrl(remote + "x"));
    Q_EMIT browser->anchorClicked(QUrl("../outside.png"));
    EXPECT_EQ(browser->source(), shown);
    EXPECT_EQ(browser->RefusedLinks().size(), 2);
    // A page in the same folder is followed and shown.
    Q_EMIT browser->anchorClicked(QUrl("other.html"));
    EXPECT_TRUE(browser->toPlainText().contains("Other page"));
    EXPECT_FALSE(server.hasPendingConnections());
}

TEST_F(FViewerTest, MediaThatCannotBePlayedIsToldOnThePage)
{
    // 4096 copies of one byte under a .wav name reach the media page, but the player cannot play
    // them.
    m_viewer.ViewFile(file("noise.wav", QByteArray(4096, '\x5A')));
    EXPECT_EQ(m_pageShown, TViewerPage::Media);
    TViewerMedia* media = m_viewer.MediaPlayer();
    // Player errors arrive asynchronously, so this polls for up to ten seconds.
    QDeadlineTimer deadline(10000);
    while (media->ErrorText().isEmpty() && !deadline.hasExpired())
        QTest::qWait(10);
    EXPECT_FALSE(media->ErrorText().isEmpty());
    // After an error the play button is disabled.
    EXPECT_FALSE(media->Button("BtnPlay")->isEnabled());

    // The next file starts without the old message.
    m_viewer.ViewFile(file("quiet.wav", wave()));
    EXPECT_EQ(m_pageShown, TViewerPage::Media);
    // The cleared message is checked only when a media backend exists; without one the player may
    // fail on this file too.
    if (media->Player()->isAvailable()) {
        EXPECT_TRUE(media->ErrorText().isEmpty());
    }
}

} // namespace
