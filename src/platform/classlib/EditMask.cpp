/*
 * Parses a class-library edit mask into input places, literals and case markers, then turns that
 * list into a Qt input mask or walks it alongside an edit's shown text to rebuild the stored
 * value. Both public functions parse with the same settings, so date and time separators map the
 * same way in each. Parsing stops at the first unescaped ';', and the text after it gives the
 * save-literals flag and the blank character.
 */
#include "platform/classlib/EditMask.h"

#include <vector>

namespace {

// One position of a mask: an input place (with its Qt mask character) or
// a literal; case markers occupy no position.
struct Element {
    // A CaseMarker element takes no character of the shown text, which editMaskResult relies on
    // when it skips these elements.
    enum Kind { Place, Literal, CaseMarker } kind;
    QChar qt; // Qt mask character (Place, CaseMarker) or the literal
};

struct Parsed {
    std::vector<Element> elements;
    bool saveLiterals = true;
    QChar blank{u'_'};
};

Parsed parse(const QString& mask, const TFormatSettings& s)
{
    Parsed p;
    int i = 0;
    const int n = int(mask.size());
    for (; i < n; ++i) {
        const QChar c = mask[i];
        if (c == u';')
            break;
        if (c == u'\\') {
            if (i + 1 < n)
                p.elements.push_back({Element::Literal, mask[++i]});
            continue;
        }
        switch (c.unicode()) {
        case '!': break;
        case '>': p.elements.push_back({Element::CaseMarker, u'>'}); break;
        case '<':
            if (i + 1 < n && mask[i + 1] == u'>') {
                // "<>" becomes Qt's '!', which turns case conversion off again.
                p.elements.push_back({Element::CaseMarker, u'!'});
                ++i;
            } else {
                p.elements.push_back({Element::CaseMarker, u'<'});
            }
            break;
        case 'L': p.elements.push_back({Element::Place, u'A'}); break;
        case 'l': p.elements.push_back({Element::Place, u'a'}); break;
        case 'A': p.elements.push_back({Element::Place, u'N'}); break;
        case 'a': p.elements.push_back({Element::Place, u'n'}); break;
        case 'C': p.elements.push_back({Element::Place, u'X'}); break;
        case 'c': p.elements.push_back({Element::Place, u'x'}); break;
        // The digit letters swap between the two forms: a required digit '0' is Qt's '9', and an
        // optional '9' is Qt's '0'.
        case '0': p.elements.push_back({Element::Place, u'9'}); break;
        case '9': p.elements.push_back({Element::Place, u'0'}); break;
        case '#': p.elements.push_back({Element::Place, u'#'}); break;
        case '/': p.elements.push_back({Element::Literal, s.DateSeparator}); break;
        case ':': p.elements.push_back({Element::Literal, s.TimeSeparator}); break;
        default: p.elements.push_back({Element::Literal, c}); break;
        }
    }
    // The fields after the mask: save literals, blank character.
    const QString rest = i < n ? mask.mid(i + 1) : QString();
    const int semicolon = int(rest.indexOf(u';'));
    const QString save = semicolon < 0 ? rest : rest.left(semicolon);
    // Only a save field of "0", blanks around it allowed, clears the flag; an empty field keeps
    // literals.
    if (save.trimmed() == QLatin1String("0"))
        p.saveLiterals = false;
    if (semicolon >= 0 && semicolon + 1 < rest.size())
        p.blank = rest[semicolon + 1];
    return p;
}

bool isQtMaskCharacter(QChar c)
{
    // Qt would read these characters as mask syntax, so translateEditMask escapes any literal
    // among them.
    return QStringLiteral("AaNnXx90Dd#HhBb><!;\\[]{}").contains(c);
}

} // namespace

TQtEditMask translateEditMask(const QString& mask, const TFormatSettings& settings)
{
    TQtEditMask out;
    if (mask.isEmpty())
        return out;
    const Parsed p = parse(mask, settings);
    for (const Element& e : p.elements) {
        if (e.kind == Element::Literal && isQtMaskCharacter(e.qt))
            out.inputMask += u'\\';
        out.inputMask += e.qt;
    }
    // Qt takes the character after ';' as the blank shown in empty places.
    out.inputMask += u';';
    out.inputMask += p.blank;
    out.saveLiterals = p.saveLiterals;
    out.blank = p.blank;
    return out;
}

QString editMaskResult(const QString& displayText, const QString& mask, const TFormatSettings& settings)
{
    if (mask.isEmpty())
        return displayText;
    const Parsed p = parse(mask, settings);
    QString out;
    int pos = 0;
    for (const Element& e : p.elements) {
        if (e.kind == Element::CaseMarker)
            continue;
        // A shown text shorter than the mask ends the result early.
        if (pos >= displayText.size())
            break;
        const QChar c = displayText[pos++];
        if (e.kind == Element::Literal) {
            if (p.saveLiterals)
                out += c;
        } else if (c != p.blank) {
            out += c;
        }
    }
    return out;
}
