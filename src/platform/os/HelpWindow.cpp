/*
 * Builds the help reading window: a QTextBrowser below a toolbar with Back, Forward and a find
 * box. The history buttons follow the browser's backwardAvailable and forwardAvailable signals.
 * Searching goes through find, which tries from the cursor and then once from the other end of the
 * page, and reports the outcome in the status label through showFindStatus. Each page change,
 * signalled by sourceChanged, retitles the window from the page's title and clears that label.
 * makeAction attaches every shortcut to the window itself, so each one works wherever the focus
 * sits inside it.
 */
#include "platform/os/HelpWindow.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QAction* makeAction(QWidget* owner, const QString& text, const QString& name, const QList<QKeySequence>& keys)
{
    // The action is parented to `owner` and added to it, so its shortcuts fire while the window
    // has focus even when no toolbar shows the action, as with Find.
    auto* action = new QAction(text, owner);
    action->setObjectName(name);
    action->setShortcuts(keys);
    // The tip names the keys, so the keyboard road is found from the mouse.
    QStringList keyTexts;
    for (const QKeySequence& key : keys)
        keyTexts << key.toString(QKeySequence::NativeText);
    // With no keys the tip is just the text; otherwise it reads like "Next (F3)", with the keys
    // written as the platform names them.
    action->setToolTip(keyTexts.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, keyTexts.join(QStringLiteral(", "))));
    owner->addAction(action);
    return action;
}

} // namespace

THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Help"));

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    // Links to outside pages go to the system's handler instead of being loaded in the browser.
    m_browser->setOpenExternalLinks(true);

    m_back = makeAction(this, QStringLiteral("Back"), QStringLiteral("HelpBack"),
                        {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)});
    m_back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_forward = makeAction(this, QStringLiteral("Forward"), QStringLiteral("HelpForward"),
                           {QKeySequence(Qt::ALT | Qt::Key_Right), QKeySequence(Qt::Key_Forward)});
    m_forward->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    // Both start disabled; the availability signals connected below enable them once the browser
    // has history to walk.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);

    // Not placed on the toolbar, so it is reached only by its shortcut.
    QAction* focusFind = makeAction(this, QStringLiteral("Find"), QStringLiteral("HelpFind"), {QKeySequence::Find});
    connect(focusFind, &QAction::triggered, this, &THelpWindow::focusFindBox);
    QAction* next = makeAction(this, QStringLiteral("Next"), QStringLiteral("HelpFindNext"), {QKeySequence(Qt::Key_F3)});
    connect(next, &QAction::triggered, this, &THelpWindow::findNext);
    QAction* previous = makeAction(this, QStringLiteral("Previous"), QStringLiteral("HelpFindPrevious"),
                                   {QKeySequence(Qt::SHIFT | Qt::Key_F3)});
    connect(previous, &QAction::triggered, this, &THelpWindow::findPrevious);

    m_findBox = new QLineEdit(this);
    m_findBox->setObjectName(QStringLiteral("HelpFindBox"));
    m_findBox->setPlaceholderText(QStringLiteral("Find on this page"));
    m_findBox->setClearButtonEnabled(true);
    m_findBox->setMaximumWidth(240);
    // Enter in the box searches forward, the same as F3.
    connect(m_findBox, &QLineEdit::returnPressed, this, &THelpWindow::findNext);
    // textEdited fires only when the user types, so an old status goes as soon as the search text
    // changes, but not when code sets the text.
    connect(m_findBox, &QLineEdit::textEdited, this, [this] { showFindStatus(QString(), false); });
    m_findStatus = new QLabel(this);
    m_findStatus->setObjectName(QStringLiteral("HelpFindStatus"));

    // The '&' makes Alt+F a mnemonic, which moves the focus to the find box through the buddy.
    auto* findLabel = new QLabel(QStringLiteral("&Find:"), this);
    findLabel->setBuddy(m_findBox);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("HelpToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addAction(m_back);
    bar->addAction(m_forward);
    bar->addSeparator();
    bar->addWidget(findLabel);
    bar->addWidget(m_findBox);
    bar->addAction(next);
    bar->addAction(previous);
    bar->addWidget(m_findStatus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    // Stretch 1 gives all spare height to the page.
    layout->addWidget(m_browser, 1);

    // Back, Forward and link clicks all change the source, so each of them retitles the window.
    connect(m_browser, &QTextBrowser::sourceChanged, this, &THelpWindow::pageChanged);
}

bool THelpWindow::findNext()
{
    return find(false);
}

bool THelpWindow::findPrevious()
{
    return find(true);
}

void THelpWindow::focusFindBox()
{
    m_findBox->setFocus(Qt::ShortcutFocusReason);
    m_findBox->selectAll();
}

bool THelpWindow::find(bool backward)
{
    const QString text = m_findBox->text();
    // Text of only whitespace counts as empty: the box gets the focus instead of a search for
    // blanks.
    if (text.trimmed().isEmpty()) {
        focusFindBox();
        showFindStatus(QStringLiteral("Type the text to find."), false);
        return false;
    }
    const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    // QTextBrowser::find searches from the current cursor and selects the match, so repeated calls
    // step from match to match.
    if (m_browser->find(text, flags)) {
        showFindStatus(QString(), false);
        return true;
    }
    // Past the last match: on from the other end of the page.
    const QTextCursor before = m_browser->textCursor();
    QTextCursor from(m_browser->document());
    // A backward search restarts from the end of the page, a forward one from the start.
    from.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    m_browser->setTextCursor(from);
    if (m_browser->find(text, flags)) {
        showFindStatus(backward ? QStringLiteral("Went on from the end of the page.")
                                : QStringLiteral("Went on from the top of the page."),
                       false);
        return true;
    }
    m_browser->setTextCursor(before);
    // The only outcome shown in red, naming the text that was sought.
    showFindStatus(QStringLiteral("\"%1\" is not on this page.").arg(text), true);
    return false;
}

void THelpWindow::showFindStatus(const QString& text, bool notFound)
{
    // Two leading spaces keep the text off the box; empty text clears the label.
    m_findStatus->setText(text.isEmpty() ? QString() : QStringLiteral("  ") + text);
    // An empty style sheet returns the label to its normal colour.
    m_findStatus->setStyleSheet(notFound ? QStringLiteral("color: #b00000;") : QString());
}

void THelpWindow::pageChanged()
{
    const QString title = m_browser->documentTitle();
    // The HTML title gives, for example, "Intro - Help"; a page without a title shows plain
    // "Help".
    setWindowTitle(title.isEmpty() ? QStringLiteral("Help") : title + QStringLiteral(" - Help"));
    showFindStatus(QString(), false);
}
