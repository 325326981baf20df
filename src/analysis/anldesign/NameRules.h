#pragma once
// The naming rules of the run-time designers: the first free automatic
// name of a new component, and what a name edit does to what the user
// types (characters a component name cannot hold become "_", a refused
// name is put back silently, the caret stays where the user typed).

#include <QString>

class QLineEdit;
class TComponent;

// The characters a typed name loses to "_": punctuation, spaces and the
// accented letters of an Italian keyboard.
inline const QString kNameForbiddenChars =
    QStringLiteral(" |!\"\u00A3$%&/()=?^\\'\u00EC\u00E8+\u00F2\u00E0\u00F9,.-\u00E9*\u00E7\u00B0\u00A7;:[]{}@#");

// `text` with every forbidden character replaced by "_".
QString SanitizeComponentName(const QString& text);

// The first of prefix1, prefix2, ... that no component owned by `owner`
// carries (letter case ignored, as components compare names).
QString UniqueComponentName(const TComponent* owner, const QString& prefix);

// Whether `component` may take `name`: a valid identifier, not empty and
// not the name of another component of its owner (case ignored).
bool NameAcceptable(const TComponent* component, const QString& name);

// The rule of every name edit: the edit's text is cleaned, `component`
// takes it, a refused name (empty, not an identifier, taken) is put back in
// the component and the edit; when the text changed, the caret goes back
// where it was (one character earlier when the text got shorter; at the
// end when no position was known). True when the component took the text.
bool RenameComponentFromEdit(TComponent* component, QLineEdit* edit);
