/*
 * Builds the inspector page for a TDBDatasetMixer: an output memory table, kSourceCount source
 * datasets each with its field list, a common key, a lookup switch and a run button. Fill loads
 * the controls from the shown mixer, and each change handler stores one setting and marks the
 * design modified, but only when Writable. The "..." buttons fill an edit through the host's field
 * dialog, and the edit's text change then stores the choice. The run button rebuilds the result
 * columns and mixes inside RunCalculation.
 */
#include "analysis/anldesign/PageMixer.h"

#include "analysis/CalcSupport.h"
#include "analysis/DatasetMixer.h"
#include "analysis/anldialogs/FGetFlds.h"
#include "analysis/anldesign/DesignerLists.h"
#include "analysis/anldesign/CalcPageParts.h"
#include "core/childwin/FChlVoid.h"
#include "datasets/DlgParts.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/DataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kPickButtonWidth = 28;

// The field names of a stored field list: "FIELD" or "FIELD=COLUMN"
// entries separated by ";".
QStringList fieldsOf(const QString& list)
{
    QStringList names;
    // Empty entries, as from "A;;B", are dropped by the split, and entries whose field part
    // ReadColumnEntry leaves empty are skipped too, so the list holds field names only.
    for (const QString& entry : list.split(u';', Qt::SkipEmptyParts)) {
        QString field, column;
        TDBDatasetMixer::ReadColumnEntry(entry, field, column);
        if (!field.isEmpty())
            names << field;
    }
    return names;
}

// The fields of a source; none when it cannot tell them.
QStringList fieldNamesOf(const TDataSet* dataSet)
{
    try {
        // A null source and a source whose FieldNames throws both give an empty list instead of an
        // error.
        return dataSet ? dataSet->FieldNames() : QStringList();
    } catch (const Exception&) {
        return {};
    }
}

} // namespace

TPageMixer::TPageMixer(IInspectorHost& host, QWidget* parent) : TInspectorPage(host, QStringLiteral("TabSMixerDati"), parent)
{
    auto* grid = new QGridLayout(this);
    m_editName = AddPageEdit(this, grid, 0, QStringLiteral("EditMixerName"), QStringLiteral("Name"));
    m_cbDSOut = AddPageList(this, grid, 1, QStringLiteral("CBMixerDSOut"), QStringLiteral("Tab. Out."));
    int row = 2;
    // Each source takes two grid rows, its list on one and its fields edit with pick button on the
    // next: source 1 uses rows 2 and 3, source 2 rows 4 and 5, and the key row follows the last
    // source.
    for (int i = 0; i < kSourceCount; ++i) {
        const QString number = QString::number(i + 1);
        m_cbDS[size_t(i)] = AddPageList(this, grid, row++, QStringLiteral("CBMixerDS") + number,
                                        QStringLiteral("Source ") + number);
        m_editFld[size_t(i)] = AddPageEdit(this, grid, row, QStringLiteral("EditMixerFld") + number,
                                           QStringLiteral("Fields"));
        m_btnGetFld[size_t(i)] = AddPageButton(this, QStringLiteral("BtnMixerGetFld") + number, QStringLiteral("..."),
                                               QStringLiteral("|Sceglie i campi della sorgente ") + number);
        m_btnGetFld[size_t(i)]->setFixedWidth(kPickButtonWidth);
        grid->addWidget(m_btnGetFld[size_t(i)], row++, 2);
        // The Tag property is 1-based, while the connected handlers receive the 0-based index i.
        for (QWidget* control : {static_cast<QWidget*>(m_cbDS[size_t(i)]), static_cast<QWidget*>(m_editFld[size_t(i)]),
                                 static_cast<QWidget*>(m_btnGetFld[size_t(i)])})
            control->setProperty("Tag", i + 1);
        connect(m_cbDS[size_t(i)], &QComboBox::currentIndexChanged, this, [this, i] { CBMixerDSChange(i); });
        connect(m_editFld[size_t(i)], &QLineEdit::textChanged, this, [this, i] { EditMixerFldChange(i); });
        connect(m_btnGetFld[size_t(i)], &QPushButton::clicked, this, [this, i] { BtnMixerGetFldClick(i); });
    }
    m_editKey = AddPageEdit(this, grid, row, QStringLiteral("EditMixerKey"), QStringLiteral("Key Field"));
    m_btnGetKey = AddPageButton(this, QStringLiteral("BtnMixerGetKey"), QStringLiteral("..."),
                                QStringLiteral("|Sceglie i campi chiave comuni a tutte le sorgenti"));
    m_btnGetKey->setFixedWidth(kPickButtonWidth);
    grid->addWidget(m_btnGetKey, row++, 2);
    m_cbLookUp = new QCheckBox(QStringLiteral("LookUp (Source 1 = Master)"), this);
    m_cbLookUp->setObjectName(QStringLiteral("CBMixerLookUp"));
    grid->addWidget(m_cbLookUp, row++, 1);
    m_btnRecalc = AddPageButton(this, QStringLiteral("BtnMixerRecalc"), QStringLiteral("Esegui Mix"),
                                QStringLiteral("|Ricostruisce la tabella con i dati mixati"));
    grid->addWidget(m_btnRecalc, row++, 1, Qt::AlignRight);
    grid->setRowStretch(row, 1);

    connect(m_editName, &QLineEdit::textChanged, this, [this] { EditMixerNameChange(); });
    connect(m_cbDSOut, &QComboBox::currentIndexChanged, this, [this] { CBMixerDSOutChange(); });
    connect(m_editKey, &QLineEdit::textChanged, this, [this] { EditMixerKeyChange(); });
    connect(m_cbLookUp, &QCheckBox::clicked, this, [this] { CBMixerLookUpClick(); });
    connect(m_btnGetKey, &QPushButton::clicked, this, [this] { BtnMixerGetKeyClick(); });
    connect(m_btnRecalc, &QPushButton::clicked, this, [this] { BtnMixerRecalcClick(); });
    // With no mixer shown the page starts empty and disabled.
    Fill(nullptr);
}

TDBDatasetMixer* TPageMixer::mixer() const
{
    return dynamic_cast<TDBDatasetMixer*>(Component());
}

void TPageMixer::Fill(TComponent* component)
{
    SetComponent(dynamic_cast<TDBDatasetMixer*>(component));
    TDBDatasetMixer* m = mixer();
    // The design is passed as owner of the lists only when a mixer is shown.
    const TComponent* owner = m ? Host().Designed() : nullptr;
    m_editName->setText(m ? m->Name() : QString());
    FillComponentListOf<TMemoTable>(m_cbDSOut, owner, m ? m->ResultTable() : nullptr);
    for (int i = 0; i < kSourceCount; ++i) {
        FillDataSetList(m_cbDS[size_t(i)], owner, m ? m->SrcDataSet(i) : nullptr);
        m_editFld[size_t(i)]->setText(m ? m->SrcFields(i) : QString());
    }
    m_editKey->setText(m ? m->SIdxFields() : QString());
    m_cbLookUp->setChecked(m && m->DoLookUp());
    // Pick buttons follow the lists' selections, so they are refreshed after every list is loaded.
    updatePickButtons();
    setEnabled(m != nullptr);
}

void TPageMixer::updatePickButtons()
{
    bool anySource = false;
    for (int i = 0; i < kSourceCount; ++i) {
        // A source's field button needs that source chosen; the key button needs at least one
        // chosen source to draw key names from.
        const bool chosen = SelectedComponent(m_cbDS[size_t(i)]) != nullptr;
        m_btnGetFld[size_t(i)]->setEnabled(chosen);
        anySource = anySource || chosen;
    }
    m_btnGetKey->setEnabled(anySource);
}

void TPageMixer::EditMixerNameChange()
{
    if (Writable())
        Host().RenameFromEdit(Component(), m_editName);
}

void TPageMixer::CBMixerDSOutChange()
{
    if (!Writable())
        return;
    mixer()->SetResultTable(dynamic_cast<TMemoTable*>(SelectedComponent(m_cbDSOut)));
    Host().MarkModified();
}

void TPageMixer::CBMixerDSChange(int index)
{
    if (!Writable())
        return;
    mixer()->SetSrcDataSet(index, dynamic_cast<TDataSet*>(SelectedComponent(m_cbDS[size_t(index)])));
    // The pick buttons are refreshed because choosing or clearing a source changes which of them
    // can open.
    updatePickButtons();
    Host().MarkModified();
}

void TPageMixer::EditMixerFldChange(int index)
{
    if (!Writable())
        return;
    mixer()->SetSrcFields(index, m_editFld[size_t(index)]->text());
    Host().MarkModified();
}

void TPageMixer::EditMixerKeyChange()
{
    if (!Writable())
        return;
    mixer()->SetSIdxFields(m_editKey->text());
    Host().MarkModified();
}

void TPageMixer::CBMixerLookUpClick()
{
    if (!Writable())
        return;
    mixer()->SetDoLookUp(m_cbLookUp->isChecked());
    Host().MarkModified();
}

void TPageMixer::chooseFields(const QStringList& names, QLineEdit* edit)
{
    TFormGetFields& dialog = Host().GetFieldsDialog();
    // The dialog gets every candidate name plus the names already in the edit, parsed by fieldsOf,
    // as the current choice.
    dialog.SetFields(names, fieldsOf(edit->text()));
    if (dialog.exec() == QDialog::Accepted)
        edit->setText(dialog.JoinedFields()); // the edit's change handler stores it
}

void TPageMixer::BtnMixerGetFldClick(int index)
{
    if (!mixer())
        return;
    // The field list comes from the source now selected in the list, which that list's handler has
    // also stored in the mixer when Writable.
    TDataSet* source = dynamic_cast<TDataSet*>(SelectedComponent(m_cbDS[size_t(index)]));
    if (!source)
        return;
    chooseFields(fieldNamesOf(source), m_editFld[size_t(index)]);
}

QStringList TPageMixer::CommonKeyCandidates() const
{
    QStringList candidates;
    bool first = true;
    // Key candidates are the field names shared by all chosen sources whose fields can be read;
    // unset sources and sources that throw are skipped and narrow nothing. The first readable
    // source fixes order and spelling: with {ID, Name, Date} then {id, Value} the result is {ID}.
    for (QComboBox* list : m_cbDS) {
        TDataSet* source = dynamic_cast<TDataSet*>(SelectedComponent(list));
        if (!source)
            continue;
        QStringList names;
        try {
            names = source->FieldNames();
        } catch (const Exception&) {
            continue;
        }
        if (first) {
            candidates = names;
            first = false;
            continue;
        }
        // Walking backward keeps removeAt from skipping the entry that moves into a removed slot.
        for (qsizetype k = candidates.size() - 1; k >= 0; --k)
            if (!names.contains(candidates[k], Qt::CaseInsensitive))
                candidates.removeAt(k);
    }
    return candidates;
}

void TPageMixer::BtnMixerGetKeyClick()
{
    if (!mixer())
        return;
    chooseFields(CommonKeyCandidates(), m_editKey);
}

void TPageMixer::BtnMixerRecalcClick()
{
    TDBDatasetMixer* m = mixer();
    if (!m)
        return;
    // Pending messages are processed before the run starts.
    calcsupport::ProcessPendingMessages();
    RunCalculation([m] {
        // Old columns are cleared first, then the result fields are built, and only then does Mix
        // run, all inside RunCalculation.
        m->Columns().Clear();
        m->BuildResultFields();
        m->Mix();
    });
}
