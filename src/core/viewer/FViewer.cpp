/*
 * Builds the viewer's four pages and routes each file to one of them. The constructor builds the
 * Images, Text, Html and Media sheets in that order under a tab widget whose tab bar is hidden.
 * ViewFile picks the page with PageForFile and loads the file under a busy cursor. It then brings
 * that sheet forward and shows the dialog modally; files with no page go to openWithDesktop. The
 * popup's three handlers keep the image modes and the scroll area's resizing in step, and an event
 * filter on every child lets Escape close the viewer from any control.
 */
#include "core/viewer/FViewer.h"

#include "components/pictures/AllMap.h"
#include "components/pictures/PictureErrors.h"
#include "core/Util.h"
#include "core/viewer/HtmlView.h"
#include "core/viewer/ImageView.h"
#include "core/viewer/MediaView.h"
#include "core/viewer/RtfReader.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"

#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Each sheet gets a margin-free vertical layout, and the build functions add their controls
// through sheet->layout().
QWidget* makeSheet(QTabWidget* pages, const char* name, const QString& caption)
{
    auto* sheet = new QWidget(pages);
    sheet->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    pages->addTab(sheet, caption);
    return sheet;
}

} // namespace

TFormViewer::TFormViewer(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormViewer"));
    setWindowTitle(QStringLiteral("Viewer"));
    setSizeGripEnabled(true);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    setFont(font);
    resize(640, 480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_pages->setDocumentMode(true);
    layout->addWidget(m_pages);
    buildImagesPage();
    buildTextPage();
    buildHtmlPage();
    buildMediaPage();
    // One page at a time, chosen by the file: the tabs are never shown.
    m_pages->tabBar()->hide();
    m_pages->setCurrentWidget(m_images);
}

TFormViewer::~TFormViewer() = default;

void TFormViewer::buildImagesPage()
{
    m_images = makeSheet(m_pages, "TabSheetImages", QStringLiteral("Images"));
    m_scrollBox = new QScrollArea(m_images);
    m_scrollBox->setObjectName(QStringLiteral("ScrollBox"));
    m_scrollBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Not resizable: in auto-size mode the image keeps its own size and the scroll bars reach all
    // of it; Stretch and Center turn resizing on.
    m_scrollBox->setWidgetResizable(false);
    m_image = new TViewerImage;
    m_scrollBox->setWidget(m_image);
    m_images->layout()->addWidget(m_scrollBox);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenuImage"));
    auto* modes = new QActionGroup(m_popup);
    // Each mode is a checkable action in an exclusive group, so checking one unchecks the other
    // two.
    auto item = [this, modes](const char* name, const QString& caption, void (TFormViewer::*handler)()) {
        QAction* action = m_popup->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        modes->addAction(action);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    m_stretch = item("PopImageStretch", QStringLiteral("Stretch"), &TFormViewer::PopImageStretchClick);
    m_autoSize = item("PopImageAutoSize", QStringLiteral("Auto Size"), &TFormViewer::PopImageAutoSizeClick);
    m_centered = item("PopImageCentered", QStringLiteral("Center"), &TFormViewer::PopImageCenteredClick);
    m_autoSize->setChecked(true); // as designed: auto-sized at the top left
    // A right-click on the scroll area or on the image shows the same popup at the click point.
    for (QWidget* w : {static_cast<QWidget*>(m_scrollBox), static_cast<QWidget*>(m_image)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint& at) { showPopup(w, at); });
    }
}

void TFormViewer::buildTextPage()
{
    m_text = makeSheet(m_pages, "TabSheetText", QStringLiteral("Testo"));
    m_richEdit = new QTextEdit(m_text);
    m_richEdit->setObjectName(QStringLiteral("RichEdit"));
    m_richEdit->setReadOnly(true);
    m_richEdit->setUndoRedoEnabled(false);
    m_text->layout()->addWidget(m_richEdit);
}

void TFormViewer::buildHtmlPage()
{
    m_html = makeSheet(m_pages, "TabSheetHtml", QStringLiteral("Html"));
    m_panelHtml = new QFrame(m_html);
    m_panelHtml->setObjectName(QStringLiteral("PanelHtml"));
    m_panelHtml->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* inner = new QVBoxLayout(m_panelHtml);
    inner->setContentsMargins(1, 1, 1, 1);
    m_browser = new TViewerBrowser(m_panelHtml);
    inner->addWidget(m_browser);
    m_html->layout()->addWidget(m_panelHtml);
}

void TFormViewer::buildMediaPage()
{
    m_media = makeSheet(m_pages, "TabSheetMedia", QStringLiteral("Media"));
    m_panelMedia = new QFrame(m_media);
    m_panelMedia->setObjectName(QStringLiteral("PanelMedia"));
    m_panelMedia->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_panelMedia->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_player = new TViewerMedia(m_panelMedia, m_media);
    m_media->layout()->addWidget(m_panelMedia);
    m_media->layout()->addWidget(m_player);
}

TViewerPage TFormViewer::ActivePage() const
{
    QWidget* current = m_pages->currentWidget();
    if (current == m_images)
        return TViewerPage::Images;
    if (current == m_text)
        return TViewerPage::Text;
    if (current == m_html)
        return TViewerPage::Html;
    if (current == m_media)
        return TViewerPage::Media;
    return TViewerPage::None;
}

void TFormViewer::ViewFile(const QString& path)
{
    const TViewerPage page = PageForFile(path);
    // Files with no page of their own never show the viewer.
    if (page == TViewerPage::None) {
        openWithDesktop(path);
        return;
    }
    QWidget* sheet = nullptr;
    {
        // The busy cursor covers the loading only, not the time the viewer is open.
        THourglassCursor busy;
        switch (page) {
        case TViewerPage::Images:
            loadPicture(path);
            sheet = m_images;
            break;
        case TViewerPage::Text:
            loadText(path);
            sheet = m_text;
            break;
        case TViewerPage::Html:
            m_browser->Navigate(path);
            sheet = m_html;
            break;
        case TViewerPage::Media: {
            // The media file is opened here only to test that it is readable, so an unreadable
            // clip raises EReadError before the player gets it; the probe closes at the end of the
            // case.
            QFile probe(path);
            if (!probe.open(QIODevice::ReadOnly))
                throw EReadError(QStringLiteral("Cannot open file \"%1\": %2").arg(path, probe.errorString()));
            m_player->Open(path);
            sheet = m_media;
            break;
        }
        case TViewerPage::None: break;
        }
    }
    // Loading comes before this point, so a load that throws leaves the sheet in front, any
    // playing clip and the dialog as they were. Any page but Media stops a clip left from an
    // earlier view.
    if (sheet != m_media)
        m_player->Stop();
    m_pages->setCurrentWidget(sheet);
    // A set m_modalShow takes the place of exec.
    if (m_modalShow)
        m_modalShow(*this);
    else
        exec();
}

void TFormViewer::loadPicture(const QString& path)
{
    TAnymap ownLoader;
    // The main window's loader when one is set, else a loader that lives only for this call.
    TAnymap& picture = m_pictureLoader ? *m_pictureLoader : ownLoader;
    picture.LoadFromFile(path);
    // A file that loads but holds no picture is refused like an unreadable one, before the image
    // is changed.
    if (picture.Empty())
        throw EPictureError(QStringLiteral("The picture \"%1\" is empty").arg(path));
    m_image->SetPicture(picture.Image());
    // In auto-size mode a new picture starts scrolled to its top left corner.
    if (m_image->AutoSize()) {
        m_scrollBox->horizontalScrollBar()->setValue(0);
        m_scrollBox->verticalScrollBar()->setValue(0);
    }
}

void TFormViewer::loadText(const QString& path)
{
    const QByteArray bytes = viewer::ReadViewedFile(path);
    // Rich text is known by its content, whatever the file's extension.
    if (rtf::IsRtf(bytes)) {
        rtf::ReadRtf(bytes, *m_richEdit->document());
    } else {
        // The document and the typing format are reset so that formatting from a rich text shown
        // before does not carry into plain text.
        m_richEdit->document()->clear();
        m_richEdit->setCurrentCharFormat(QTextCharFormat());
        m_richEdit->setPlainText(viewer::DecodePlainText(bytes));
    }
    m_richEdit->moveCursor(QTextCursor::Start);
}

void TFormViewer::openWithDesktop(const QString& shown)
{
    QString scheme;
    // An empty path is reported with the scheme LocalPathOf gave back, and nothing is opened.
    const QString path = viewer::LocalPathOf(shown, &scheme);
    if (path.isEmpty()) {
        ShowError(QStringLiteral("\"%1\" is not a file of this computer (%2:): it is not opened from here.").arg(shown, scheme));
        return;
    }
    // A program or script is handed over only after the user answers Yes; any other answer returns
    // quietly.
    if (viewer::IsProgramFile(path)) {
        const QString question =
            QStringLiteral("\"%1\" is a program or a script.\nStarting it can change your files and your system.\n\n"
                           "Do you want to run it?")
                .arg(QDir::toNativeSeparators(path));
        if (UiService().confirm(question, TConfirmButtons::YesNo, windowTitle()) != TConfirmResult::Yes)
            return;
    }
    // Results above 32 mean success; kShellFileNotFound gets its own message, and every other code
    // is reported as a missing association.
    const int result = m_shellOpener ? m_shellOpener(path) : ShellOpen(this, path, QStringLiteral("open"), QString());
    if (result > 32)
        return;
    if (result == kShellFileNotFound)
        ShowError(QStringLiteral("The file \"%1\" was not found.").arg(path));
    else
        ShowError(QStringLiteral("No program is associated with the file \"%1\".").arg(path));
}

// The point arrives in the coordinates of the widget that asked, so it is mapped from that widget.
void TFormViewer::showPopup(QWidget* from, const QPoint& at) { m_popup->popup(from->mapToGlobal(at)); }

void TFormViewer::PopImageStretchClick()
{
    // Auto size and centering are turned off before stretching, and the scroll area then sizes the
    // image to its viewport.
    m_image->SetAutoSize(false);
    m_image->SetCenter(false);
    m_image->SetStretch(true);
    m_scrollBox->setWidgetResizable(true);
    m_stretch->setChecked(true);
}

void TFormViewer::PopImageAutoSizeClick()
{
    // Resizing by the scroll area stops first, so the image can take its picture's size, and the
    // view goes back to the top left.
    m_scrollBox->setWidgetResizable(false);
    m_image->SetStretch(false);
    m_image->SetCenter(false);
    m_image->SetAutoSize(true);
    m_scrollBox->horizontalScrollBar()->setValue(0);
    m_scrollBox->verticalScrollBar()->setValue(0);
    m_autoSize->setChecked(true);
}

void TFormViewer::PopImageCenteredClick()
{
    m_image->SetAutoSize(false);
    m_image->SetStretch(false);
    m_image->SetCenter(true);
    m_scrollBox->setWidgetResizable(true);
    m_centered->setChecked(true);
}

bool TFormViewer::FormKeyDown(QKeyEvent* event)
{
    // Only plain Escape closes; the keypad flag is the one modifier allowed, so Shift+Escape or
    // Ctrl+Escape pass on.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        reject();
        return true;
    }
    return false;
}

// Key preview: the viewer sees the keys of every control on its pages.
// A popup of its own (the picture menu) is a window of its own: Escape
// there closes the popup only.
bool TFormViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this && FormKeyDown(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormViewer::keyPressEvent(QKeyEvent* event)
{
    // Escape that reaches the dialog itself is handled the same way, and accepted so it goes no
    // further.
    if (FormKeyDown(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormViewer::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The filter is installed on every show, so children created since the last show are covered;
    // installing it again on the same object does not make Qt call it twice.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // Centering on the screen happens on the first show only; later shows keep the window where
    // the user left it.
    if (m_placed)
        return;
    m_placed = true;
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TFormViewer::done(int result)
{
    m_player->Stop(); // a clip does not play on once the viewer is closed
    QDialog::done(result);
}
