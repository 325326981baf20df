#pragma once
// TFormViewer: the program's file viewer. One window with four pages and
// no visible tabs: "Images" (a picture in a scroll box, with the popup
// "Stretch", "Auto Size", "Center"), "Testo" (plain or rich text, read
// only), "Html" (a local web page, no network and no scripts) and "Media"
// (sound and video). ViewFile chooses the page by the file's extension and
// shows the viewer modally; other files go to the desktop's handler, and a
// program or script is started only when the user says so. Escape closes
// the viewer from any page.
//
// The main window keeps one viewer for the whole run and calls ViewFile;
// tests replace the modal show and the desktop hand-off.

#include "core/viewer/ViewerFiles.h"

#include <QDialog>
#include <functional>

class QAction;
class QFrame;
class QMenu;
class QScrollArea;
class QTabWidget;
class QTextEdit;
class TAnymap;
class TViewerBrowser;
class TViewerImage;
class TViewerMedia;

class TFormViewer : public QDialog {
    Q_OBJECT
public:
    explicit TFormViewer(QWidget* parent = nullptr);
    ~TFormViewer() override;

    // Shows the file on its page and returns when the viewer is closed, or
    // hands it to the desktop. A picture or text that cannot be read
    // raises its error (EReadError, EPictureError and the decoders' own);
    // the viewer is then not shown and keeps what it showed before.
    void ViewFile(const QString& path);
    static TViewerPage PageForFile(const QString& path) { return viewer::PageForFile(path); }

    // The page in front.
    TViewerPage ActivePage() const;

    // Hands a file to the desktop; returns the shell's result code (above
    // 32 for success). The default is ShellOpen with "open".
    using ShellOpener = std::function<int(const QString& path)>;
    void SetShellOpener(ShellOpener opener) { m_shellOpener = std::move(opener); }
    // Shows the viewer and returns when it is closed. The default is exec().
    using ModalShow = std::function<void(TFormViewer&)>;
    void SetModalShow(ModalShow show) { m_modalShow = std::move(show); }
    // The picture loader to read pictures with (not owned; the main
    // window's). Without one the viewer uses a loader of its own.
    void SetPictureLoader(TAnymap* loader) { m_pictureLoader = loader; }

    // --- Components ---
    QTabWidget* PageControl() const { return m_pages; }
    QWidget* TabSheetImages() const { return m_images; }
    QWidget* TabSheetText() const { return m_text; }
    QWidget* TabSheetHtml() const { return m_html; }
    QWidget* TabSheetMedia() const { return m_media; }
    QScrollArea* ScrollBox() const { return m_scrollBox; }
    TViewerImage* Image() const { return m_image; }
    QMenu* PopupMenuImage() const { return m_popup; }
    QAction* PopImageStretch() const { return m_stretch; }
    QAction* PopImageAutoSize() const { return m_autoSize; }
    QAction* PopImageCentered() const { return m_centered; }
    QTextEdit* RichEdit() const { return m_richEdit; }
    QFrame* PanelHtml() const { return m_panelHtml; }
    TViewerBrowser* WebBrowser() const { return m_browser; }
    QFrame* PanelMedia() const { return m_panelMedia; }
    TViewerMedia* MediaPlayer() const { return m_player; }

    // --- Handlers ---
    // Escape closes the viewer; true when the key was handled.
    bool FormKeyDown(QKeyEvent* event);
    void PopImageStretchClick();
    void PopImageAutoSizeClick();
    void PopImageCenteredClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void buildImagesPage();
    void buildTextPage();
    void buildHtmlPage();
    void buildMediaPage();
    void showPopup(QWidget* from, const QPoint& at);

    void loadPicture(const QString& path);
    void loadText(const QString& path);
    void openWithDesktop(const QString& path);

    QTabWidget* m_pages = nullptr;
    QWidget* m_images = nullptr;
    QWidget* m_text = nullptr;
    QWidget* m_html = nullptr;
    QWidget* m_media = nullptr;
    QScrollArea* m_scrollBox = nullptr;
    TViewerImage* m_image = nullptr;
    QMenu* m_popup = nullptr;
    QAction* m_stretch = nullptr;
    QAction* m_autoSize = nullptr;
    QAction* m_centered = nullptr;
    QTextEdit* m_richEdit = nullptr;
    QFrame* m_panelHtml = nullptr;
    TViewerBrowser* m_browser = nullptr;
    QFrame* m_panelMedia = nullptr;
    TViewerMedia* m_player = nullptr;

    ShellOpener m_shellOpener;
    ModalShow m_modalShow;
    TAnymap* m_pictureLoader = nullptr;
    bool m_placed = false;
};
