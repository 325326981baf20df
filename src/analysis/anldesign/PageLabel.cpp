/*
 * Builds the inspector page for a TLabel and writes edits back into the shown label. The
 * constructor lays out name, caption, alignment and font rows, and adds the Auto button and anchor
 * checks only in a data form. Fill binds a component and loads the controls, and each handler
 * changes one property of the label.
 */
#include "analysis/anldesign/PageLabel.h"

#include "analysis/anldesign/DataFormLayout.h"
#include "platform/controls/StdCtrls.h"

#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

TPageLabel::TPageLabel(IInspectorHost& host, TInspectorKind kind, QWidget* parent)
    : TEditingPage(host, kind, QStringLiteral("TabSLabel"), parent)
{
    const bool dataForm = kind == TInspectorKind::DataForm;
    QFormLayout* rows = AddPageRows(this);
    m_name = AddRowEdit(rows, QStringLiteral("EditLabelName"), QStringLiteral("Name"));
    m_caption = AddRowEdit(rows, QStringLiteral("EditLabelCaption"),
                           dataForm ? QStringLiteral("Titolo") : QStringLiteral("Title"));
    m_alignment = AddRowList(rows, QStringLiteral("CBLabelAll"), QStringLiteral("Align."));
    // In the order of TAlignment.
    m_alignment->addItems({QStringLiteral("A Sinistra"), QStringLiteral("A Destra"), QStringLiteral("Centrato")});
    m_font = AddRowButton(rows, QStringLiteral("BtnLabelFont"), QStringLiteral("Font"));
    if (dataForm) {
        m_auto = AddRowButton(rows, QStringLiteral("BtnLabelAuto"), QStringLiteral("Auto"));
        m_anchors = std::make_unique<TAnchorChecks>(rows, QStringLiteral("Anchors"), QStringLiteral("CBLabelAnc"));
        m_anchors->OnChange = [this](TAnchorKind anchor, bool on) {
            Write([&] { label()->SetAnchors(WithAnchor(label()->Anchors(), anchor, on)); });
        };
        connect(m_auto, &QPushButton::clicked, this, &TPageLabel::BtnLabelAutoClick);
    }
    ConnectNameEdit(m_name);
    connect(m_caption, &QLineEdit::textChanged, this, &TPageLabel::EditLabelCaptionChange);
    connect(m_alignment, &QComboBox::currentIndexChanged, this, &TPageLabel::CBLabelAllChange);
    connect(m_font, &QPushButton::clicked, this, &TPageLabel::BtnLabelFontClick);
}

TPageLabel::~TPageLabel() = default;

TLabel* TPageLabel::label() const { return dynamic_cast<TLabel*>(Component()); }

void TPageLabel::Fill(TComponent* component)
{
    SetComponent(dynamic_cast<TLabel*>(component));
    TLabel* shown = label();
    m_name->setText(shown ? shown->Name() : QString());
    m_caption->setText(shown ? shown->Caption() : QString());
    // The alignment list is indexed by TAlignment value, so the enum converts straight to a row
    // here and back in CBLabelAllChange; with no label the row is -1.
    m_alignment->setCurrentIndex(shown ? int(shown->Alignment()) : -1);
    if (m_anchors)
        m_anchors->Show(shown);
}

void TPageLabel::EditLabelCaptionChange()
{
    Write([this] { label()->SetCaption(m_caption->text()); });
}

void TPageLabel::CBLabelAllChange()
{
    // A -1 row, as Fill sets when no label is shown, names no alignment and is not written.
    if (m_alignment->currentIndex() < 0)
        return;
    Write([this] { label()->SetAlignment(TAlignment(m_alignment->currentIndex())); });
}

void TPageLabel::BtnLabelFontClick()
{
    if (!label())
        return;
    // The label's font is copied into a QFont for the host's chooser and written back only when
    // the chooser returns true.
    QFont font = label()->Font()->toQFont();
    if (Host().ChooseFont(font))
        Write([&] { label()->Font()->setFromQFont(font); });
}

void TPageLabel::BtnLabelAutoClick()
{
    if (!label())
        return;
    // Setting the edit fires its textChanged handler, which writes the caption into the label;
    // when no field is found the caption stays.
    if (const std::optional<QString> field = AutoLabelField(*label()))
        m_caption->setText(*field);
}
