/*
 * Builds the chart page: name, multi-line title, points per page, a list of the chart's series,
 * and buttons to add, edit, delete and redraw series. New and Edit fill the host's shared chart
 * parameter dialog with the module's datasets; applyDialog then copies the dialog's choices into a
 * series and binds its fields. Each list row keeps what the dialog needs to reopen its series,
 * including hidden columns for the label style and the color, so Edit reads the row rather than
 * the series. Each change marks the host modified, and New and Edit rebuild the list.
 */
#include "analysis/anldesign/PageGraph.h"

#include "analysis/anldialogs/FChrtPrm.h"
#include "analysis/graph/ChartSet.h"
#include "analysis/anldesign/CalcPageParts.h"
#include "core/childwin/FChlVoid.h"
#include "datasets/DlgParts.h"
#include "platform/chart/ChartSeries.h"
#include "platform/chart/DBChart.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/DataSet.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

namespace {

// The first of Series1, Series2, ... that no component of `owner` has
// (names compared as the class library compares them: case aside).
QString freeSeriesName(const TComponent* owner)
{
    // The count has no upper bound and ends at the first free name. With Series1 and series3 taken
    // it gives Series2; with no owner it gives Series1.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Series%1").arg(n);
        bool taken = false;
        for (int i = 0; owner && i < owner->ComponentCount() && !taken; ++i)
            taken = owner->Components(i)->Name().compare(name, Qt::CaseInsensitive) == 0;
        if (!taken)
            return name;
    }
}

} // namespace

TPageGraph::TPageGraph(IInspectorHost& host, QWidget* parent) : TInspectorPage(host, QStringLiteral("TabSGraph"), parent)
{
    auto* grid = new QGridLayout(this);
    m_editName = AddPageEdit(this, grid, 0, QStringLiteral("EditGraphName"), QStringLiteral("Name"));

    m_memoTitle = new QPlainTextEdit(this);
    m_memoTitle->setObjectName(QStringLiteral("MemoGraphTitle"));
    m_memoTitle->setTabChangesFocus(true);
    // The height is three text lines plus 12 pixels.
    m_memoTitle->setFixedHeight(m_memoTitle->fontMetrics().lineSpacing() * 3 + 12);
    auto* titleLabel = new QLabel(QStringLiteral("Title"), this);
    titleLabel->setBuddy(m_memoTitle);
    grid->addWidget(titleLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(m_memoTitle, 1, 1);

    m_upDPpP = new QSpinBox(this);
    m_upDPpP->setObjectName(QStringLiteral("UpDGraphPpP"));
    m_upDPpP->setRange(0, kMaxPointsPerPage);
    // The spin box's inner line edit gets its own object name, so EditGraphPpP can find it and
    // make it read-only.
    m_upDPpP->findChild<QLineEdit*>()->setObjectName(QStringLiteral("EditGraphPpP"));
    EditGraphPpP()->setReadOnly(true); // changed by the arrows only
    auto* ppPLabel = new QLabel(QStringLiteral("P. x pag."), this);
    ppPLabel->setBuddy(m_upDPpP);
    grid->addWidget(ppPLabel, 2, 0);
    grid->addWidget(m_upDPpP, 2, 1, Qt::AlignLeft);

    m_listView = new QTreeWidget(this);
    m_listView->setObjectName(QStringLiteral("ListViewGraph"));
    m_listView->setRootIsDecorated(false);
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listView->setColumnCount(ColumnCount);
    m_listView->setHeaderLabels({QStringLiteral("Source"), QStringLiteral("Typo"), QStringLiteral("Entity"),
                                 QStringLiteral("Val. 1"), QStringLiteral("Val. 2")});
    m_listView->header()->setDefaultSectionSize(64);
    // The label style and the color are kept only for Edit to read back into the dialog, so they
    // are not shown.
    m_listView->setColumnHidden(ColMarks, true);
    m_listView->setColumnHidden(ColColor, true);
    auto* listLabel = new QLabel(QStringLiteral("Graphs"), this);
    listLabel->setBuddy(m_listView);
    grid->addWidget(listLabel, 3, 0, 1, 2);
    grid->addWidget(m_listView, 4, 0, 1, 2);
    grid->setRowStretch(4, 1);

    auto* buttons = new QHBoxLayout;
    m_btnNew = AddPageButton(this, QStringLiteral("BtnGraphNew"), QStringLiteral("New"), QStringLiteral("New Graph"));
    m_btnEdit = AddPageButton(this, QStringLiteral("BtnGraphEdit"), QStringLiteral("Edit"), QStringLiteral("Edit Graph"));
    m_btnDelete =
        AddPageButton(this, QStringLiteral("BtnGraphDelete"), QStringLiteral("Delete"), QStringLiteral("Delete Graph"));
    m_btnDraw = AddPageButton(this, QStringLiteral("BtnGraphDraw"), QStringLiteral("Refresh"));
    for (QPushButton* button : {m_btnNew, m_btnEdit, m_btnDelete})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(m_btnDraw);
    grid->addLayout(buttons, 5, 0, 1, 2);

    connect(m_editName, &QLineEdit::textChanged, this, [this] { EditGraphNameChange(); });
    connect(m_memoTitle, &QPlainTextEdit::textChanged, this, [this] { MemoGraphTitleChange(); });
    connect(m_upDPpP, &QSpinBox::valueChanged, this, [this] { UpDGraphPpPClick(); });
    connect(m_listView, &QTreeWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    // Activating a row opens the series for editing, like the Edit button.
    connect(m_listView, &QTreeWidget::itemActivated, this, [this] { BtnGraphEditClick(); });
    OnDeleteKey(m_listView, [this] { BtnGraphDeleteClick(); });
    connect(m_btnNew, &QPushButton::clicked, this, [this] { BtnGraphNewClick(); });
    connect(m_btnEdit, &QPushButton::clicked, this, [this] { BtnGraphEditClick(); });
    connect(m_btnDelete, &QPushButton::clicked, this, [this] { BtnGraphDeleteClick(); });
    connect(m_btnDraw, &QPushButton::clicked, this, [this] { BtnGraphDrawClick(); });
    // Filling with no chart leaves the page empty and disabled until a chart is shown.
    Fill(nullptr);
}

QLineEdit* TPageGraph::EditGraphPpP() const
{
    return m_upDPpP->findChild<QLineEdit*>();
}

TDBChart* TPageGraph::chart() const
{
    return dynamic_cast<TDBChart*>(Component());
}

QList<std::pair<QString, TDataSet*>> TPageGraph::moduleDataSets() const
{
    QList<std::pair<QString, TDataSet*>> dataSets;
    // Only the designed module's own components are offered, in component order, and the list is
    // empty when nothing is designed. Edit relies on this order to find the dialog entry for a
    // series.
    if (const TComponent* module = Host().Designed())
        for (int i = 0; i < module->ComponentCount(); ++i)
            if (auto* dataSet = dynamic_cast<TDataSet*>(module->Components(i)))
                dataSets.append({dataSet->Name(), dataSet});
    return dataSets;
}

void TPageGraph::Fill(TComponent* component)
{
    SetComponent(dynamic_cast<TDBChart*>(component));
    TDBChart* c = chart();
    m_editName->setText(c ? c->Name() : QString());
    m_memoTitle->setPlainText(c ? c->Title()->Caption() : QString());
    // The value is clamped so that any stored value fits the spin box range 0 to
    // kMaxPointsPerPage.
    m_upDPpP->setValue(c ? std::clamp(c->MaxPointsPerPage(), 0, kMaxPointsPerPage) : 0);
    FillSeriesList();
    // The dialog's dataset list is refreshed only when a chart is shown.
    if (c)
        Host().ChartParmDialog().FillDataSets(moduleDataSets());
    setEnabled(c != nullptr);
}

void TPageGraph::FillSeriesList()
{
    m_listView->clear();
    TDBChart* c = chart();
    for (int i = 0; c && i < c->SeriesCount(); ++i) {
        TChartSeries* series = c->Series(i);
        const TChartSeriesInfo info = GetChartSeriesInfo(series);
        QStringList texts(ColumnCount);
        texts[ColSource] = series->DataSource() ? series->DataSource()->Name() : QString();
        // Series types count from 1 and the caption list from 0, so type 1 takes caption 0; a type
        // outside the list gives an empty caption.
        texts[ColType] = TFormChartParm::GraphTypeCaptions().value(info.type - 1);
        texts[ColEntity] = info.entity;
        texts[ColValue1] = info.value1;
        texts[ColValue2] = info.value2;
        texts[ColMarks] = QString::number(int(series->Marks()->Style()));
        // Empty text means one color per point, which Edit turns back into the multi-color choice.
        texts[ColColor] = series->ColorEachPoint() ? QString() : QString::number(series->SeriesColor());
        m_listView->addTopLevelItem(new QTreeWidgetItem(texts));
    }
    updateButtons();
}

int TPageGraph::selectedRow() const
{
    QTreeWidgetItem* row = SelectedRow(m_listView);
    // Returns -1 when no row is selected.
    return row ? m_listView->indexOfTopLevelItem(row) : -1;
}

void TPageGraph::updateButtons()
{
    const bool shown = chart() != nullptr;
    const bool selected = shown && selectedRow() >= 0;
    m_btnNew->setEnabled(shown);
    m_btnEdit->setEnabled(selected);
    m_btnDelete->setEnabled(selected);
    m_btnDraw->setEnabled(shown);
}

void TPageGraph::EditGraphNameChange()
{
    if (Writable())
        Host().RenameFromEdit(Component(), m_editName);
}

void TPageGraph::MemoGraphTitleChange()
{
    if (!Writable())
        return;
    chart()->Title()->SetCaption(m_memoTitle->toPlainText());
    Host().MarkModified();
}

void TPageGraph::UpDGraphPpPClick()
{
    if (!Writable())
        return;
    chart()->SetMaxPointsPerPage(m_upDPpP->value());
    Host().MarkModified();
}

void TPageGraph::applyDialog(TChartSeries* series)
{
    TFormChartParm& dialog = Host().ChartParmDialog();
    TDBChart* c = chart();
    // The series title is the text of the dialog's dataset choice.
    series->SetTitle(dialog.CBDataSet()->currentText());
    series->SetSeriesColor(dialog.Color());
    series->SetColorEachPoint(dialog.ColorMulti());
    // A negative label style leaves the marks style as it was.
    if (dialog.LabelStyle() >= 0)
        series->Marks()->SetStyle(TSeriesMarksStyle(dialog.LabelStyle()));
    series->SetDataSource(dialog.DataSet());
    // The fields are bound by the series' position in the chart.
    BindChartSeries(c, c->SeriesIndexOf(series), dialog.FieldObj(), dialog.FieldVal2(), dialog.FieldVal1());
    series->SetActive(true);
    UpdateChartAxes(c);
    // The data source is checked only after binding and activation, and a failure is swallowed, so
    // the series and the modified mark are kept either way.
    try {
        series->CheckDataSource();
    } catch (const Exception&) {
        // A closed source or a missing field leaves the series empty.
    }
    Host().MarkModified();
}

void TPageGraph::BtnGraphNewClick()
{
    TDBChart* c = chart();
    if (!c)
        return;
    TFormChartParm& dialog = Host().ChartParmDialog();
    dialog.FillDataSets(moduleDataSets());
    // A new series starts as type 1, with label style 0, one color per point, and the type list
    // enabled.
    dialog.SetChartType(1);
    dialog.SetLabelStyle(0);
    dialog.SetColorMulti(true);
    dialog.CBGraphType()->setEnabled(true);
    // Nothing is created when the dialog is cancelled or no dataset was chosen.
    if (dialog.exec() != QDialog::Accepted || !dialog.DataSet())
        return;
    // The series belongs to the designed module when there is one, otherwise to the chart's owner;
    // its free name is then chosen among that owner's components.
    TComponent* owner = Host().Designed() ? static_cast<TComponent*>(Host().Designed()) : c->Owner();
    TChartSeries* series = CreateChartSeries(owner, c, dialog.ChartType());
    if (!series)
        return;
    series->SetName(freeSeriesName(owner));
    applyDialog(series);
    FillSeriesList();
}

void TPageGraph::BtnGraphEditClick()
{
    TDBChart* c = chart();
    const int row = selectedRow();
    // The row index equals the series index, because FillSeriesList adds one row per series in
    // chart order.
    if (!c || row < 0 || row >= c->SeriesCount())
        return;
    TChartSeries* series = c->Series(row);
    const QTreeWidgetItem* item = m_listView->topLevelItem(row);
    TFormChartParm& dialog = Host().ChartParmDialog();
    const auto dataSets = moduleDataSets();
    dialog.FillDataSets(dataSets);
    // The dialog lists the datasets after one leading entry, hence i + 1. A source outside the
    // module leaves the selection as FillDataSets set it.
    for (int i = 0; i < dataSets.size(); ++i)
        if (dataSets[i].second == series->DataSource())
            dialog.CBDataSet()->setCurrentIndex(i + 1); // lists its fields
    // The type is found by the caption text stored in the row.
    dialog.CBGraphType()->setCurrentIndex(dialog.CBGraphType()->findText(item->text(ColType)));
    TFormChartParm::SelectField(dialog.CBFieldObj(), item->text(ColEntity));
    TFormChartParm::SelectField(dialog.CBFieldVal1(), item->text(ColValue1));
    TFormChartParm::SelectField(dialog.CBFieldVal2(), item->text(ColValue2));
    dialog.SetLabelStyle(item->text(ColMarks).toInt());
    const QString color = item->text(ColColor);
    dialog.SetColorMulti(color.isEmpty());
    if (!color.isEmpty())
        dialog.SetColor(TColor(color.toInt()));
    dialog.CBGraphType()->setEnabled(false); // a series keeps its type
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The shared dialog's type list is turned back on whether or not the edit was accepted.
    dialog.CBGraphType()->setEnabled(true);
    if (!accepted || !dialog.DataSet())
        return;
    applyDialog(series);
    FillSeriesList();
    // After the list is rebuilt, the edited row is selected again.
    m_listView->setCurrentItem(m_listView->topLevelItem(row));
}

void TPageGraph::DeleteSeries(int index)
{
    TDBChart* c = chart();
    if (!c || index < 0 || index >= c->SeriesCount())
        return;
    TChartSeries* series = c->Series(index);
    series->SetActive(false);
    delete series; // leaves the chart and its owner
}

void TPageGraph::BtnGraphDeleteClick()
{
    const int row = selectedRow();
    if (!chart() || row < 0)
        return;
    // The row goes first, then the series at the same index, which keeps list and chart in step
    // without a refill.
    delete m_listView->topLevelItem(row);
    DeleteSeries(row);
    UpdateChartAxes(chart());
    Host().MarkModified();
    updateButtons();
}

void TPageGraph::BtnGraphDrawClick()
{
    TDBChart* c = chart();
    if (!c)
        return;
    THourglassCursor hourglass;
    // Each active series rechecks its data source; inactive series are skipped.
    for (int i = 0; i < c->SeriesCount(); ++i) {
        TChartSeries* series = c->Series(i);
        if (!series->Active())
            continue;
        try {
            series->CheckDataSource();
        } catch (const Exception&) {
            // Left as it was; the other series still read theirs.
        }
    }
}
