/*
 * Builds a record form for a grid: one labelled editor for each grid column that has a field.
 * SetGrid must come before the first show, because showEvent runs FormShow only once, and FormShow
 * reads the grid's columns, fonts and colours. makeEditor chooses an editor by field type and ties
 * it to the field through a Binding, whose OnDataChange fills the editor and whose OnUpdateData
 * writes it back. The navigator moves the grid's dataset, and done posts or cancels a pending
 * edit.
 */
#include "datasets/EDGRecEd.h"

#include "core/MessRes.h"
#include "datasets/EnhDBGrd.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/DataSource.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

// One editor bound to one field: shows the current record's value and
// writes the typed value when the record is posted.
struct TFormEditRecord::Binding {
    // The link to the grid's data source and one field; its OnDataChange and OnUpdateData
    // callbacks are set by makeEditor.
    TFieldDataLink link;
    QWidget* editor = nullptr;
    // Set while the editor is being filled from the field, so that the editor's change handlers
    // ignore the changes they did not get from the user.
    bool showing = false;
};

namespace {

QSize screenSize()
{
    QScreen* s = QGuiApplication::primaryScreen();
    // Without a primary screen, sizes are worked out for 1024 by 768.
    return s ? s->availableGeometry().size() : QSize(1024, 768);
}

} // namespace

TFormEditRecord::TFormEditRecord(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormEditRecord"));
    setWindowTitle(QStringLiteral("Edit Record"));
    setWindowFlag(Qt::Tool);
    setSizeGripEnabled(true);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(9);
    setFont(arial);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setWidgetResizable(false);
    layout->addWidget(ScrollBox, 1);

    PanelBottom = new QWidget(this);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    auto* bottom = new QHBoxLayout(PanelBottom);
    DBNavigator = new QWidget(PanelBottom);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    auto* nav = new QHBoxLayout(DBNavigator);
    nav->setContentsMargins(0, 0, 0, 0);
    // The index of each button is the action that navigate receives: 0 First, 1 Prior, 2 Next, 3
    // Last, 4 Refresh.
    const char* const names[] = {"NavFirst", "NavPrior", "NavNext", "NavLast", "NavRefresh"};
    const char* const texts[] = {"|<", "<", ">", ">|", "R"};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QToolButton(DBNavigator);
        b->setObjectName(QString::fromLatin1(names[i]));
        b->setText(QString::fromLatin1(texts[i]));
        // Clicking a button that takes no focus leaves the focus on the editor being typed in.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, i] { navigate(i); });
        nav->addWidget(b);
    }
    BtnOk = new QPushButton(QStringLiteral("&OK"), PanelBottom);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(DBNavigator);
    bottom->addStretch();
    bottom->addWidget(BtnOk);
    layout->addWidget(PanelBottom);

    LabelDef = new QLabel(this);
    LabelDef->setObjectName(QStringLiteral("LabelDef"));
    DBEditDef = new QLineEdit(this);
    DBEditDef->setObjectName(QStringLiteral("DBEditDef"));
    DBRichDef = new QTextEdit(this);
    DBRichDef->setObjectName(QStringLiteral("DBRichDef"));
    DBCheckDef = new QCheckBox(this);
    DBCheckDef->setObjectName(QStringLiteral("DBCheckDef"));
    DBImageDef = new QLabel(this);
    DBImageDef->setObjectName(QStringLiteral("DBImageDef"));
    for (QWidget* w : std::initializer_list<QWidget*>{LabelDef, DBEditDef, DBRichDef, DBCheckDef, DBImageDef})
        w->hide();
}

TFormEditRecord::~TFormEditRecord()
{
    // Each link is cut from the data source and its callbacks cleared first, so a data change
    // during teardown cannot reach lambdas that point at bindings and editors being destroyed.
    for (auto& b : m_bindings) {
        b->link.OnDataChange = nullptr;
        b->link.OnUpdateData = nullptr;
        b->link.SetDataSource(nullptr);
    }
}

void TFormEditRecord::SetGrid(TEnhDBGrid* grid, bool editMode)
{
    m_grid = grid;
    m_editMode = editMode;
}

void TFormEditRecord::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The editors are built only on the first show; later shows keep them.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

QWidget* TFormEditRecord::makeEditor(int column, QWidget* parent)
{
    TColumn* c = (*m_grid->Columns())[column];
    TField* field = m_grid->ColumnField(column);
    // The Binding stays at the same address after it moves into m_bindings, so the raw pointer b
    // that the lambdas capture remains valid for the form's lifetime.
    auto binding = std::make_unique<Binding>();
    Binding* b = binding.get();
    b->link.SetDataSource(m_grid->DataSource());
    b->link.SetFieldName(c->FieldName());
    b->link.SetReadOnly(!m_editMode);
    QWidget* editor = nullptr;
    const TFieldType type = field->DataType();

    if (type == ftBoolean) {
        auto* check = new QCheckBox(parent);
        editor = check;
        b->link.OnDataChange = [b, check] {
            b->showing = true;
            TField* f = b->link.Field();
            // A null field shows as unchecked.
            check->setChecked(f && !f->IsNull() && f->AsBoolean());
            b->showing = false;
        };
        b->link.OnUpdateData = [b, check] {
            if (TField* f = b->link.Field())
                f->SetAsString(check->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
        };
        connect(check, &QCheckBox::toggled, this, [b, check](bool on) {
            if (b->showing)
                return;
            // If the record cannot enter edit, the box is turned back with its signals blocked, so
            // the revert does not run this handler again.
            if (!b->link.Edit()) {
                const QSignalBlocker block(check);
                check->setChecked(!on);
                return;
            }
            // Entering edit may refill the box from the stored value, so the user's choice is set
            // again before the field is marked modified.
            check->setChecked(on);
            b->link.Modified();
        });
    } else if (type == ftMemo || type == ftFmtMemo) {
        auto* memo = new QTextEdit(parent);
        memo->setAcceptRichText(false);
        editor = memo;
        b->link.OnDataChange = [b, memo] {
            b->showing = true;
            TField* f = b->link.Field();
            memo->setPlainText(f ? f->AsString() : QString());
            b->showing = false;
        };
        b->link.OnUpdateData = [b, memo] {
            if (TField* f = b->link.Field())
                f->SetAsString(memo->toPlainText());
        };
        connect(memo, &QTextEdit::textChanged, this, [b, memo] {
            if (b->showing)
                return;
            // The typed text is kept before Edit, which may refill the memo from the stored value;
            // it is then put back with showing set, so that textChanged ignores the restore.
            const QString typed = memo->toPlainText();
            if (!b->link.Edit())
                return;
            if (memo->toPlainText() != typed) {
                b->showing = true;
                memo->setPlainText(typed);
                b->showing = false;
            }
            b->link.Modified();
        });
        memo->setReadOnly(!m_editMode);
    } else if (type == ftGraphic) {
        auto* image = new QLabel(parent);
        image->setFrameShape(QFrame::StyledPanel);
        image->installEventFilter(this);
        editor = image;
        b->link.OnDataChange = [b, image] {
            QPixmap pm;
            if (TField* f = b->link.Field())
                pm.loadFromData(f->AsBytes());
            image->setPixmap(pm);
        };
    } else {
        auto* edit = new QLineEdit(parent);
        editor = edit;
        // Shown as the grid shows it (a NUMERIC's decimals), edited as typed.
        const bool editing = m_editMode;
        b->link.OnDataChange = [b, edit, editing] {
            b->showing = true;
            TField* f = b->link.Field();
            // When editing, the field's edit text is shown; when only viewing, its display text,
            // as the grid shows it.
            edit->setText(f ? (editing ? f->Text() : f->DisplayText()) : QString());
            b->showing = false;
        };
        b->link.OnUpdateData = [b, edit] {
            if (TField* f = b->link.Field())
                f->SetAsString(edit->text());
        };
        // textEdited fires only on user input; when the record cannot enter edit, the link is
        // reset and nothing is marked modified.
        connect(edit, &QLineEdit::textEdited, this, [b, edit](const QString& typed) {
            if (!b->link.Edit()) {
                b->link.Reset();
                return;
            }
            if (edit->text() != typed) {
                b->showing = true;
                edit->setText(typed);
                b->showing = false;
            }
            b->link.Modified();
        });
        edit->setReadOnly(!m_editMode);
    }
    // For example, a column on field PRICE gives an editor named Editor_PRICE.
    editor->setObjectName(QStringLiteral("Editor_") + c->FieldName());
    editor->installEventFilter(this);
    // The editor is filled from the current record straight away instead of waiting for the next
    // data change.
    if (b->link.OnDataChange)
        b->link.OnDataChange();
    m_bindings.push_back(std::move(binding));
    return editor;
}

void TFormEditRecord::FormShow()
{
    // Without an active dataset the form stays empty, and because m_shown is already set, later
    // shows do not try again.
    if (!m_grid || !m_grid->DataSet() || !m_grid->DataSet()->Active())
        return;
    THourglassCursor wait;
    const QSize screen = screenSize();
    const QFont titleFont = m_grid->TitleFont()->toQFont();
    const QFontMetrics titleMetrics(titleFont);
    // The label column is as wide as the widest caption plus two blanks, and never narrower than
    // one blank.
    int labelWidth = titleMetrics.horizontalAdvance(QStringLiteral(" "));
    for (int i = 0; i < m_grid->Columns()->Count(); ++i)
        labelWidth = std::max(labelWidth, titleMetrics.horizontalAdvance((*m_grid->Columns())[i]->Title()->Caption()
                                                                          + QStringLiteral("  ")));

    auto* container = new QWidget;
    container->setObjectName(QStringLiteral("RecordControls"));
    int y = 10;
    int widest = 0;
    int bottom = 0;
    // Editors are capped so that the form fits in two thirds of the screen width; with a 1920 px
    // screen and 100 px labels the cap is 1280 - 100 - 36 = 1144.
    const int maxWidth = screen.width() * 2 / 3 - labelWidth - 36;
    for (int i = 0; i < m_grid->Columns()->Count(); ++i) {
        TColumn* c = (*m_grid->Columns())[i];
        TField* field = m_grid->ColumnField(i);
        if (!field)
            continue;
        auto* label = new QLabel(c->Title()->Caption() + QStringLiteral("  "), container);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFont(titleFont);
        label->setAutoFillBackground(true);
        QPalette pal = label->palette();
        pal.setColor(QPalette::Window, toQColor(ColorToRGB(m_grid->FixedColor())));
        pal.setColor(QPalette::WindowText, toQColor(ColorToRGB(m_grid->TitleFont()->Color())));
        label->setPalette(pal);
        label->setGeometry(10, y, labelWidth, label->sizeHint().height() + 4);
        m_labels.push_back(label);

        QWidget* editor = makeEditor(i, container);
        int width = std::min(c->Width() + 10, maxWidth);
        int height = editor->sizeHint().height();
        // A memo is at least 240 wide and two thirds as high as it is wide (240 gives 160); an
        // image is square.
        if (field->DataType() == ftMemo || field->DataType() == ftFmtMemo) {
            width = std::max(width, 240);
            height = width * 2 / 3;
        } else if (field->DataType() == ftGraphic) {
            height = width;
        }
        // When editing, only the column's font face and size are used; when viewing, the column's
        // full font and colours are used.
        if (m_editMode) {
            QFont f = editor->font();
            f.setFamily(c->Font()->Name());
            f.setPointSize(c->Font()->Size());
            editor->setFont(f);
        } else {
            editor->setFont(c->Font()->toQFont());
            QPalette ep = editor->palette();
            ep.setColor(QPalette::Base, toQColor(ColorToRGB(c->Color())));
            ep.setColor(QPalette::Text, toQColor(ColorToRGB(c->Font()->Color())));
            editor->setPalette(ep);
        }
        // Labels start at x 10 and editors at labelWidth + 14; the editor sits 2 px above its
        // label's y and rows are 4 px apart.
        editor->setGeometry(labelWidth + 14, y - 2, width, height);
        m_editors.push_back(editor);
        widest = std::max(widest, width);
        bottom = y - 2 + height;
        y += height + 4;
    }
    container->resize(labelWidth + widest + 24, bottom + 10);
    ScrollBox->setWidget(container);

    int formWidth = std::max(256, labelWidth + widest + 36);
    int formHeight = bottom + 72;
    // Content taller than the screen minus 120 caps the form's height (768 high allows 648) and
    // adds 16 to its width for the scroll bar.
    if (bottom > screen.height() - 120) {
        formHeight = screen.height() - 120;
        formWidth += 16;
    }
    // The form is never smaller than 120 high and 256 wide.
    resize(formWidth, std::max(120, formHeight));
    if (!m_editMode) {
        setWindowTitle(Msg::TitleViewRecord);
    } else if (!m_editors.empty()) {
        m_editors.front()->setFocus();
    }
}

void TFormEditRecord::navigate(int action)
{
    TDataSet* ds = m_grid ? m_grid->DataSet() : nullptr;
    if (!ds || !ds->Active())
        return;
    try {
        // Dataset errors during navigation are shown to the user rather than passed on.
        switch (action) {
        case 0: ds->First(); break;
        case 1: ds->Prior(); break;
        case 2: ds->Next(); break;
        case 3: ds->Last(); break;
        default: ds->Refresh(); break;
        }
    } catch (const Exception& e) {
        ShowError(e.message());
    }
}

bool TFormEditRecord::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on every editor, so Enter in a memo accepts the form instead of starting a
    // new line.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    // Only image editors are labels with this filter, so a double-click on one toggles its
    // scaling.
    if (event->type() == QEvent::MouseButtonDblClick)
        if (auto* image = qobject_cast<QLabel*>(watched)) {
            DBImageDefDblClick(image);
            return true;
        }
    return QDialog::eventFilter(watched, event);
}

void TFormEditRecord::DBImageDefDblClick(QLabel* image) { image->setScaledContents(!image->hasScaledContents()); }

void TFormEditRecord::done(int result)
{
    TDataSet* ds = m_grid ? m_grid->DataSet() : nullptr;
    // Only an edit in progress is posted or cancelled; in any other state the form just closes.
    if (ds && ds->Active() && ds->State() == dsEdit) {
        if (result == QDialog::Accepted) {
            try {
                ds->Post();
                m_postError.clear();
            } catch (const Exception& e) {
                // Nothing typed is lost: the form stays open on the record.
                m_postError = e.message();
                ShowError(e.message());
                // Returning before QDialog::done keeps the form open on the record, and
                // LastPostError keeps the message.
                return;
            }
        } else {
            ds->Cancel();
        }
    }
    QDialog::done(result);
}
