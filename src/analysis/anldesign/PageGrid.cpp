/*
 * Builds the inspector page for a TEnhDBGrid and keeps it in step with the shown grid. The
 * constructor lays out name, title, source and settings rows, and adds anchor checks only for the
 * data-form kind. Fill binds a component and loads the controls, and the change handlers write
 * each control back into the grid through Write.
 */
#include "analysis/anldesign/PageGrid.h"

#include "analysis/anldesign/DesignerLists.h"
#include "core/childwin/FChlVoid.h"
#include "datasets/EnhDBGrd.h"
#include "platform/dbengine/DataSource.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

TPageGrid::TPageGrid(IInspectorHost& host, TInspectorKind kind, QWidget* parent)
    : TEditingPage(host, kind, QStringLiteral("TabSGrid"), parent)
{
    QFormLayout* rows = AddPageRows(this);
    m_name = AddRowEdit(rows, QStringLiteral("EditGridName"), QStringLiteral("Name"));
    m_caption = AddRowEdit(rows, QStringLiteral("EditGridCaption"), QStringLiteral("Title"));
    m_source = AddRowList(rows, QStringLiteral("CBGridDataS"), QStringLiteral("Source"));
    m_settings = AddRowButton(rows, QStringLiteral("BtnSetGrid"), QStringLiteral("Settings"));
    // Anchor checks exist only in a data form, so m_anchors stays empty on the module's page and
    // Fill tests it before use.
    if (kind == TInspectorKind::DataForm) {
        m_anchors = std::make_unique<TAnchorChecks>(rows, QStringLiteral("Anchors"), QStringLiteral("CBGridAnc"));
        m_anchors->OnChange = [this](TAnchorKind anchor, bool on) {
            // One check changes one anchor: the grid's current set is read, WithAnchor switches
            // that anchor, and the whole set is written back.
            Write([&] { grid()->SetAnchors(WithAnchor(grid()->Anchors(), anchor, on)); });
        };
    }
    ConnectNameEdit(m_name);
    connect(m_caption, &QLineEdit::textChanged, this, &TPageGrid::EditGridCaptionChange);
    connect(m_source, &QComboBox::currentIndexChanged, this, &TPageGrid::CBGridDataSChange);
    connect(m_settings, &QPushButton::clicked, this, &TPageGrid::BtnSetGridClick);
}

TPageGrid::~TPageGrid() = default;

TEnhDBGrid* TPageGrid::grid() const { return dynamic_cast<TEnhDBGrid*>(Component()); }

void TPageGrid::Fill(TComponent* component)
{
    // A component that is not a TEnhDBGrid leaves no grid, and the controls are then cleared.
    SetComponent(dynamic_cast<TEnhDBGrid*>(component));
    TEnhDBGrid* shown = grid();
    m_name->setText(shown ? shown->Name() : QString());
    m_caption->setText(shown ? shown->GridCaption() : QString());
    FillComponentListOf<TDataSource>(m_source, Host().Designed(), shown ? shown->DataSource() : nullptr);
    if (m_anchors)
        m_anchors->Show(shown);
}

void TPageGrid::EditGridCaptionChange()
{
    Write([this] { grid()->SetGridCaption(m_caption->text()); });
}

void TPageGrid::CBGridDataSChange()
{
    Write([this] { grid()->SetDataSource(dynamic_cast<TDataSource*>(SelectedComponent(m_source))); });
}

void TPageGrid::BtnSetGridClick()
{
    // Settings go through the grid's own Customize, and the design is marked modified only when
    // that returns true.
    if (grid() && grid()->Customize())
        Host().MarkModified();
}
