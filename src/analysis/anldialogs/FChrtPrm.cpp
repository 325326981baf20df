/*
 * Builds the chart-series dialog as one form of drop-down lists, a colour box and a check box
 * above the OK and Cancel row, and keeps the chosen dataset and its field lists in step.
 * FillDataSets stores the datasets in `m_dataSets` in the same order as the items of CBDataSet,
 * behind a leading empty item that stands for no dataset. CBDataSetChange runs on every dataset
 * pick: it resolves the item to its dataset and refills the three field boxes from it. ChartType
 * is stored one above the graph-type item index; LabelStyle is the item index itself.
 */
#include "analysis/anldialogs/FChrtPrm.h"

#include "components/controls/ColCbBox.h"
#include "components/pattern/PatPanel.h"
#include "analysis/ValueFields.h"
#include "analysis/anldialogs/AnlDlgButtons.h"
#include "datasets/DlgParts.h"
#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/DataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

const QStringList& TFormChartParm::GraphTypeCaptions()
{
    // The order is the chart type code: ChartType adds 1 to the item index, so the first caption
    // is type 1 and the ninth is type 9.
    static const QStringList captions{"Nastro", "Barre Verticali", "Barre Orizzontali", "Area", "Punti",
                                      "Torta",  "Linea",           "Gantt",             "Bolle"};
    return captions;
}

const QStringList& TFormChartParm::LabelStyleCaptions()
{
    // The index is the series' marks style.
    static const QStringList captions{
        QStringLiteral("Valore - Esempio: \"1250\""),
        QStringLiteral("Percentuale - Esempio: \"25%\""),
        QStringLiteral("Etichetta - Esempio: \"Roma\""),
        QStringLiteral("Etichetta e Percentuale - Esempio: \"Roma 25%\""),
        QStringLiteral("Etichetta e Valore - Esempio: \"Roma 1250\""),
        QStringLiteral("Come Legenda"),
        QStringLiteral("Percentuale Totale - Esempio: \"25% di 5000\""),
        QStringLiteral("Etichetta e Percentuale Totale - Esempio: \"Roma 25% di 5000\""),
        QStringLiteral("Valore X"),
    };
    return captions;
}

TFormChartParm::TFormChartParm(QWidget* parent) : TFormNVXDialogVoid(parent)
{
    setObjectName(QStringLiteral("FormChartParm"));
    setWindowTitle(QStringLiteral("Parametri Grafico"));
    // Every control below is parented to this panel, and the form sits in its column layout.
    m_panel = AddPatternPanel(new QVBoxLayout(this), QStringLiteral("PanelClient"));
    auto* column = new QVBoxLayout(m_panel);
    auto* form = new QFormLayout;
    column->addLayout(form);

    // Each call adds one labelled row in call order, so the rows appear as the boxes are created;
    // the hint is set only when one is given.
    auto combo = [&](const QString& name, const QString& label, const QString& hint = QString()) {
        auto* box = new QComboBox(m_panel); // drop-down lists: nothing typed
        box->setObjectName(name);
        if (!hint.isEmpty())
            SetDialogHint(box, hint);
        auto* caption = new QLabel(label, m_panel);
        caption->setBuddy(box);
        form->addRow(caption, box);
        return box;
    };
    m_cbDataSet = combo(QStringLiteral("CBDataSet"), QStringLiteral("Table/Query"));
    m_cbGraphType = combo(QStringLiteral("CBGraphType"), QStringLiteral("Graph Type"));
    m_cbGraphType->addItems(GraphTypeCaptions());
    m_cbFieldObj = combo(QStringLiteral("CBFieldObj"), QStringLiteral("Entity Field"),
                         QStringLiteral("|Selezionare il campo che identifica l'oggetto da analizzare graficamente"));
    m_cbFieldVal1 = combo(QStringLiteral("CBFieldVal1"), QStringLiteral("Field Val. 1"),
                          QStringLiteral("|Selezionare il primo campo che fornisce i valori associati al campo "
                                         "entità"));
    m_cbFieldVal2 = combo(QStringLiteral("CBFieldVal2"), QStringLiteral("Field Val. 2"),
                          QStringLiteral("|Selezionare il secondo campo che fornisce i valori associati al campo "
                                         "entità (solo per Gantt e Bolle"));
    m_cbLabels = combo(QStringLiteral("CBLabels"), QStringLiteral("Labels Style"));
    m_cbLabels->addItems(LabelStyleCaptions());

    // Starts black, and with per-value colours checked below; the caller's SetColor and
    // SetColorMulti override both.
    m_ccbColor = new TColorComboBox();
    m_ccbColor->SetName(QStringLiteral("CCBColor"));
    m_ccbColor->SetColorValue(clBlack);
    auto* colorLabel = new QLabel(QStringLiteral("Color"), m_panel);
    colorLabel->setBuddy(m_ccbColor);
    form->addRow(colorLabel, m_ccbColor);
    m_cbColorMulti = new QCheckBox(QStringLiteral("Use different colors for each value"), m_panel);
    m_cbColorMulti->setObjectName(QStringLiteral("CBColorMulti"));
    m_cbColorMulti->setChecked(true);
    form->addRow(m_cbColorMulti);

    // OK only accepts; nothing is checked here, so a caller reading after OK must handle a null
    // DataSet or empty field names.
    const TOkCancelButtons buttons = AddParmDialogButtons(this, column, m_panel, [this] { accept(); });
    m_btnOk = buttons.ok;
    m_btnCancel = buttons.cancel;
    // Every change of dataset refills the field boxes; FillDataSets blocks this signal while it
    // rebuilds the list.
    connect(m_cbDataSet, &QComboBox::currentIndexChanged, this, [this] { CBDataSetChange(); });
    resize(420, 300);
}

void TFormChartParm::FillDataSets(const QList<std::pair<QString, TDataSet*>>& dataSets)
{
    // Without the blocker, clear and addItem would fire CBDataSetChange against a half-built
    // `m_dataSets`; it is called once at the end instead.
    const QSignalBlocker quiet(m_cbDataSet);
    m_cbDataSet->clear();
    m_dataSets.clear();
    // Index 0 maps to nullptr, which keeps `m_dataSets` exactly as long as the item list.
    m_cbDataSet->addItem(QString());
    m_dataSets.push_back(nullptr);
    for (const auto& [name, dataSet] : dataSets) {
        m_cbDataSet->addItem(name);
        m_dataSets.push_back(dataSet);
    }
    // After each fill the empty item is chosen, so no dataset is selected and the field boxes end
    // up empty.
    m_cbDataSet->setCurrentIndex(0);
    CBDataSetChange();
}

void TFormChartParm::CBDataSetChange()
{
    const int index = m_cbDataSet->currentIndex();
    // An index of -1 (an empty box) or one past the stored list yields nullptr.
    m_dataSet = index >= 0 && index < int(m_dataSets.size()) ? m_dataSets[std::size_t(index)] : nullptr;
    // The entity may be any field; where a value is asked, the fields with
    // values a chart can place (numbers, dates, times).
    QStringList names, values;
    // The names are read before the values, so a throw in ValueFieldNames still leaves the entity
    // box filled.
    try {
        if (m_dataSet) {
            names = m_dataSet->FieldNames();
            values = ValueFieldNames(*m_dataSet);
        }
    } catch (const Exception&) {
        // A dataset that cannot tell its fields offers none.
    }
    // Each box keeps its earlier field when the new list has that exact name: one found at
    // position 3 is selected at 3. A name that is not listed, or an empty one, leaves the box with
    // no selection (-1).
    for (QComboBox* box : {m_cbFieldObj, m_cbFieldVal1, m_cbFieldVal2}) {
        const QString previous = box->currentText();
        box->clear();
        box->addItems(box == m_cbFieldObj ? names : values);
        box->setCurrentIndex(previous.isEmpty() ? -1 : box->findText(previous));
    }
}

int TFormChartParm::ChartType() const
{
    // With no type selected this gives 0, which is outside 1 to 9.
    return m_cbGraphType->currentIndex() + 1;
}

void TFormChartParm::SetChartType(int type)
{
    // Type 3 selects item 2; 0, or a value above the item count, clears the selection.
    m_cbGraphType->setCurrentIndex(type >= 1 && type <= m_cbGraphType->count() ? type - 1 : -1);
}

QString TFormChartParm::FieldObj() const
{
    return m_cbFieldObj->currentText();
}

QString TFormChartParm::FieldVal1() const
{
    return m_cbFieldVal1->currentText();
}

QString TFormChartParm::FieldVal2() const
{
    return m_cbFieldVal2->currentText();
}

void TFormChartParm::SelectField(QComboBox* box, const QString& name)
{
    // The text must match exactly, case included; an unknown name keeps the current selection.
    const int index = box->findText(name);
    if (index >= 0)
        box->setCurrentIndex(index);
}

int TFormChartParm::LabelStyle() const
{
    // This is -1 when no style is selected.
    return m_cbLabels->currentIndex();
}

void TFormChartParm::SetLabelStyle(int style)
{
    // A style outside the list clears the selection rather than keeping the old one.
    m_cbLabels->setCurrentIndex(style >= 0 && style < m_cbLabels->count() ? style : -1);
}

TColor TFormChartParm::Color() const
{
    return m_ccbColor->GetColorValue();
}

void TFormChartParm::SetColor(TColor color)
{
    m_ccbColor->SetColorValue(color);
}

bool TFormChartParm::ColorMulti() const
{
    return m_cbColorMulti->isChecked();
}

void TFormChartParm::SetColorMulti(bool on)
{
    m_cbColorMulti->setChecked(on);
}
