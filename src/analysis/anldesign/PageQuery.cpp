/*
 * Edits a TEnhQuery. Fill shows its database, name, title, detail queries and their index fields,
 * and each widget signal writes one property back through Write. The SQL button runs
 * TFormSQLWizard on the closed, unfiltered query with its parameters ignored. On OK, the new name
 * and title go back through the page's own edits, so they take the same path as typed text. The
 * data form variant adds a check box kept in the query's Tag. ExecWizard is the static hook
 * through which the wizard is run.
 */
#include "analysis/anldesign/PageQuery.h"

#include "core/childwin/FChlVoid.h"
#include "analysis/anldesign/DesignerLists.h"
#include "datasets/EnhQuery.h"
#include "datasets/FSQLWizard.h"
#include "platform/classlib/UiService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

// By default the wizard runs modally through exec. Replacing this hook changes how every Query
// page runs it.
std::function<int(TFormSQLWizard&)> TPageQuery::ExecWizard = [](TFormSQLWizard& wizard) { return wizard.exec(); };

namespace {

// Why the wizard may not give `query` the name `name` ("" when it may).
QString queryNameProblem(const TEnhQuery* query, const QString& name)
{
    // Keeping the query's current name is always allowed.
    if (name == query->Name())
        return QString();
    if (!TComponent::IsValidIdent(name))
        return QStringLiteral("\"%1\" is not a valid name: use letters, digits and \"_\", not starting with a digit.")
            .arg(name);
    // Only another component of the same owner clashes. A query without an owner gets the
    // identifier check alone.
    if (const TComponent* owner = query->Owner())
        if (const TComponent* other = owner->FindComponent(name); other && other != query)
            return QStringLiteral("An Object with same name already exists!!");
    return QString();
}

// Keeps the query's parameters unasked while the wizard works on it.
class TIgnoreParamsScope {
public:
    // Parameters are ignored from construction until destruction, so every way out of the SQL
    // click sets them back to false, including a rejected wizard.
    explicit TIgnoreParamsScope(TEnhQuery& query) : m_query(query) { m_query.SetIgnoreParams(true); }
    ~TIgnoreParamsScope() { m_query.SetIgnoreParams(false); }
    TIgnoreParamsScope(const TIgnoreParamsScope&) = delete;
    TIgnoreParamsScope& operator=(const TIgnoreParamsScope&) = delete;

private:
    TEnhQuery& m_query;
};

} // namespace

TPageQuery::TPageQuery(IInspectorHost& host, TInspectorKind kind, QWidget* parent)
    : TEditingPage(host, kind, QStringLiteral("TabSQuery"), parent)
{
    QFormLayout* rows = AddPageRows(this);
    m_database = AddRowList(rows, QStringLiteral("CBQueryDataB"), QStringLiteral("DB"));
    // The database list is filled once, here; Fill only selects an entry in it.
    m_database->addItems(host.ProjectDatabases());
    m_name = AddRowEdit(rows, QStringLiteral("EditQueryName"), QStringLiteral("Name"));
    m_caption = AddRowEdit(rows, QStringLiteral("EditQueryCaption"), QStringLiteral("Title"));
    m_detail1 = AddRowList(rows, QStringLiteral("CBQueryDetail1"), QStringLiteral("Q.Detail1"));
    m_index1 = AddRowEdit(rows, QStringLiteral("EditQueryDetIdx1"), QStringLiteral("Index1"));
    m_detail2 = AddRowList(rows, QStringLiteral("CBQueryDetail2"), QStringLiteral("Q.Detail2"));
    m_index2 = AddRowEdit(rows, QStringLiteral("EditQueryDetIdx2"), QStringLiteral("Index2"));
    m_editSql = AddRowButton(rows, QStringLiteral("BtnQueryEditSQL"), QStringLiteral("SQL Definition"));
    // The inspector kind picks the open button's caption and decides whether the live check box
    // exists at all.
    const bool dataForm = kind == TInspectorKind::DataForm;
    m_open = AddRowButton(rows, QStringLiteral("BtnOpenQuery"),
                          dataForm ? QStringLiteral("Esecute Query") : QStringLiteral("Execute Query"));
    m_close = AddRowButton(rows, QStringLiteral("BtnQueryClose"), QStringLiteral("Close Query"));
    if (dataForm) {
        m_live = new QCheckBox(QStringLiteral("Enable Data Edit"), this);
        m_live->setObjectName(QStringLiteral("CheckBQueryLive"));
        rows->addRow(m_live);
        connect(m_live, &QCheckBox::clicked, this, &TPageQuery::CheckBQueryLiveClick);
    }
    // The name goes through the host's rename rather than Write, so the tree node and the
    // identifier rules follow each keystroke.
    ConnectNameEdit(m_name);
    connect(m_database, &QComboBox::currentIndexChanged, this, &TPageQuery::CBQueryDataBChange);
    connect(m_caption, &QLineEdit::textChanged, this, &TPageQuery::EditQueryCaptionChange);
    // The lambdas pass 1 or 2, so one handler serves both detail rows.
    connect(m_detail1, &QComboBox::currentIndexChanged, this, [this] { CBQueryDetailChange(1); });
    connect(m_detail2, &QComboBox::currentIndexChanged, this, [this] { CBQueryDetailChange(2); });
    connect(m_index1, &QLineEdit::textChanged, this, [this] { EditQueryDetIdxChange(1); });
    connect(m_index2, &QLineEdit::textChanged, this, [this] { EditQueryDetIdxChange(2); });
    connect(m_editSql, &QPushButton::clicked, this, &TPageQuery::BtnQueryEditSQLClick);
    connect(m_open, &QPushButton::clicked, this, &TPageQuery::BtnOpenQueryClick);
    connect(m_close, &QPushButton::clicked, this, &TPageQuery::BtnQueryCloseClick);
}

TEnhQuery* TPageQuery::query() const { return dynamic_cast<TEnhQuery*>(Component()); }

void TPageQuery::Fill(TComponent* component)
{
    SetComponent(dynamic_cast<TEnhQuery*>(component));
    TEnhQuery* shown = query();
    // The match ignores case. A database name not in the list gives -1, which clears the
    // selection.
    m_database->setCurrentIndex(shown ? m_database->findText(shown->DatabaseName(), Qt::MatchFixedString) : -1);
    m_name->setText(shown ? shown->Name() : QString());
    // A data form's master query keeps its name, so the edit is disabled for it.
    m_name->setEnabled(!ShowsDataFormMaster());
    m_caption->setText(shown ? shown->Caption() : QString());
    // A query is not its own detail.
    auto otherQuery = [shown](TComponent* c) { return c != shown && dynamic_cast<TEnhQuery*>(c) != nullptr; };
    FillComponentList(m_detail1, Host().Designed(), otherQuery, shown ? shown->DetailQuery() : nullptr);
    FillComponentList(m_detail2, Host().Designed(), otherQuery, shown ? shown->DetailQuery2() : nullptr);
    m_index1->setText(shown ? shown->DetailIndex() : QString());
    m_index2->setText(shown ? shown->DetailIndex2() : QString());
    if (m_live)
        m_live->setChecked(shown && shown->Tag() == 1);
}

void TPageQuery::CBQueryDataBChange()
{
    // An index of -1 writes nothing, so a cleared list or an unknown database never overwrites the
    // query's database name with empty text.
    if (m_database->currentIndex() < 0)
        return;
    Write([this] { query()->SetDatabaseName(m_database->currentText()); });
}

void TPageQuery::EditQueryCaptionChange()
{
    Write([this] { query()->SetCaption(m_caption->text()); });
}

void TPageQuery::CBQueryDetailChange(int which)
{
    QComboBox* list = which == 1 ? m_detail1 : m_detail2;
    // Capturing by reference works because Write runs `change` before it returns. A selected
    // component that is not a query gives null, which clears that detail link.
    Write([&] {
        auto* detail = dynamic_cast<TEnhQuery*>(SelectedComponent(list));
        if (which == 1)
            query()->SetDetailQuery(detail);
        else
            query()->SetDetailQuery2(detail);
    });
}

void TPageQuery::EditQueryDetIdxChange(int which)
{
    Write([&] {
        if (which == 1)
            query()->SetDetailIndex(m_index1->text());
        else
            query()->SetDetailIndex2(m_index2->text());
    });
}

void TPageQuery::BtnQueryEditSQLClick()
{
    TEnhQuery* target = query();
    // The wizard needs a query and a chosen, non-empty database; otherwise the click does nothing.
    if (!target || m_database->currentIndex() < 0 || m_database->currentText().isEmpty())
        return;
    TIgnoreParamsScope quiet(*target);
    TFormSQLWizard wizard(this);
    if (TFormNVXChildVoid* window = Host().Designed())
        wizard.SetPatternHolder(window->ChildPattern());
    wizard.TargetQuery = target;
    wizard.QueryName = target->Name();
    wizard.QueryDescription = target->Caption();
    // The name edit's enabled state, set in Fill, decides whether the wizard may rename. The name
    // check is installed only in that case.
    const bool nameFree = m_name->isEnabled();
    wizard.EditQName()->setEnabled(nameFree);
    if (nameFree)
        wizard.NameProblem = [target](const QString& name) { return queryNameProblem(target, name); };
    // The query is closed and unfiltered before the wizard opens, and stays so even when the
    // wizard is cancelled.
    target->Close();
    target->SetFiltered(false);
    if (ExecWizard(wizard) != QDialog::Accepted)
        return;
    // Accepting marks the window modified even if the name and title are unchanged.
    Host().MarkModified();
    // Through the edits, so that the node and the name follow the rules of
    // a typed name.
    if (nameFree)
        m_name->setText(wizard.QueryName);
    m_caption->setText(wizard.QueryDescription);
}

void TPageQuery::BtnOpenQueryClick()
{
    TEnhQuery* target = query();
    // A query that ApplySQL(true) cannot open is reported with its name and LastError. With no
    // query shown, nothing happens.
    if (target && !target->ApplySQL(true))
        ShowError(QStringLiteral("The query %1 cannot be opened:\n%2").arg(target->Name(), target->LastError()));
}

void TPageQuery::BtnQueryCloseClick()
{
    if (query())
        query()->Close();
}

void TPageQuery::CheckBQueryLiveClick()
{
    // The box maps onto Tag as 1 when checked and 0 when not.
    Write([this] { query()->SetTag(m_live->isChecked() ? 1 : 0); });
}
