/*
 * Implements the name rules declared in the header. A typed name is cleaned character by
 * character, then checked against the identifier rules and against the owner's other components,
 * and only then set on the component. RenameComponentFromEdit chains these steps and rewrites the
 * edit without emitting its signals.
 */
#include "analysis/anldesign/NameRules.h"

#include "platform/classlib/Component.h"
#include "platform/classlib/Exceptions.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>

QString SanitizeComponentName(const QString& text)
{
    QString clean = text;
    for (QChar& c : clean)
        if (kNameForbiddenChars.contains(c))
            c = QLatin1Char('_');
    return clean;
}

QString UniqueComponentName(const TComponent* owner, const QString& prefix)
{
    // The count has no upper bound, so it ends only at a free name. With no owner, prefix1 is
    // returned at once; with Query1 and Query2 taken, "Query" gives Query3.
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!owner || !owner->FindComponent(name))
            return name;
    }
}

bool NameAcceptable(const TComponent* component, const QString& name)
{
    if (name.isEmpty() || !TComponent::IsValidIdent(name))
        return false;
    const TComponent* owner = component->Owner();
    const TComponent* other = owner ? owner->FindComponent(name) : nullptr;
    // The component's own current name passes, so retyping it unchanged is not refused.
    return !other || other == component;
}

bool RenameComponentFromEdit(TComponent* component, QLineEdit* edit)
{
    const QString typed = edit->text();
    // The caret as the user left it; none before the edit has a window.
    const int caret = edit->isVisible() || edit->hasFocus() ? edit->cursorPosition() : -1;

    QString text = SanitizeComponentName(typed);
    bool taken = false;
    if (NameAcceptable(component, text)) {
        // SetName can still throw after the checks pass; that case is handled like a failed check,
        // and the old name goes back.
        try {
            component->SetName(text);
            taken = true;
        } catch (const Exception&) {
        }
    }
    if (!taken)
        text = component->Name();

    if (text != typed) {
        // Blocking keeps setText from emitting textChanged to the handlers of this edit.
        const QSignalBlocker quiet(edit);
        edit->setText(text);
        if (caret < 0)
            edit->setCursorPosition(int(text.size()));
        else
            edit->setCursorPosition(std::clamp(text.size() < typed.size() ? caret - 1 : caret, 0, int(text.size())));
    }
    return taken;
}
