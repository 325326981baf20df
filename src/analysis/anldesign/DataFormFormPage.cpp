/*
 * Fills and edits the inspector page of a data form window itself. Fill shows the window's
 * caption, its information lines from the string holder named "SHInfo" and its four size limits; a
 * component that is not such a window leaves the page empty. The four size edits share one exit
 * handler and one double-click path, and each edit is identified by its place in m_sizeEdits, in
 * the order of the index switches below. Values are written back only while Writable() holds, and
 * each real change marks the design modified.
 */
#include "analysis/anldesign/DataFormFormPage.h"

#include "analysis/anldesign/DesignerCommands.h"
#include "core/Stringhl.h"
#include "core/childwin/FChlVoid.h"
#include "platform/classlib/Hint.h"

#include <QEvent>
#include <algorithm>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

template <class W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Both arrays use the index order of sizeLimit and setSizeLimit, so edit i shows limit i.
const char* const kSizeEditNames[4] = {"EditFormWMin", "EditFormWMax", "EditFormHMin", "EditFormHMax"};
const char* const kSizeCaptions[4] = {"Min Width", "Max Width", "Min Height", "Max Height"};

// Indexes 0 and 1 are width limits; 2 and 3 are height limits.
bool isWidthEdit(int index) { return index < 2; }

int sizeLimit(TControl& form, int index)
{
    TSizeConstraints& limits = *form.Constraints();
    switch (index) {
    case 0: return limits.MinWidth();
    case 1: return limits.MaxWidth();
    case 2: return limits.MinHeight();
    // Index 3, or any other index, reads the max height; callers pass only 0 to 3.
    default: return limits.MaxHeight();
    }
}

void setSizeLimit(TControl& form, int index, int value)
{
    TSizeConstraints& limits = *form.Constraints();
    switch (index) {
    case 0: limits.SetMinWidth(value); break;
    case 1: limits.SetMaxWidth(value); break;
    case 2: limits.SetMinHeight(value); break;
    default: limits.SetMaxHeight(value); break;
    }
}

} // namespace

TDataFormFormPage::TDataFormFormPage(IInspectorHost& host, QWidget* parent)
    : TInspectorPage(host, QStringLiteral("TabSForm"), parent)
{
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_editName = named(new QLineEdit(this), "EditName");
    m_editDesc = named(new QLineEdit(this), "EditDesc");
    m_editCaption = named(new QLineEdit(this), "EditFormCaption");
    m_editCaption->setReadOnly(true);
    m_memoInfo = named(new QPlainTextEdit(this), "MemoFormInfo");
    m_memoInfo->setReadOnly(true);
    form->addRow(QStringLiteral("Name"), m_editName);
    form->addRow(QStringLiteral("Descript."), m_editDesc);
    form->addRow(QStringLiteral("Title"), m_editCaption);
    form->addRow(QStringLiteral("Informations"), m_memoInfo);
    column->addLayout(form);

    m_btnFont = named(new QPushButton(QStringLiteral("Font"), this), "BtnFormFont");
    m_btnFont->setAutoDefault(false);
    column->addWidget(m_btnFont, 0, Qt::AlignLeft);

    auto* limits = named(new QGroupBox(QStringLiteral("Costraints"), this), "GBFormConstraints");
    auto* grid = new QGridLayout(limits);
    for (int i = 0; i < 4; ++i) {
        QLineEdit* edit = named(new QLineEdit(limits), kSizeEditNames[i]);
        ApplyHint(edit, QStringLiteral("|[Doppio Click] per impostare al valore attuale del modulo"));
        // The page filters this edit's events so that eventFilter can catch a double click.
        edit->installEventFilter(this);
        m_sizeEdits[i] = edit;
        // Two pairs per row: captions in the even columns, edits in the odd ones.
        grid->addWidget(new QLabel(QLatin1String(kSizeCaptions[i]), limits), i / 2, (i % 2) * 2);
        grid->addWidget(edit, i / 2, (i % 2) * 2 + 1);
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { EditFormWMinExit(edit); });
    }
    column->addWidget(limits);
    column->addStretch(1);

    connect(m_editName, &QLineEdit::textChanged, this, [this] { EditNameChange(); });
    connect(m_btnFont, &QPushButton::clicked, this, [this] { BtnFormFontClick(); });
}

void TDataFormFormPage::Fill(TComponent* component)
{
    auto* window = dynamic_cast<TFormNVXChildVoid*>(component);
    SetComponent(window);
    m_editCaption->setText(window ? window->Caption() : QString());
    // The memo is filled only from a TStringHolder found under that name; otherwise it is empty.
    auto* info = window ? dynamic_cast<TStringHolder*>(window->FindComponent(QStringLiteral("SHInfo"))) : nullptr;
    m_memoInfo->setPlainText(info ? info->StringsList().Text() : QString());
    for (int i = 0; i < 4; ++i)
        m_sizeEdits[i]->setText(window ? QString::number(sizeLimit(*window, i)) : QString());
}

// While the host is loading, a change in the name edit is not passed to the host.
void TDataFormFormPage::EditNameChange()
{
    // The inspector gives the form its caption from the name.
    if (!Host().Loading())
        Host().ObjectNameEdited();
}

void TDataFormFormPage::BtnFormFontClick()
{
    auto* window = dynamic_cast<TFormNVXChildVoid*>(Component());
    if (!Writable() || !window)
        return;
    if (ChooseControlFont(Host(), *window))
        Host().MarkModified();
}

void TDataFormFormPage::EditFormWMinExit(QLineEdit* edit)
{
    auto* window = dynamic_cast<TFormNVXChildVoid*>(Component());
    if (!Writable() || !window)
        return;
    // The edit's place in m_sizeEdits; an edit not in the array gives 4 and is ignored.
    const int index = int(std::find(std::begin(m_sizeEdits), std::end(m_sizeEdits), edit) - std::begin(m_sizeEdits));
    if (index >= 4)
        return;
    bool ok = false;
    int value = edit->text().trimmed().toInt(&ok);
    // Text that is not a number, or a negative number, becomes 0: "abc" and "-5" give 0, while "
    // 300 " gives 300. The cleaned number is written back into the edit before the comparison.
    if (!ok || value < 0)
        value = 0; // no limit
    edit->setText(QString::number(value));
    // An unchanged limit does not mark the design modified.
    if (sizeLimit(*window, index) == value)
        return;
    setSizeLimit(*window, index, value);
    Host().MarkModified();
}

void TDataFormFormPage::EditFormWMinDblClick(QLineEdit* edit)
{
    auto* window = dynamic_cast<TFormNVXChildVoid*>(Component());
    const int index = int(std::find(std::begin(m_sizeEdits), std::end(m_sizeEdits), edit) - std::begin(m_sizeEdits));
    if (!window || index >= 4)
        return;
    // Applied when the edit is left, as a typed number.
    edit->setText(QString::number(isWidthEdit(index) ? window->Width() : window->Height()));
}

bool TDataFormFormPage::eventFilter(QObject* watched, QEvent* event)
{
    // Only the size edits install this filter, so any QLineEdit here is one of them; the handler
    // still checks the index.
    if (event->type() == QEvent::MouseButtonDblClick)
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            EditFormWMinDblClick(edit);
            // Returning true consumes the double click, so the edit does not handle it as well.
            return true;
        }
    return TInspectorPage::eventFilter(watched, event);
}
