#pragma once
// TURLLabel: a label that looks like a link: its font lights up while the
// mouse is over it, and a click opens a new mail message to URL when it
// holds an "@", else the web page "http://" + URL, through the desktop.
// When the desktop cannot open it, a message says so.

#include "platform/controls/StdCtrls.h"

#include <QUrl>
#include <functional>

class TURLLabel : public TCustomLabel {
    QV_CLASS(TURLLabel)
public:
    // Opens a link; true when the desktop took it.
    using TUrlOpener = std::function<bool(const QUrl&)>;

    explicit TURLLabel(TComponent* owner = nullptr);

    TFont* NormFont() { return &m_normFont; }
    // Also becomes the label's font.
    void SetNormFont(const TFont& font);
    TFont* ShineFont() { return &m_shineFont; }
    void SetShineFont(const TFont& font) { m_shineFont.Assign(font); }
    const QString& URL() const { return m_url; }
    void SetURL(const QString& url) { m_url = url; }

    // The link a click opens; invalid when URL is empty or makes no link.
    QUrl TargetUrl() const;

    // The click event, then the link; a link that cannot be opened is
    // reported to the user.
    void Click() override;
    static QString CannotOpenMessage(const QString& link);
    void MouseEnter() override;
    void MouseLeave() override;

    // The way links are opened (the desktop's by default); returns the
    // previous one. nullptr puts the desktop's back.
    static TUrlOpener SetUrlOpener(TUrlOpener opener);

private:
    TFont m_normFont;
    TFont m_shineFont;
    QString m_url;
    bool m_hovering = false;
};
