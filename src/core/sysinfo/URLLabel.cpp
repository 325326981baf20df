/*
 * Publishes the link label's properties, shares one link opener among all labels, and switches
 * fonts with the mouse. The constructor makes the shine font a blue, underlined copy of the
 * label's font. MouseEnter and MouseLeave swap the label's font between the two, and m_hovering
 * tells the normal font's change handler whether to apply at once. Click turns URL into a mailto
 * or http link through TargetUrl and opens it with the installed opener or the desktop.
 */
#include "core/sysinfo/URLLabel.h"

#include "platform/controls/ControlProps.h"

#include "platform/classlib/UiService.h"

#include <QDesktopServices>

QV_DEFINE_CLASS(TURLLabel, TCustomLabel, [](TClassBuilder<TURLLabel>& b) {
    b.object<TFont>(QStringLiteral("NormFont"), &TURLLabel::NormFont);
    b.object<TFont>(QStringLiteral("ShineFont"), &TURLLabel::ShineFont);
    b.string(QStringLiteral("URL"), &TURLLabel::URL, &TURLLabel::SetURL);
    props::Align(b);
    b.enumeration<TAlignment>(QStringLiteral("Alignment"), kAlignmentInfo, &TCustomLabel::Alignment,
                              &TCustomLabel::SetAlignment, taLeftJustify);
    b.boolean(QStringLiteral("AutoSize"), &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize, true);
    props::Caption(b);
    props::Color(b, clBtnFace);
    props::Enabled(b);
    props::Font(b);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    props::ShowHint(b);
    b.boolean(QStringLiteral("Transparent"), &TCustomLabel::Transparent, &TCustomLabel::SetTransparent, false);
    props::Visible(b);
    b.boolean(QStringLiteral("WordWrap"), &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap, false);
    props::OnClick(b);
    props::OnDblClick(b);
    props::MouseEvents(b);
})

namespace {
TURLLabel::TUrlOpener& opener()
{
    // One opener for every label, empty until SetUrlOpener installs one; while it is empty, Click
    // uses QDesktopServices.
    static TURLLabel::TUrlOpener current;
    return current;
}
} // namespace

TURLLabel::TUrlOpener TURLLabel::SetUrlOpener(TUrlOpener next)
{
    // The old opener is moved out before the new one goes in; an empty next puts the desktop back.
    TUrlOpener previous = std::move(opener());
    opener() = std::move(next);
    return previous;
}

TURLLabel::TURLLabel(TComponent* owner) : TCustomLabel(owner)
{
    SetCursor(crHandPoint);
    m_normFont.Assign(*Font());
    m_shineFont.Assign(*Font());
    m_shineFont.SetColor(clBlue);
    m_shineFont.SetStyle(m_shineFont.Style().with(fsUnderline));
    // A changed normal font shows at once (also when read from a stream).
    m_normFont.OnChange = [this](TObject*) {
        // While the mouse is over the label the shine font stays, and MouseLeave applies the
        // changed normal font.
        if (!m_hovering)
            Font()->Assign(m_normFont);
    };
}

void TURLLabel::SetNormFont(const TFont& font)
{
    m_normFont.Assign(font);
    // Applied to the label at once, even while hovering.
    Font()->Assign(m_normFont);
}

QUrl TURLLabel::TargetUrl() const
{
    const QString url = m_url.trimmed();
    if (url.isEmpty())
        return QUrl();
    const bool mail = url.contains(QLatin1Char('@'));
    QUrl link(mail ? QStringLiteral("mailto:") + url : QStringLiteral("http://") + url, QUrl::TolerantMode);
    // Only the scheme put in front is opened, whatever the text holds.
    if (!link.isValid() || link.scheme() != (mail ? QLatin1String("mailto") : QLatin1String("http")))
        return QUrl();
    if (!mail && link.host().isEmpty())
        return QUrl();
    return link;
}

void TURLLabel::Click()
{
    TCustomLabel::Click();
    // An empty URL gives the click event only, with no error message.
    if (m_url.trimmed().isEmpty())
        return;
    const QUrl link = TargetUrl();
    bool opened = false;
    // An invalid link is never handed to the opener and is reported with the trimmed URL text
    // instead of the link.
    if (link.isValid())
        opened = opener() ? opener()(link) : QDesktopServices::openUrl(link);
    // The desktop may have no mail program or browser: the user is told
    // instead of a click that seems to do nothing.
    if (!opened)
        ShowError(CannotOpenMessage(link.isValid() ? link.toString() : m_url.trimmed()));
}

QString TURLLabel::CannotOpenMessage(const QString& link)
{
    return QStringLiteral("Unable to open \"%1\": no program of this desktop could take the link.").arg(link);
}

void TURLLabel::MouseEnter()
{
    TCustomLabel::MouseEnter();
    m_hovering = true;
    Font()->Assign(m_shineFont);
}

void TURLLabel::MouseLeave()
{
    TCustomLabel::MouseLeave();
    m_hovering = false;
    Font()->Assign(m_normFont);
}
