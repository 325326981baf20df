#pragma once
// TStringHolder: a non-visual component that carries a string list inside
// a form's component stream, so that design-time tables (SHHelpTopics,
// SHPersonalFilters ...) travel with the form.

#include "platform/classlib/Component.h"
#include "platform/classlib/StringList.h"

class TStringHolder : public TComponent {
    QV_CLASS(TStringHolder)
public:
    explicit TStringHolder(TComponent* owner = nullptr);

    // The owned lines; setting copies them.
    TStringList* Strings() { return &m_strings; }
    const TStringList& StringsList() const { return m_strings; }
    void SetStrings(const TStringList& lines) { m_strings.Assign(lines); }

private:
    TStringList m_strings;
};
