#include "core/mainwin/FRenObj.h"

#include "components/pattern/PatPanel.h"
#include "core/MessRes.h"
#include "core/mainwin/FMain.h"
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/UiService.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString unstorableCharacters(const QString& text)
{
    QString bad;
    for (QChar c : text)
        if (!cp1252::canEncode(QString(c)) && !bad.contains(c))
            bad += c;
    return bad;
}
} // namespace

TFormRenObject::TFormRenObject(QWidget* parent) : TFormNVXDialogVoid(parent)
{
    setObjectName(QStringLiteral("FormRenObject"));
    setWindowTitle(Msg::TitleNewObject);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_panel = new TPatternPanel(nullptr);
    m_panel->SetName(QStringLiteral("PanelClient"));
    m_panel->SetCaption(QString());
    if (TFormNorvexMain* main = TFormNorvexMain::instance())
        m_panel->SetPatternHolder(main->PatternHolderChild());
    outer->addWidget(m_panel);

    auto* column = new QVBoxLayout(m_panel);
    auto* form = new QFormLayout;
    m_name = new QLineEdit(m_panel);
    m_name->setObjectName(QStringLiteral("EditName"));
    m_name->setMaxLength(kMaxNameLength);
    m_desc = new QLineEdit(m_panel);
    m_desc->setObjectName(QStringLiteral("EditDesc"));
    m_desc->setMaxLength(kMaxDescriptionLength);
    form->addRow(QStringLiteral("&Name"), m_name);
    form->addRow(QStringLiteral("&Description"), m_desc);
    column->addLayout(form);
    column->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("&OK"), m_panel);
    m_ok->setObjectName(QStringLiteral("BtnOk"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), m_panel);
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    column->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &TFormRenObject::accept);
    connect(m_cancel, &QPushButton::clicked, this, &TFormRenObject::reject);
    setFixedSize(kDesignedWidth, 150);
}

QString TFormRenObject::NameProblem(const QString& name)
{
    if (name.contains(QLatin1Char('\t')) || name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n')))
        return QStringLiteral("The name can not hold tabs or line breaks.");
    const QString bad = unstorableCharacters(name);
    if (!bad.isEmpty())
        return QStringLiteral("The name holds characters that can not be stored: %1").arg(bad);
    return QString();
}

QString TFormRenObject::DescriptionProblem(const QString& description)
{
    const QString bad = unstorableCharacters(description);
    if (!bad.isEmpty())
        return QStringLiteral("The description holds characters that can not be stored: %1").arg(bad);
    return QString();
}

void TFormRenObject::accept()
{
    QString problem = NameProblem(m_name->text());
    QLineEdit* edit = m_name;
    if (problem.isEmpty()) {
        problem = DescriptionProblem(m_desc->text());
        edit = m_desc;
    }
    if (!problem.isEmpty()) {
        ShowError(problem);
        edit->setFocus();
        return;
    }
    TFormNVXDialogVoid::accept();
}

bool TFormRenObject::Execute(const QString& title, QString& name, QString& description)
{
    TFormRenObject dialog(QApplication::activeWindow());
    dialog.setWindowTitle(title);
    dialog.EditName()->setText(name);
    dialog.EditDesc()->setText(description);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.EditName()->text();
    description = dialog.EditDesc()->text();
    return true;
}
