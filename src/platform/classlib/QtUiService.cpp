/*
 * Implements the Qt user interface service: message and confirmation boxes, input and password
 * boxes, the database login, file, folder, font and print dialogs, and busy cursors. Each dialog
 * runs modally through exec() with dialogParent() as its parent. Its outcome is mapped to the
 * service's own result types: a cancelled dialog gives std::nullopt, or a result whose accepted
 * flag stays false. Busy cursors form a stack kept in m_cursors, so each beginBusyCursor must be
 * paired with one endBusyCursor.
 */
#include "platform/classlib/QtUiService.h"

#include "platform/classlib/EditMask.h"
#include "platform/classlib/FileDialogFilter.h"
#include "platform/classlib/Font.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// The active modal widget comes first, so a box opened from inside another dialog stays above it.
// Otherwise the active window is used, which may be null and leaves the dialog without a parent.
QWidget* dialogParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// An explicit caption wins; a Plain message without a caption uses the application display name.
QString messageTitle(TMessageKind kind, const QString& caption)
{
    if (!caption.isEmpty())
        return caption;
    switch (kind) {
    case TMessageKind::Information: return QStringLiteral("Information");
    case TMessageKind::Warning: return QStringLiteral("Warning");
    case TMessageKind::Error: return QStringLiteral("Error");
    case TMessageKind::Plain: break;
    }
    return QGuiApplication::applicationDisplayName();
}

QMessageBox::Icon messageIcon(TMessageKind kind)
{
    switch (kind) {
    case TMessageKind::Information: return QMessageBox::Information;
    case TMessageKind::Warning: return QMessageBox::Warning;
    case TMessageKind::Error: return QMessageBox::Critical;
    case TMessageKind::Plain: break;
    }
    return QMessageBox::NoIcon;
}

// An hourglass with "SQL" under it, the cursor of waits on the database.
QImage sqlWaitImage()
{
    // Premultiplied ARGB with a transparent fill, so only the glass and the text show on the
    // cursor.
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath glass;
    // Two triangles meeting at (16, 11), which sqlWaitCursor uses as the hot spot.
    glass.moveTo(8, 1);
    glass.lineTo(24, 1);
    glass.lineTo(16, 11);
    glass.lineTo(24, 21);
    glass.lineTo(8, 21);
    glass.lineTo(16, 11);
    glass.closeSubpath();
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::white);
    p.drawPath(glass);
    QFont f;
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    // The label fills the 10 rows under the glass.
    p.drawText(QRect(0, 22, 32, 10), Qt::AlignCenter, QStringLiteral("SQL"));
    // The painter is ended before the image is returned.
    p.end();
    return image;
}

QCursor sqlWaitCursor()
{
    // Drawn once: shaping its text costs more than many a quick query it
    // stands for (a detail following its master re-queries at every step).
    // The cursor too: making its pixmap converts the image each time. It is
    // kept for the whole run (a pixmap must not outlive the application
    // object, so it is never destroyed).
    static const QCursor* const cursor = new QCursor(QPixmap::fromImage(sqlWaitImage()), 16, 11);
    return *cursor;
}

// The input box: a prompt and one line edit, with an optional mask.
class InputBox : public QDialog {
public:
    // The initial value starts fully selected, so typing replaces it; a non-empty editMask is
    // translated into a Qt input mask.
    InputBox(QWidget* parent, const QString& caption, const QString& prompt, const QString& value,
             const QString& editMask)
        : QDialog(parent), m_mask(editMask)
    {
        setObjectName(QStringLiteral("InputBox"));
        setWindowTitle(caption);
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(prompt, this);
        m_edit = new QLineEdit(this);
        m_edit->setObjectName(QStringLiteral("EditInput"));
        if (!editMask.isEmpty())
            m_edit->setInputMask(translateEditMask(editMask).inputMask);
        m_edit->setText(value);
        m_edit->selectAll();
        label->setBuddy(m_edit);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(label);
        layout->addWidget(m_edit);
        layout->addWidget(buttons);
        setMinimumWidth(320);
    }

    QString result() const
    {
        // Without a mask, the plain text is returned. With one, the displayed text, mask
        // characters included, goes to editMaskResult together with the original mask.
        return m_mask.isEmpty() ? m_edit->text() : editMaskResult(m_edit->displayText(), m_mask);
    }

private:
    QString m_mask;
    QLineEdit* m_edit = nullptr;
};

// The database login: the database named, user name and masked password.
class LoginDialog : public QDialog {
public:
    // Focus goes to the user name when none is given, and straight to the password otherwise.
    LoginDialog(QWidget* parent, const QString& databaseName, const QString& userName) : QDialog(parent)
    {
        setObjectName(QStringLiteral("LoginDialog"));
        setWindowTitle(QStringLiteral("Database Login"));
        // A fixed dialog border: no minimize, maximize or resizing.
        setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                       | Qt::WindowCloseButtonHint);
        auto* layout = new QVBoxLayout(this);
        auto* database = new QLabel(QStringLiteral("Database: %1").arg(databaseName), this);
        database->setObjectName(QStringLiteral("LabelDatabase"));
        // Plain text, so a database name is never read as rich-text markup.
        database->setTextFormat(Qt::PlainText);
        auto* form = new QFormLayout;
        m_user = new QLineEdit(userName, this);
        m_user->setObjectName(QStringLiteral("EditUserName"));
        m_password = new QLineEdit(this);
        m_password->setObjectName(QStringLiteral("EditPassword"));
        m_password->setEchoMode(QLineEdit::Password);
        form->addRow(QStringLiteral("&User Name:"), m_user);
        form->addRow(QStringLiteral("&Password:"), m_password);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(database);
        layout->addLayout(form);
        layout->addWidget(buttons);
        // The fixed size constraint holds the dialog at its size hint; with the window flags
        // above, the user cannot resize it.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        (userName.isEmpty() ? m_user : m_password)->setFocus();
    }
    // Clears the password from the line edit before the widgets are destroyed.
    ~LoginDialog() override { m_password->clear(); }

    TDatabaseLogin login() const { return TDatabaseLogin{m_user->text(), m_password->text()}; }

private:
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
};

} // namespace

// Any outcome other than Accepted, including closing the window, yields std::nullopt; the login is
// read while the dialog still exists.
std::optional<TDatabaseLogin> QtUiService::loginDialog(const QString& databaseName, const QString& userName)
{
    LoginDialog dialog(dialogParent(), databaseName, userName);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.login();
}

void QtUiService::showMessage(TMessageKind kind, const QString& text, const QString& caption)
{
    QMessageBox box(messageIcon(kind), messageTitle(kind, caption), text, QMessageBox::Ok, dialogParent());
    box.exec();
}

TConfirmResult QtUiService::confirm(const QString& text, TConfirmButtons buttons, const QString& caption)
{
    const bool withCancel = buttons == TConfirmButtons::YesNoCancel;
    QMessageBox box(QMessageBox::Question, caption.isEmpty() ? QStringLiteral("Confirm") : caption, text,
                    QMessageBox::Yes | QMessageBox::No | (withCancel ? QMessageBox::Cancel : QMessageBox::NoButton),
                    dialogParent());
    // Yes is the default; Escape maps to Cancel when it is offered, and to No otherwise.
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
    box.exec();
    const auto* clicked = box.clickedButton();
    if (clicked == box.button(QMessageBox::Yes))
        return TConfirmResult::Yes;
    // With Cancel offered, anything other than Yes and No counts as Cancel; without it, every
    // outcome but Yes counts as No.
    if (withCancel && clicked != box.button(QMessageBox::No))
        return TConfirmResult::Cancel;
    return TConfirmResult::No;
}

std::optional<QString> QtUiService::passwordBox(const QString& caption, const QString& prompt)
{
    QInputDialog box(dialogParent());
    box.setObjectName(QStringLiteral("InputBoxPassword"));
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    // A cancelled box gives std::nullopt rather than empty text, so an empty password can still be
    // told apart.
    box.setTextEchoMode(QLineEdit::Password);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

std::optional<QString> QtUiService::inputBox(const QString& caption, const QString& prompt, const QString& value,
                                             const QString& editMask)
{
    InputBox box(dialogParent(), caption, prompt, value, editMask);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.result();
}

TFileDialogResult QtUiService::runFileDialog(const TFileDialogOptions& options, bool save)
{
    QFileDialog dialog(dialogParent(), options.caption, options.initialDir);
    // Our own dialog, so that extensions match without regard to case.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    const QStringList filters = qtFileFilters(options.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex is 1-based and clamped into range: 0 selects the first filter, and 9 with
        // three filters selects the third.
        dialog.selectNameFilter(filters.value(qBound(1, options.filterIndex, int(filters.size())) - 1));
    }
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Qt asks before overwriting unless DontConfirmOverwrite is set, so the option is set when
        // overwritePrompt is false.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.overwritePrompt);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // multiSelect takes precedence and always requires existing files; otherwise fileMustExist
        // chooses between an existing file and any name.
        dialog.setFileMode(options.multiSelect        ? QFileDialog::ExistingFiles
                           : options.fileMustExist    ? QFileDialog::ExistingFile
                                                      : QFileDialog::AnyFile);
    }
    if (!options.defaultExt.isEmpty())
        dialog.setDefaultSuffix(options.defaultExt);
    if (!options.fileName.isEmpty())
        dialog.selectFile(options.fileName);

    TFileDialogResult result;
    // The caller's index comes back unchanged on cancel, and also when the chosen filter is not
    // among the given ones.
    result.filterIndex = options.filterIndex;
    if (dialog.exec() != QDialog::Accepted)
        return result;
    result.accepted = true;
    for (const QString& f : dialog.selectedFiles())
        result.files << withDefaultExtension(f, options.defaultExt);
    // Turned back into the 1-based index the options use.
    const int chosen = int(filters.indexOf(dialog.selectedNameFilter()));
    if (chosen >= 0)
        result.filterIndex = chosen + 1;
    return result;
}

TFileDialogResult QtUiService::openFileDialog(const TFileDialogOptions& options)
{
    return runFileDialog(options, false);
}

TFileDialogResult QtUiService::saveFileDialog(const TFileDialogOptions& options)
{
    return runFileDialog(options, true);
}

std::optional<QString> QtUiService::folderDialog(const QString& caption, const QString& initialDir)
{
    const QString folder = QFileDialog::getExistingDirectory(
        dialogParent(), caption, initialDir, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // An empty result means the dialog was cancelled.
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

bool QtUiService::fontDialog(TFont& font, const QString& caption)
{
    bool ok = false;
    // The font is changed only when the user accepts, and the return value reports that.
    const QFont chosen = QFontDialog::getFont(&ok, font.toQFont(), dialogParent(),
                                              caption.isEmpty() ? QStringLiteral("Font") : caption);
    if (ok)
        font.setFromQFont(chosen);
    return ok;
}

TPrintDialogResult QtUiService::printDialog(const TPrintDialogOptions& options)
{
    // A printer is created only when the caller passed none, and it is destroyed on return, so its
    // settings then survive only in the result.
    std::unique_ptr<QPrinter> own;
    QPrinter* printer = options.printer;
    if (printer == nullptr) {
        own = std::make_unique<QPrinter>();
        printer = own.get();
    }
    // At least one copy, even when the options ask for zero or fewer.
    printer->setCopyCount(qMax(1, options.copies));
    QPrintDialog dialog(printer, dialogParent());
    if (!options.caption.isEmpty())
        dialog.setWindowTitle(options.caption);
    dialog.setMinMax(options.minPage, options.maxPage);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, options.allowPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, options.allowPrintToFile);
    if (options.allowPageRange && options.fromPage > 0) {
        // The end page is never set below the start page.
        dialog.setFromTo(options.fromPage, qMax(options.fromPage, options.toPage));
        dialog.setPrintRange(QAbstractPrintDialog::PageRange);
    }
    TPrintDialogResult result;
    if (dialog.exec() != QDialog::Accepted)
        return result;
    result.accepted = true;
    // Read from the printer, where the dialog stores the chosen copy count.
    result.copies = printer->copyCount();
    result.pageRange = dialog.printRange() == QAbstractPrintDialog::PageRange;
    if (result.pageRange) {
        result.fromPage = dialog.fromPage();
        result.toPage = dialog.toPage();
    }
    // A file name is reported only for PDF output.
    if (printer->outputFormat() == QPrinter::PdfFormat)
        result.outputFileName = printer->outputFileName();
    return result;
}

void QtUiService::beginBusyCursor(TBusyCursor cursor)
{
    // A plain QCoreApplication has no cursor to set; the call is still recorded, so begins and
    // ends stay paired.
    const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (gui)
        QGuiApplication::setOverrideCursor(cursor == TBusyCursor::SqlWait ? sqlWaitCursor()
                                                                           : QCursor(Qt::WaitCursor));
    // Records whether this level actually pushed an override cursor.
    m_cursors.push_back(gui);
}

void QtUiService::endBusyCursor()
{
    // An end without a matching begin does nothing.
    if (m_cursors.empty())
        return;
    const bool wasSet = m_cursors.back();
    m_cursors.pop_back();
    // Restores only what this level pushed, and only while a GUI application still exists.
    if (wasSet && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        QGuiApplication::restoreOverrideCursor();
}
