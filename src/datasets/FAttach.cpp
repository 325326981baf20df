/*
 * Shows and edits the files attached to one record, kept in the shared AttachLines list, where
 * each line is a record key, KeySeparator, then that record's file paths joined by ";". FormShow
 * runs on every show and reads RecordKey, AttachLines and ReadOnly, so these must be set before
 * the window is shown. It fills the list from the first line with that key and keeps that line's
 * index in LineIndex. Files join the list through the file dialog or by dropping them, after
 * PathProblem checks each path and KeyProblem checks the key. BtnOkClick writes the listed paths
 * back into that line, or appends a new line, and sets Modified.
 */
#include "datasets/FAttach.h"

#include "components/pattern/PatPanel.h"
#include "core/childwin/MainServices.h"
#include "core/viewer/ViewerFiles.h"
#include "datasets/DlgParts.h"
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/StringList.h"
#include "platform/classlib/UiService.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

// Splits each stored line into key and files at its first occurrence, which is why KeyProblem
// refuses keys that contain it.
const QString TFormAttachment::KeySeparator = QStringLiteral("=/^\\=");
const QString TFormAttachment::DesignCaption = QStringLiteral("Attachments to");
const QString TFormAttachment::NotFoundType = QStringLiteral("Attachment non found!");
// Pairs of description and patterns, all separated by "|", in the form the file dialog service
// takes.
const QString TFormAttachment::OpenDialogFilter = QStringLiteral(
    "Bitmap (Bmp, Gif, Jpeg, Tif, Pcx)|*.BMP;*.GIF;*.JPG;*.JPEG;*.TIF;*.PCX|Vectorial (Wmf, Emf, Dwg, 3ds)|"
    "*.WMF;*.EMF;*.DWG;*.3DS|Text (Txt, Rtf, Doc, Xls, Pdf, Html)|*.TXT;*.RTF;*.DOC;*.XLS;*.PDF;*.HTM;*.HTML|"
    "Media (Wav, Avi, Midi)|*.WAV;*.AVI;*.MID|All Files (*.*)|*.*");

namespace {
// Column indexes of the list; in icon view only kColName stays visible.
constexpr int kColName = 0;
constexpr int kColType = 1;
constexpr int kColFolder = 2;

// Stored paths may come from another system: either separator ends the folder.
qsizetype lastSeparator(const QString& path)
{
    // The index of whichever separator comes later, or -1 when the path has neither, which leaves
    // the folder empty.
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

QString typeText(const QFileInfo& info)
{
    // Looks the type up by extension only, so a missing or unreadable file still gets a type. A
    // type the database does not know (its default), or one with no comment, falls back to the
    // suffix: "a.xyz" gives "File XYZ".
    static const QMimeDatabase mimes;
    const QMimeType mime = mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    const QString name = mime.isDefault() ? QString() : mime.comment().trimmed();
    return name.isEmpty() ? QStringLiteral("File ") + info.suffix().toUpper() : name;
}
} // namespace

TFormAttachment::TFormAttachment(QWidget* parent) : TFormNVXDialogVoid(parent)
{
    setObjectName(QStringLiteral("FormAttachment"));
    setWindowTitle(DesignCaption);
    // Opens a path with the system's default action. BtnOpenClick reads results above 32 as
    // success.
    OpenWithShell = [this](const QString& path) { return ShellOpen(this, path, QStringLiteral("open"), QString()); };

    auto* outer = new QVBoxLayout(this);
    m_panel = AddPatternPanel(outer, QStringLiteral("PanelTop"));
    m_panel->setFixedHeight(30);
    auto* tools = new QHBoxLayout(m_panel);
    tools->setContentsMargins(4, 2, 4, 2);
    m_btnNew = MakeFlatButton(m_panel, QStringLiteral("BtnNew"), QStringLiteral("New"),
                              QStringLiteral("New|Add an attachment at the object"));
    m_btnDelete = MakeFlatButton(m_panel, QStringLiteral("BtnDelete"), QStringLiteral("Delete"),
                                  QStringLiteral("Delete|Delete the selected attachment"));
    m_btnShow = MakeFlatButton(m_panel, QStringLiteral("BtnShow"), QStringLiteral("Show"),
                              QStringLiteral("Show|Show the attachment's content"));
    m_btnOpen = MakeFlatButton(m_panel, QStringLiteral("BtnOpen"), QStringLiteral("Open"),
                              QStringLiteral("Open|Open the document attached with default program"));
    m_btnBigIcon = MakeFlatButton(m_panel, QStringLiteral("BtnBigIcon"), QStringLiteral("Icons"),
                                  QStringLiteral("Icons|View as icons"));
    m_btnDetIcon = MakeFlatButton(m_panel, QStringLiteral("BtnDetIcon"), QStringLiteral("Details"),
                                  QStringLiteral("Details|View the details"));
    // Checkable and auto-exclusive, the two view buttons act as a radio pair. Icons starts checked
    // to match setLargeIcons(true) below.
    for (QToolButton* b : {m_btnBigIcon, m_btnDetIcon})
        b->setCheckable(true);
    m_btnBigIcon->setAutoExclusive(true);
    m_btnDetIcon->setAutoExclusive(true);
    m_btnBigIcon->setChecked(true);
    for (QToolButton* b : {m_btnNew, m_btnDelete, m_btnShow, m_btnOpen})
        tools->addWidget(b);
    tools->addStretch();
    tools->addWidget(m_btnBigIcon);
    tools->addWidget(m_btnDetIcon);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListView"));
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Tipo"), QStringLiteral("Percorso")});
    m_list->setColumnWidth(kColName, 100);
    m_list->setColumnWidth(kColType, 150);
    m_list->setColumnWidth(kColFolder, 250);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSortingEnabled(false);
    m_list->header()->setSectionsClickable(true);
    // Lets eventFilter take the Delete key on the list.
    m_list->installEventFilter(this);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(6, 6, 6, 6);
    body->addWidget(m_list, 1);

    const TOkCancelButtons buttons = AddOkCancelRow(this, body, this, QStringLiteral("BtnOk"), QStringLiteral("&OK"),
                                                    QStringLiteral("BtnCancel"), QStringLiteral("&Cancel"));
    m_btnOk = buttons.ok;
    m_btnCancel = buttons.cancel;
    outer->addLayout(body, 1);

    connect(m_btnNew, &QToolButton::clicked, this, [this] { BtnNewClick(); });
    connect(m_btnDelete, &QToolButton::clicked, this, [this] { BtnDeleteClick(); });
    connect(m_btnShow, &QToolButton::clicked, this, [this] { BtnShowClick(); });
    connect(m_btnOpen, &QToolButton::clicked, this, [this] { BtnOpenClick(); });
    connect(m_btnBigIcon, &QToolButton::clicked, this, [this] { BtnBigIconClick(); });
    connect(m_btnDetIcon, &QToolButton::clicked, this, [this] { BtnDetIconClick(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { ListViewChange(); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { BtnShowClick(); });
    connect(m_btnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });

    setLargeIcons(true);
    // Nothing is selected yet, so this disables Delete, Show and Open.
    ListViewChange();
    setFixedSize(540, 320);
}

void TFormAttachment::SetPatternHolder(TPatternHolder* holder) { m_panel->SetPatternHolder(holder); }

void TFormAttachment::showEvent(QShowEvent* event)
{
    TFormNVXDialogVoid::showEvent(event);
    FormShow();
}

void TFormAttachment::FormShow()
{
    // Reset on every show, so Modified reports only this showing's OK.
    Modified = false;
    m_btnNew->setEnabled(!ReadOnly);
    m_btnOk->setVisible(!ReadOnly);
    m_btnCancel->setText(ReadOnly ? QStringLiteral("&Close") : QStringLiteral("&Cancel"));
    // The caption shows at most kCaptionKeyLength characters of the key, with "..." added when the
    // key is longer.
    QString caption = DesignCaption + QLatin1Char(' ') + RecordKey.left(kCaptionKeyLength);
    if (RecordKey.size() > kCaptionKeyLength)
        caption += QStringLiteral("...");
    setWindowTitle(caption);
    // Stays -1 when no line has this key; BtnOkClick then appends a line instead of replacing one.
    LineIndex = -1;
    m_list->clear();
    for (int i = 0; AttachLines && i < AttachLines->Count(); ++i) {
        const QString& line = AttachLines->Strings(i);
        const qsizetype separator = line.indexOf(KeySeparator);
        // Lines without a separator, or with another key, are skipped. Only the first matching
        // line is read (the loop breaks after it).
        if (separator < 0 || line.left(separator) != RecordKey)
            continue;
        Parser.Split(line.mid(separator + KeySeparator.size()), QStringLiteral(";"));
        // Empty parts, such as those from ";;" or a trailing ";", add no row.
        for (int p = 0; p < Parser.Parts.Count(); ++p)
            if (!Parser.Parts[p].isEmpty())
                AddAttachment(Parser.Parts[p]);
        LineIndex = i;
        break;
    }
    ListViewChange();
    // A read-only window refuses drops, and dragEnterEvent checks acceptDrops().
    setAcceptDrops(!ReadOnly);
}

QString TFormAttachment::PathProblem(const QString& path)
{
    // ";" separates the files of a line and line breaks separate lines, so a path holding either
    // would be read back as other paths.
    if (path.contains(QLatin1Char(';')) || path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')))
        return QStringLiteral("The file \"%1\" can not be attached: its path holds a \";\" or a line break.")
            .arg(path);
    // Each character is checked on its own against code page 1252; the first one that cannot be
    // encoded is named in the message.
    for (QChar c : path)
        if (!cp1252::canEncode(QString(c)))
            return QStringLiteral("The file \"%1\" can not be attached: the character \"%2\" of its path cannot be stored.")
                .arg(path, c);
    return QString();
}

QString TFormAttachment::KeyProblem(const QString& key)
{
    const QString cannot = QStringLiteral("No file can be attached to the record \"%1\": ").arg(key.left(kCaptionKeyLength));
    if (key.contains(QLatin1Char('\n')) || key.contains(QLatin1Char('\r')))
        return cannot + QStringLiteral("its key holds a line break, which the window's list of attachments cannot store.");
    if (key.contains(KeySeparator))
        return cannot + QStringLiteral("its key holds \"%1\", which separates a key from its files.").arg(KeySeparator);
    for (QChar c : key)
        if (!cp1252::canEncode(QString(c)))
            return cannot + QStringLiteral("the character \"%1\" of its key cannot be stored.").arg(c);
    return QString();
}

bool TFormAttachment::mayAdd()
{
    // Read-only refuses silently; only a key problem is shown to the user.
    if (ReadOnly)
        return false;
    const QString problem = KeyProblem(RecordKey);
    if (problem.isEmpty())
        return true;
    ShowError(problem);
    return false;
}

bool TFormAttachment::AddAttachment(const QString& fullPath)
{
    const QString problem = PathProblem(fullPath);
    if (!problem.isEmpty())
        throw EConvertError(problem);
    // Stored as folder plus name, the folder keeping its closing separator: "C:\docs\a.pdf" gives
    // cut 7, folder "C:\docs\" and name "a.pdf".
    const qsizetype cut = lastSeparator(fullPath);
    const QString folder = fullPath.left(cut + 1);
    const QString name = fullPath.mid(cut + 1);
    const QFileInfo info(JoinPath(folder, name));
    auto* item = new QTreeWidgetItem(m_list);
    item->setText(kColName, name);
    item->setText(kColFolder, folder);
    // A missing file is still listed, so it is kept when OK writes the line back; it gets
    // NotFoundType and no icon, and the result is false.
    if (!info.exists()) {
        item->setText(kColType, NotFoundType);
        return false;
    }
    item->setText(kColType, typeText(info));
    static const QFileIconProvider icons;
    item->setIcon(kColName, icons.icon(info));
    return true;
}

QString TFormAttachment::ItemPath(const QTreeWidgetItem* item) const
{
    // The folder keeps its closing separator, so the stored text comes back as it was.
    return item->text(kColFolder) + item->text(kColName);
}

QStringList TFormAttachment::ListedPaths() const
{
    QStringList paths;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        paths << ItemPath(m_list->topLevelItem(i));
    return paths;
}

QTreeWidgetItem* TFormAttachment::selectedItem() const { return SelectedRow(m_list); }

void TFormAttachment::addFiles(const QStringList& files)
{
    // The hourglass is held until all files are added; a failing file shows its error and the loop
    // goes on with the next one.
    THourglassCursor hourglass;
    for (const QString& file : files) {
        try {
            AddAttachment(file);
        } catch (const Exception& e) {
            ShowError(e.message());
        }
    }
    // Updates the buttons, since adding does not change the selection.
    ListViewChange();
}

void TFormAttachment::BtnNewClick()
{
    if (!mayAdd())
        return;
    TFileDialogOptions options;
    options.filter = OpenDialogFilter;
    options.multiSelect = true;
    // Only existing files can be picked, so the new rows are not marked NotFoundType.
    options.fileMustExist = true;
    const TFileDialogResult chosen = UiService().openFileDialog(options);
    if (chosen)
        addFiles(chosen.files);
}

void TFormAttachment::FileDragDrop(const QStringList& files)
{
    if (mayAdd())
        addFiles(files);
}

void TFormAttachment::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptDrops() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFormAttachment::dropEvent(QDropEvent* event)
{
    QStringList files;
    // Only local files are taken, turned into native separators; other dropped URLs are ignored,
    // and when none is local the drop is not accepted.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << QDir::toNativeSeparators(url.toLocalFile());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    FileDragDrop(files);
}

bool TFormAttachment::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true stops the list from handling the Delete key itself.
    if (watched == m_list && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        BtnDeleteClick();
        return true;
    }
    return TFormNVXDialogVoid::eventFilter(watched, event);
}

void TFormAttachment::BtnDeleteClick()
{
    if (ReadOnly)
        return;
    // Deleting the item removes its row from the list; with no selection this deletes a null
    // pointer and does nothing.
    delete selectedItem();
    ListViewChange();
}

void TFormAttachment::BtnShowClick()
{
    const QTreeWidgetItem* item = selectedItem();
    if (!item)
        return;
    IMainServices* services = MainServices();
    // With no main services there is no viewer to hand the file to, so the user is told and
    // nothing else happens.
    if (!services) {
        ShowError(QStringLiteral("The file viewer is not available."));
        return;
    }
    try {
        services->ViewFile(JoinPath(item->text(kColFolder), item->text(kColName)));
    } catch (const Exception& e) {
        ShowError(e.message());
    }
}

void TFormAttachment::BtnOpenClick()
{
    const QTreeWidgetItem* item = selectedItem();
    if (!item)
        return;
    const QString stored = JoinPath(item->text(kColFolder), item->text(kColName));
    QString scheme;
    // Empty when the stored text is not a local file; scheme then receives its scheme for the
    // message.
    const QString path = viewer::LocalPathOf(stored, &scheme);
    if (path.isEmpty()) {
        ShowError(QStringLiteral("The attachment \"%1\" is not a file of this computer (%2:): it is not opened from here.")
                      .arg(stored, scheme));
        return;
    }
    // An attachment is stored data: whoever stored it may not be who runs it.
    if (viewer::IsProgramFile(path)) {
        const QString question =
            QStringLiteral("\"%1\" is a program or a script.\nStarting it can change your files and your system.\n\n"
                           "Do you want to run it?")
                .arg(QDir::toNativeSeparators(path));
        if (UiService().confirm(question, TConfirmButtons::YesNo, windowTitle()) != TConfirmResult::Yes)
            return;
    }
    const int result = OpenWithShell(path);
    if (result > 32)
        return;
    // Any failure other than file not found is reported as a missing program association.
    if (result == kShellFileNotFound)
        ShowError(QStringLiteral("The file \"%1\" was not found.").arg(path));
    else
        ShowError(QStringLiteral("No program is associated with the file \"%1\".").arg(path));
}

void TFormAttachment::ListViewChange()
{
    const bool selected = selectedItem() != nullptr;
    // Delete also needs write access; Show and Open only read the file.
    m_btnDelete->setEnabled(selected && !ReadOnly);
    m_btnShow->setEnabled(selected);
    m_btnOpen->setEnabled(selected);
}

void TFormAttachment::setLargeIcons(bool on)
{
    m_largeIcons = on;
    // Icon view hides the header and the type and folder columns and shows 32-pixel icons. Details
    // view shows all three columns with 16-pixel icons.
    m_list->setHeaderHidden(on);
    m_list->setColumnHidden(kColType, on);
    m_list->setColumnHidden(kColFolder, on);
    m_list->setIconSize(on ? QSize(32, 32) : QSize(16, 16));
}

void TFormAttachment::BtnBigIconClick() { setLargeIcons(true); }

void TFormAttachment::BtnDetIconClick() { setLargeIcons(false); }

void TFormAttachment::BtnOkClick()
{
    if (ReadOnly) {
        // In read-only mode OK is hidden, and this path closes without writing or setting
        // Modified.
        reject();
        return;
    }
    if (AttachLines) {
        Parser.Parts.Clear();
        for (int i = 0; i < m_list->topLevelItemCount(); ++i)
            Parser.Parts.Add(ItemPath(m_list->topLevelItem(i)));
        const QString line = RecordKey + KeySeparator + Parser.JoinText(QStringLiteral(";"));
        // An existing line is always rewritten, even with no files left ("KEY=/^\=" with an empty
        // list). A new line is added only when at least one file is listed.
        if (LineIndex >= 0 && LineIndex < AttachLines->Count())
            AttachLines->SetStrings(LineIndex, line);
        else if (m_list->topLevelItemCount() > 0)
            AttachLines->Add(line);
    }
    Modified = true;
    accept();
}
