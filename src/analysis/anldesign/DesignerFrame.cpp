/*
 * Implements TInspectorFrame, the window shared by the designers. It has a tool bar, a tree of the
 * designed window's components, property pages and OK/Cancel. Attach binds a designed window and
 * lets the subclass fill the tree through AttachWindow; selecting a node asks PageForNode for a
 * page name, and ShowPage fills that page, which is built on first use by a factory keyed by
 * inspector class and page name. m_busy makes TreeViewChange ignore selection changes during
 * attach, detach and teardown, and m_loading marks programmatic edits so ObjectNameEdited ignores
 * them. OK and Cancel go through finish, which hands the result to DesignDone.
 */
#include "analysis/anldesign/DesignerFrame.h"

#include "analysis/anldialogs/FChrtPrm.h"
#include "analysis/anldialogs/FFunMPrm.h"
#include "analysis/anldialogs/FFuncPrm.h"
#include "analysis/anldialogs/FGetFlds.h"
#include "analysis/anldesign/DesignerImages.h"
#include "analysis/anldesign/NameRules.h"
#include "components/pattern/PatPanel.h"
#include "components/trees/ImgList.h"
#include "components/trees/MyTreeV.h"
#include "components/trees/TreeNode.h"
#include "core/childwin/FChlVoid.h"
#include "core/childwin/MainServices.h"
#include "platform/classlib/Font.h"
#include "platform/classlib/StringList.h"
#include "platform/classlib/UiService.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A panel of the inspector: it shows the background of the program's child
// windows when the main window has one.
TPatternPanel* makePanel(const QString& name, QWidget* parent)
{
    auto* panel = new TPatternPanel(nullptr);
    panel->setParent(parent);
    panel->setObjectName(name);
    panel->SetBevelOuter(bvNone);
    panel->SetCaption(QString());
    if (IMainServices* main = MainServices())
        panel->SetPatternHolder(main->ChildPatternHolder());
    return panel;
}

} // namespace

TInspectorFrame::TInspectorFrame(const QString& inspectorClass, QWidget* parent)
    : QWidget(parent), m_inspectorClass(inspectorClass)
{
    // The object name is the inspector class name without its first character.
    setObjectName(inspectorClass.mid(1));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_panelButton = makePanel(QStringLiteral("PanelButton"), this);
    m_buttonRows = new QVBoxLayout(m_panelButton);
    m_buttonRows->setContentsMargins(2, 2, 2, 2);
    m_buttonRows->setSpacing(1);
    AddToolRow();
    // The tool bar stays disabled until a window is attached.
    m_panelButton->setEnabled(false);
    layout->addWidget(m_panelButton);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("Splitter"));
    auto* panelTree = makePanel(QStringLiteral("PanelTree"), m_splitter);
    m_splitter->addWidget(panelTree);
    auto* treeLayout = new QVBoxLayout(panelTree);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    m_images = MakeInspectorImages();
    m_tree = new TMyTreeView(nullptr);
    m_tree->setObjectName(QStringLiteral("TreeView"));
    m_tree->SetReadOnly(true);
    m_tree->SetHideSelection(false);
    m_tree->SetImages(m_images);
    m_tree->OnChange = [this](TObject*, TTreeNode*) { TreeViewChange(); };
    treeLayout->addWidget(m_tree);
    m_pages = new QStackedWidget(m_splitter);
    m_pages->setObjectName(QStringLiteral("PageControlProp"));
    m_voidPage = new QWidget(m_pages);
    m_voidPage->setObjectName(QStringLiteral("TabSVoid"));
    m_voidPage->setWindowTitle(QStringLiteral("Void"));
    m_pages->addWidget(m_voidPage);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({200, 340});
    layout->addWidget(m_splitter, 1);

    m_panelBottom = makePanel(QStringLiteral("PanelBottom"), this);
    auto* bottom = new QHBoxLayout(m_panelBottom);
    bottom->addStretch(1);
    m_btnOk = new QPushButton(QStringLiteral("&OK"), m_panelBottom);
    m_btnOk->setObjectName(QStringLiteral("BtnOk"));
    m_btnCancel = new QPushButton(QStringLiteral("&Cancel"), m_panelBottom);
    m_btnCancel->setObjectName(QStringLiteral("BtnCancel"));
    bottom->addWidget(m_btnOk);
    bottom->addWidget(m_btnCancel);
    connect(m_btnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    layout->addWidget(m_panelBottom);

    if (IMainServices* main = MainServices()) {
        TStringList names;
        main->ListProjectDatabases(names);
        for (int i = 0; i < names.Count(); ++i)
            m_databases << names[i];
    }
    // The "Form" page holds the name and description edits from the start.
    Page(QStringLiteral("TabSForm"));
    // F1 and F2 wherever the focus is inside the inspector.
    for (int key : {int(Qt::Key_F1), int(Qt::Key_F2)}) {
        auto* help = new QShortcut(QKeySequence(key), this);
        help->setContext(Qt::WidgetWithChildrenShortcut);
        connect(help, &QShortcut::activated, this, [this, key] { FormKeyDown(key, Qt::NoModifier); });
    }
    resize(560, 460);
    move(0, 0);
}

TInspectorFrame::~TInspectorFrame()
{
    // The tree goes first: its nodes point at components of the window.
    m_tree->OnChange.clear();
    delete m_tree;
    delete m_images;
}

// --- Pages ------------------------------------------------------------

TInspectorPage* TInspectorFrame::Page(const QString& pageName)
{
    // Pages are cached by name. A name with no factory is not cached, so the factory is asked
    // again on every later call.
    if (TInspectorPage* page = m_pageByName.value(pageName))
        return page;
    const TInspectorPageFactory factory = InspectorPageFactory(m_inspectorClass, pageName);
    if (!factory)
        return nullptr;
    TInspectorPage* page = factory(*this, m_pages);
    m_pages->addWidget(page);
    m_pageByName.insert(pageName, page);
    return page;
}

QString TInspectorFrame::ActivePageName() const
{
    QWidget* shown = m_pages->currentWidget();
    return shown ? shown->objectName() : QString();
}

void TInspectorFrame::ShowPage(const QString& pageName, TComponent* component)
{
    TInspectorPage* page = pageName.isEmpty() ? nullptr : Page(pageName);
    // The previous flag is restored rather than cleared, so a caller such as TreeViewChange that
    // already set it keeps it.
    const bool wasLoading = m_loading;
    m_loading = true;
    if (page)
        page->Fill(component);
    m_loading = wasLoading;
    // An empty or unknown page name shows the void page.
    m_pages->setCurrentWidget(page ? static_cast<QWidget*>(page) : m_voidPage);
}

// The "Form" page's edit of that name, or a hidden stand-in when no "Form"
// page is registered (the name and description still go to the main window).
QLineEdit* TInspectorFrame::formEdit(const QString& name, QLineEdit*& spare) const
{
    if (TInspectorPage* form = m_pageByName.value(QStringLiteral("TabSForm")))
        if (auto* edit = form->findChild<QLineEdit*>(name))
            return edit;
    // The spare is made once per pointer, parented to the void page and hidden, so later calls
    // return the same edit.
    if (!spare) {
        spare = new QLineEdit(m_voidPage);
        spare->setObjectName(name);
        spare->hide();
    }
    return spare;
}

QLineEdit* TInspectorFrame::EditName() const { return formEdit(QStringLiteral("EditName"), m_spareName); }
QLineEdit* TInspectorFrame::EditDesc() const { return formEdit(QStringLiteral("EditDesc"), m_spareDesc); }

void TInspectorFrame::RefreshFormCaptionEdit()
{
    if (TInspectorPage* form = m_pageByName.value(QStringLiteral("TabSForm")))
        if (auto* edit = form->findChild<QLineEdit*>(QStringLiteral("EditFormCaption"))) {
            const bool wasLoading = m_loading;
            // Marks the caption change as the frame's own, as ShowPage does while filling a page.
            m_loading = true;
            edit->setText(m_window ? m_window->Caption() : QString());
            m_loading = wasLoading;
        }
}

// --- Tool bar -----------------------------------------------------------

QToolButton* TInspectorFrame::AddToolButton(const QString& name, const QString& caption, const QString& hint,
                                            const QKeySequence& shortcut, std::function<void()> click)
{
    auto* button = new QToolButton(m_panelButton);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    // "Short|Long": the tool tip shows the short part and the shortcut.
    const QString shortHint = hint.section(QLatin1Char('|'), 0, 0);
    const QString longHint = hint.section(QLatin1Char('|'), 1);
    QString tip = shortHint.isEmpty() ? longHint : shortHint;
    if (!shortcut.isEmpty()) {
        // Only while the focus is in the inspector: the designed window
        // and the main window keep their own keys.
        auto* key = new QShortcut(shortcut, this);
        key->setContext(Qt::WidgetWithChildrenShortcut);
        connect(key, &QShortcut::activated, button, [button] {
            // A disabled button ignores its shortcut too.
            if (button->isEnabled())
                button->click();
        });
        tip += QStringLiteral(" (%1)").arg(shortcut.toString(QKeySequence::NativeText));
    }
    button->setToolTip(tip);
    button->setStatusTip(longHint.isEmpty() ? shortHint : longHint);
    button->setWhatsThis(hint);
    connect(button, &QToolButton::clicked, this, [click = std::move(click)] { click(); });
    // Inserted before the row's trailing stretch, so buttons stay packed to the left in the order
    // added.
    m_buttonLayout->insertWidget(m_buttonLayout->count() - 1, button);
    return button;
}

void TInspectorFrame::AddToolRow()
{
    // Buttons and separators added afterwards go into this newest row.
    m_buttonLayout = new QHBoxLayout;
    m_buttonLayout->setSpacing(1);
    m_buttonLayout->addStretch(1);
    m_buttonRows->addLayout(m_buttonLayout);
}

void TInspectorFrame::AddToolSeparator()
{
    auto* gap = new QWidget(m_panelButton);
    gap->setFixedWidth(8);
    m_buttonLayout->insertWidget(m_buttonLayout->count() - 1, gap);
}

// --- Tree -------------------------------------------------------------

TTreeNode* TInspectorFrame::SelectedNode() const { return m_tree->Selected(); }

void TInspectorFrame::SelectNode(TTreeNode* node)
{
    // Selecting the node already selected raises no OnChange, so the page is refreshed directly.
    if (node == m_tree->Selected())
        TreeViewChange();
    else
        m_tree->SetSelected(node);
}

TComponent* TInspectorFrame::NodeComponent(const TTreeNode* node)
{
    return node ? dynamic_cast<TComponent*>(node->Data()) : nullptr;
}

void TInspectorFrame::ClearGroups()
{
    if (!m_root)
        return;
    // Only each group's children go, removed from the last one backwards; the root and group nodes
    // stay.
    for (int g = 0; g < m_root->Count(); ++g) {
        TTreeNode* group = m_root->Item(g);
        while (group->Count() > 0)
            m_tree->Items()->Delete(group->Item(group->Count() - 1));
    }
}

bool TInspectorFrame::windowWhole() const { return !m_window || !m_window->isDestroying(); }

void TInspectorFrame::TreeViewChange()
{
    // Ignored while attaching, detaching or tearing down, and while the attached window is being
    // destroyed.
    if (m_busy || !windowWhole())
        return;
    TTreeNode* node = m_tree->Selected();
    m_loading = true;
    const QString page = m_window && node ? PageForNode(node) : QString();
    ShowPage(page, NodeComponent(node));
    m_loading = false;
    UpdateButtons(node);
}

// --- Attaching ----------------------------------------------------------

void TInspectorFrame::Attach(TFormNVXChildVoid* window)
{
    // Attaching the current window again does nothing, which is why Reattach detaches first.
    if (window && window == m_window)
        return;
    m_busy = true;
    ClearGroups();
    m_window = window;
    m_root->SetData(window);
    if (!window) {
        m_panelButton->setEnabled(false);
        m_root->SetText(QStringLiteral("Form ???"));
        m_pages->setCurrentWidget(m_voidPage);
        m_busy = false;
        return;
    }
    m_panelButton->setEnabled(true);
    m_windowGone = connect(window, &QObject::destroyed, this, [this] { windowGone(); });
    const QString name = EditName()->text();
    if (!name.isEmpty()) {
        // The caption is the object prefix followed by the edited name.
        window->SetCaption(ObjectPrefix() + name);
    } else {
        // The edit holds the object's name: a caption that is only the
        // prefix (a new object) leaves it empty rather than offering a
        // name that would be prefixed twice.
        QString caption = window->Caption();
        // With a prefix "Q " and a caption "Q Sales", the edit gets "Sales". A caption that is
        // only the prefix leaves it empty.
        if (caption.startsWith(ObjectPrefix().trimmed()))
            caption = caption.mid(ObjectPrefix().trimmed().size());
        // Blocks the edit's signals while the frame sets its text.
        const QSignalBlocker quiet(EditName());
        EditName()->setText(caption.trimmed());
    }
    m_root->SetText(window->Caption());
    AttachWindow(window);
    m_tree->FullExpand();
    // m_busy is cleared before selecting the root so TreeViewChange runs. It is also called
    // directly, since the root may already be selected and then no change fires.
    m_busy = false;
    m_tree->SetSelected(m_root);
    TreeViewChange();
}

void TInspectorFrame::Detach(TFormNVXChildVoid* window)
{
    if (!window)
        return;
    m_busy = true;
    m_root->SetData(nullptr);
    DetachWindow(window);
    // m_window is forgotten only when it is the window being detached; the subclass hook runs
    // either way.
    if (window == m_window) {
        disconnect(m_windowGone);
        m_window = nullptr;
    }
    m_busy = false;
}

void TInspectorFrame::windowGone()
{
    m_busy = true;
    // The subclass hook runs after m_window is cleared and before the tree groups are emptied.
    disconnect(m_windowGone);
    m_window = nullptr;
    WindowDestroyed();
    ClearGroups();
    m_root->SetData(nullptr);
    m_root->SetText(QStringLiteral("Form ???"));
    m_panelButton->setEnabled(false);
    m_pages->setCurrentWidget(m_voidPage);
    m_busy = false;
}

void TInspectorFrame::Reattach()
{
    TFormNVXChildVoid* window = m_window;
    // Detach clears m_window, so Attach does not return early and rebuilds the tree for the same
    // window.
    Detach(window);
    Attach(window);
}

// --- IInspectorHost -----------------------------------------------------

void TInspectorFrame::MarkModified()
{
    if (m_window)
        m_window->Modified = true;
}

void TInspectorFrame::RenameFromEdit(TComponent* component, QLineEdit* edit)
{
    if (!component)
        return;
    RenameComponentFromEdit(component, edit);
    // The node shows whatever name the component has after the rename.
    SetSelectedNodeText(component->Name());
}

void TInspectorFrame::SetSelectedNodeText(const QString& text)
{
    if (TTreeNode* node = m_tree->Selected())
        node->SetText(text);
}

void TInspectorFrame::ObjectNameEdited()
{
    // Edits made by the frame itself, or with no window attached, do not change the caption.
    if (m_loading || !m_window)
        return;
    m_window->SetCaption(ObjectPrefix() + EditName()->text());
    m_root->SetText(m_window->Caption());
    RefreshFormCaptionEdit();
}

namespace {
template <class T>
T& lazyDialog(std::unique_ptr<T>& dialog)
{
    // Each dialog is created on first request and then kept for the frame's lifetime.
    if (!dialog)
        dialog = std::make_unique<T>();
    return *dialog;
}
} // namespace

TFormFuncParm& TInspectorFrame::FuncParmDialog() { return lazyDialog(m_funcDialog); }
TFormFunMParm& TInspectorFrame::FunMParmDialog() { return lazyDialog(m_funMDialog); }
TFormGetFields& TInspectorFrame::GetFieldsDialog() { return lazyDialog(m_fieldsDialog); }
TFormChartParm& TInspectorFrame::ChartParmDialog() { return lazyDialog(m_chartDialog); }

bool TInspectorFrame::ChooseFont(QFont& font)
{
    TFont chosen;
    chosen.setFromQFont(font);
    if (!UiService().fontDialog(chosen))
        return false;
    font = chosen.toQFont();
    return true;
}

// --- OK and Cancel ------------------------------------------------------

void TInspectorFrame::refuseName(const QString& message)
{
    UiService().showMessage(TMessageKind::Plain, message);
    SelectNode(m_root);
    EditName()->setFocus();
}

void TInspectorFrame::BtnOkClick()
{
    const QString name = EditName()->text().trimmed();
    if (name.isEmpty()) {
        refuseName(QStringLiteral("Invalid Name!"));
        return;
    }
    IMainServices* main = MainServices();
    // Existing objects skip the duplicate check, and so does every object when there are no main
    // services.
    if (!Existing && main && main->ObjectNameExists(ObjectPrefix(), name)) {
        refuseName(QStringLiteral("An Object with same name already exists!!"));
        return;
    }
    CloseDataSets();
    finish(true);
}

void TInspectorFrame::BtnCancelClick()
{
    if (CloseDataSetsOnCancel())
        CloseDataSets();
    finish(false);
}

void TInspectorFrame::finish(bool accepted)
{
    m_result = accepted ? Accepted : Cancelled;
    // QPointers notice if DesignDone destroys the window or this frame, which the code after it
    // must check before touching them.
    const QPointer<TFormNVXChildVoid> window(m_window);
    TDesignOutcome outcome;
    outcome.inspector = this;
    outcome.accepted = accepted;
    outcome.existingObject = Existing;
    outcome.name = EditName()->text().trimmed();
    outcome.description = EditDesc()->text();
    QPointer<TInspectorFrame> self(this);
    TFormNVXChildVoid* designed = m_window;
    // Detaching is left to DesignDone through this closure, which does nothing once the frame is
    // gone.
    outcome.detach = [self, designed] {
        if (self)
            self->Detach(designed);
    };
    bool ended = true;
    if (IMainServices* main = MainServices())
        ended = DesignDone(*main, designed, outcome);
    else
        outcome.detach();
    if (!self)
        return;
    if (!ended) {
        // Refused: the design goes on, on the same window.
        m_result = Open;
        // A refusal after DesignDone has detached the window attaches it again, provided it still
        // exists.
        if (window && window.data() != m_window)
            Attach(window);
        return;
    }
    // m_result is no longer Open here, so closeEvent accepts the close.
    close();
}

// --- Closing and keys ---------------------------------------------------

void TInspectorFrame::closeEvent(QCloseEvent* event)
{
    // The close box (m_result still Open) only minimizes the window.
    if (m_result == Open) {
        // Only OK and Cancel end the designing: the close box minimizes.
        event->ignore();
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            QTimer::singleShot(0, frame, [frame] { frame->showMinimized(); });
        else
            showMinimized();
        return;
    }
    event->accept();
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // After OK or Cancel the MDI frame deletes itself once closed. It is closed later if
        // shown, or deleted later if hidden.
        frame->setAttribute(Qt::WA_DeleteOnClose);
        if (!frame->isHidden())
            QTimer::singleShot(0, frame, [frame] { frame->close(); });
        else
            frame->deleteLater();
    } else {
        deleteLater();
    }
}

bool TInspectorFrame::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Ctrl or Alt combinations are left to others.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (key != Qt::Key_F1 && key != Qt::Key_F2)
        return false;
    IMainServices* main = MainServices();
    if (!main)
        return true;
    QWidget* focus = QApplication::focusWidget();
    // Only a focused widget inside the inspector counts. F1 then asks for help by inspector class
    // and that control, and F2 needs a focused widget.
    if (focus && !isAncestorOf(focus))
        focus = nullptr;
    if (key == Qt::Key_F1)
        main->ShowHelpTopic(m_inspectorClass, TFormNVXChildVoid::helpControlName(focus));
    else if (focus)
        main->ShowContextHelp(focus);
    return true;
}

