/*
 * Asks for the values of a query's parameters in a four-column grid of name, operator, value and a
 * hidden type label. Callers size and fill the grid with SetRowCount and SetCell and choose with
 * SetFixedCols how many leading columns are read-only. On the first show the value cell of the
 * first row opens for editing, and rows of date, time or date-time type get a date/time picker
 * over their value cell that writes its value back as text. Enter accepts and Escape cancels, in
 * the grid and in an open cell editor alike.
 */
#include "datasets/FormQueryParms.h"

#include "datasets/DBMessRes.h"
#include "datasets/EnhQuery.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

QString PickerDateToText(TDateTime date) { return DateToSQLText(date); }

namespace {
// Enter in an open cell editor keeps the typed value and ends the dialog
// with OK; Escape ends it with Cancel.
class ParmsDelegate : public QStyledItemDelegate {
public:
    ParmsDelegate(QDialog* dialog) : QStyledItemDelegate(dialog), m_dialog(dialog) {}

protected:
    // The delegate sees key presses in its cell editors. commitData comes before closeEditor so
    // the typed value is in the cell before accept() ends the dialog; returning true keeps the key
    // from reaching the grid too.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                emit commitData(editor);
                emit closeEditor(editor);
                m_dialog->accept();
                return true;
            }
            if (key == Qt::Key_Escape) {
                emit closeEditor(editor);
                m_dialog->reject();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    QDialog* m_dialog;
};
} // namespace

TFormQueryParms::TFormQueryParms(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormQueryParms"));
    setWindowTitle(DBMsg::TitleQueryParameters);
    resize(424, 266);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PanelClient = new QWidget(this);
    PanelClient->setObjectName(QStringLiteral("PanelClient"));
    auto* clientLayout = new QVBoxLayout(PanelClient);
    clientLayout->setContentsMargins(4, 4, 4, 4);
    // One row of four columns until the caller sets the row count.
    SGParms = new QTableWidget(1, 4, PanelClient);
    SGParms->setObjectName(QStringLiteral("SGParms"));
    SGParms->horizontalHeader()->hide();
    SGParms->verticalHeader()->hide();
    SGParms->verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
    SGParms->setColumnWidth(ColName, 150);
    SGParms->setColumnWidth(ColOperator, 56);
    SGParms->setColumnWidth(ColValue, 201);
    SGParms->setColumnWidth(ColType, 150);
    SGParms->setColumnHidden(ColType, true); // the type label stays out of sight
    SGParms->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SGParms->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Any click or key starts editing a cell.
    SGParms->setEditTriggers(QAbstractItemView::AllEditTriggers);
    SGParms->setSelectionMode(QAbstractItemView::SingleSelection);
    // Keys that reach the grid itself, with no editor open, are handled by the dialog's
    // eventFilter.
    SGParms->installEventFilter(this);
    SGParms->setItemDelegate(new ParmsDelegate(this));
    clientLayout->addWidget(SGParms);
    layout->addWidget(PanelClient, 1);

    PanelBottom = new QWidget(this);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    PanelBottom->setFixedHeight(41);
    auto* bottom = new QHBoxLayout(PanelBottom);
    bottom->addStretch();
    BtnOkAsk = new QPushButton(DBMsg::ButtonOk, PanelBottom);
    BtnOkAsk->setObjectName(QStringLiteral("BtnOkAsk"));
    BtnOkAsk->setDefault(true);
    BtnCancelAsk = new QPushButton(DBMsg::ButtonCancel, PanelBottom);
    BtnCancelAsk->setObjectName(QStringLiteral("BtnCancelAsk"));
    bottom->addWidget(BtnOkAsk);
    bottom->addWidget(BtnCancelAsk);
    layout->addWidget(PanelBottom);
    connect(BtnOkAsk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancelAsk, &QPushButton::clicked, this, &QDialog::reject);
    // Called last so that the initial row already has items carrying the right flags.
    applyFixedColumns();
}

TFormQueryParms::~TFormQueryParms() = default;

void TFormQueryParms::SetFixedCols(int count)
{
    // The count is clamped to 0..3: 5 becomes 3, -1 becomes 0.
    m_fixedCols = std::clamp(count, 0, 3);
    applyFixedColumns();
}

int TFormQueryParms::RowCount() const { return SGParms->rowCount(); }

void TFormQueryParms::SetRowCount(int rows)
{
    // A negative count becomes 0; applyFixedColumns then gives every new row its items.
    SGParms->setRowCount(std::max(0, rows));
    applyFixedColumns();
}

QString TFormQueryParms::Cell(int row, int column) const
{
    const QTableWidgetItem* item = SGParms->item(row, column);
    // A cell with no item reads as an empty string.
    return item ? item->text() : QString();
}

void TFormQueryParms::SetCell(int row, int column, const QString& text)
{
    QTableWidgetItem* item = SGParms->item(row, column);
    // A cell without an item gets one, and the whole grid's flags are reapplied so it matches its
    // column.
    if (!item) {
        item = new QTableWidgetItem;
        SGParms->setItem(row, column, item);
        applyFixedColumns();
    }
    item->setText(text);
}

QDateTimeEdit* TFormQueryParms::PickerOfRow(int row) const
{
    auto it = m_pickers.find(row);
    return it == m_pickers.end() ? nullptr : it->second;
}

// Visits every cell, creating missing items: cells in the leading m_fixedCols columns are only
// enabled and take the palette's button brush, the rest are selectable and editable with the
// default background.
void TFormQueryParms::applyFixedColumns()
{
    const QBrush fixed = palette().button();
    for (int r = 0; r < SGParms->rowCount(); ++r)
        for (int c = 0; c < SGParms->columnCount(); ++c) {
            QTableWidgetItem* item = SGParms->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                SGParms->setItem(r, c, item);
            }
            if (c < m_fixedCols) {
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(fixed);
            } else {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
                item->setBackground(QBrush());
            }
        }
}

void TFormQueryParms::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // m_shown makes FormShow run only on the first show of the dialog.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFormQueryParms::FormShow()
{
    SGParms->setFocus();
    if (SGParms->rowCount() > 0) {
        SGParms->setCurrentCell(0, ColValue);
        // The editor opens once the dialog is on screen.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (SGParms->rowCount() > 0 && !PickerOfRow(0) && SGParms->item(0, ColValue))
                    SGParms->editItem(SGParms->item(0, ColValue));
            },
            Qt::QueuedConnection);
    }
    // Only date, time and date-time rows get a picker, and a row that already has one is skipped.
    for (int row = 0; row < SGParms->rowCount(); ++row) {
        const QString type = Cell(row, ColType);
        if (type != DBMsg::TypeDate && type != DBMsg::TypeTime && type != DBMsg::TypeDateTime)
            continue;
        if (m_pickers.count(row))
            continue;
        // A time picker (HH:mm:ss, no calendar) is used for time rows and for rows whose name
        // starts with "ORA" in any case; date and date-time rows otherwise get a dd/MM/yyyy picker
        // with a calendar popup.
        const bool timePicker = Cell(row, ColName).toUpper().startsWith(QLatin1String("ORA")) || type == DBMsg::TypeTime;
        auto* picker = new QDateTimeEdit(toQDateTime(Now()), SGParms);
        picker->setObjectName(QStringLiteral("DTPicker%1").arg(row));
        picker->setDisplayFormat(timePicker ? QStringLiteral("HH:mm:ss") : QStringLiteral("dd/MM/yyyy"));
        picker->setCalendarPopup(!timePicker);
        picker->setProperty("timePicker", timePicker);
        SGParms->setCellWidget(row, ColValue, picker);
        m_pickers[row] = picker;
        // The picker starts at the current moment, and that value is written into the cell at
        // once.
        DTPickerChange(row);
        connect(picker, &QDateTimeEdit::dateTimeChanged, this, [this, row] { DTPickerChange(row); });
    }
}

// A time picker writes TimeToStr of its value; a date picker writes only the date part through
// PickerDateToText. An exception while converting leaves the cell's text as it was.
void TFormQueryParms::DTPickerChange(int row)
{
    QDateTimeEdit* picker = PickerOfRow(row);
    if (!picker)
        return;
    try {
        const TDateTime value = fromQDateTime(picker->dateTime());
        SetCell(row, ColValue, picker->property("timePicker").toBool() ? TimeToStr(value)
                                                                       : PickerDateToText(DateOf(value)));
    } catch (const Exception&) {
        // An unusable picker value leaves the typed text.
    }
}

bool TFormQueryParms::eventFilter(QObject* watched, QEvent* event)
{
    // With no cell editor open, Enter accepts and Escape rejects the dialog; other keys pass on.
    if (watched == SGParms && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            accept();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
