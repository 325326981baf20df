/*
 * Asks the user for the project password. AskProjectPassword uses the installed UI service when a
 * test has set one, and otherwise shows a modal TPasswordPromptDialog with a masked edit. It
 * returns std::nullopt on Cancel and the typed text, which may be empty, on OK.
 */
#include "core/mainwin/PasswordPrompt.h"

#include "core/DialogBorder.h"
#include "core/MessRes.h"
#include "platform/classlib/UiService.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// True while no other service (a test's) was set.
bool usingDesktopUiService()
{
    // setUiService returns the service it replaces, so setting null and then putting the old value
    // back reads the current service without changing it.
    IUiService* current = setUiService(nullptr);
    setUiService(current);
    return current == nullptr;
}
} // namespace

TPasswordPromptDialog::TPasswordPromptDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InputBoxPassword"));
    ApplyDialogBorder(*this);
    setWindowTitle(Msg::TitleSecurityControl);
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(Msg::PromptInsertPassword, this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("EditPassword"));
    m_edit->setEchoMode(QLineEdit::Password);
    prompt->setBuddy(m_edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(prompt);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    // Room for the whole caption beside the frame's buttons.
    const int captionWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(windowTitle());
    // The width is at least 320 pixels, or the caption width plus 160 when that is more. A caption
    // 200 pixels wide gives 360.
    setMinimumWidth(std::max(320, captionWidth + 160));
    adjustSize();
    FixDialogSize(*this);
}

QString TPasswordPromptDialog::Password() const
{
    return m_edit->text();
}

std::optional<QString> AskProjectPassword()
{
    if (!usingDesktopUiService())
        return UiService().passwordBox(Msg::TitleSecurityControl, Msg::PromptInsertPassword);
    // The active modal widget comes first, so the prompt stacks above any modal dialog that is
    // already open.
    QWidget* parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                        : QApplication::activeWindow();
    TPasswordPromptDialog box(parent);
    // Cancel or closing the box gives std::nullopt, which the caller can tell apart from an empty
    // password.
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.Password();
}
