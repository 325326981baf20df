/*
 * Parses and writes the one-line definition form, and keeps the definitions in a list of owned
 * TDBCalcParm objects. AddParmText splits a line at the first of each delimiter and turns
 * malformed numbers into 0. ParmToText and the checked AddParm go through DefinitionProblem and
 * refuse any name or function that would not read back the same.
 */
#include "analysis/DBCalcParm.h"

#include "platform/classlib/Cp1252.h"

namespace {

const QChar kSection(0xA7);

// Trims every character up to the blank at both ends.
QString trimmed(const QString& s)
{
    int from = 0;
    int to = int(s.size());
    while (from < to && s[from] <= u' ')
        ++from;
    while (to > from && s[to - 1] <= u' ')
        --to;
    return s.mid(from, to - from);
}

// A decimal integer with an optional sign; 0 for anything else.
qint64 decimalOrZero(const QString& text)
{
    bool ok = false;
    if (text.isEmpty())
        return 0;
    // Only digits after an optional leading sign pass: "12a" gives 0, and a lone "-" or an
    // overflow fails toLongLong, which also gives 0.
    for (int i = 0; i < int(text.size()); ++i) {
        const QChar c = text[i];
        const bool sign = i == 0 && (c == u'+' || c == u'-');
        if (!sign && !(c >= u'0' && c <= u'9'))
            return 0;
    }
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

QString firstForbidden(const QString& text, const QString& forbidden)
{
    for (QChar c : text)
        if (forbidden.contains(c))
            return QString(c);
    return {};
}

} // namespace

bool TDBCalcParm::sameDefinition(const TDBCalcParm& other) const
{
    return Name == other.Name && Stat == other.Stat && Func == other.Func && DataType == other.DataType
        && DataSize == other.DataSize && Conversion == other.Conversion;
}

TDBCalcParm* TDBFuncList::Parms(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[size_t(index)].get();
}

TDBCalcParm* TDBFuncList::AddParm()
{
    m_items.push_back(std::make_unique<TDBCalcParm>());
    return m_items.back().get();
}

TDBCalcParm* TDBFuncList::AddParm(const QString& name, quint8 stat, const QString& func, quint8 conversion)
{
    // The check comes before appending, so a refused definition leaves the list unchanged.
    CheckDefinition(name, func);
    TDBCalcParm* parm = AddParm();
    parm->Name = name;
    parm->Stat = stat;
    parm->Func = func;
    parm->Conversion = conversion;
    return parm;
}

TDBCalcParm* TDBFuncList::AddParmText(const QString& line)
{
    const int eq = int(line.indexOf(u'='));
    const int open = int(line.indexOf(u'['));
    const int close = int(line.indexOf(u']'));
    const int section = int(line.indexOf(kSection));
    const int hash = int(line.indexOf(u'#'));
    // The indexes are first occurrences and are -1 when missing, so the chain needs all five
    // delimiters in order. For "Sum=3[Price]6§10#2" the positions are eq 3, open 5, close 11,
    // section 13 and hash 16. That gives Name Sum, Stat 3, Func Price, DataType 6, DataSize 10 and
    // Conversion 2.
    if (!(eq >= 0 && eq < open && open < close && close < section && section < hash))
        return nullptr;

    TDBCalcParm* parm = AddParm();
    parm->Name = trimmed(line.left(eq));
    // Only the low byte is kept: a Stat of 300 becomes 44.
    parm->Stat = quint8(decimalOrZero(trimmed(line.mid(eq + 1, open - eq - 1))) & 0xFF);
    parm->Func = trimmed(line.mid(open + 1, close - open - 1));
    parm->DataType = quint8(decimalOrZero(trimmed(line.mid(close + 1, section - close - 1))) & 0xFF);
    const qint64 size = decimalOrZero(trimmed(line.mid(section + 1, hash - section - 1)));
    // A size outside the qint32 range becomes 0 rather than being truncated.
    parm->DataSize = size >= INT32_MIN && size <= INT32_MAX ? qint32(size) : 0;
    parm->Conversion = quint8(decimalOrZero(trimmed(line.mid(hash + 1))) & 0xFF);
    // A missing or unreadable DataType falls back to 6, the default of a new definition.
    if (parm->DataType == 0)
        parm->DataType = 6;
    return parm;
}

void TDBFuncList::Delete(int index)
{
    // Unlike Parms, which answers nullptr, Delete raises EListError for a bad index.
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    m_items.erase(m_items.begin() + index);
}

void TDBFuncList::Clear()
{
    m_items.clear();
}

QString TDBFuncList::ParmToText(const TDBCalcParm* parm)
{
    if (parm == nullptr)
        return QStringLiteral("Name=Stat[Func]DT") + kSection + QStringLiteral("DS#RM");
    CheckDefinition(parm->Name, parm->Func);
    return parm->Name + u'=' + QString::number(parm->Stat) + u'[' + parm->Func + u']'
        + QString::number(parm->DataType) + kSection + QString::number(parm->DataSize) + u'#'
        + QString::number(parm->Conversion);
}

QString TDBFuncList::DefinitionProblem(const QString& name, const QString& func)
{
    const QString lineBreaks = QStringLiteral("\r\n");
    auto describe = [](const QString& c) {
        return c == QStringLiteral("\r") || c == QStringLiteral("\n") ? QStringLiteral("a line break")
                                                                      : QStringLiteral("\"%1\"").arg(c);
    };
    // Line breaks are refused because they would split the stored line. The function may hold "="
    // and "[" because reading has already taken the first of each before the function starts.
    QString bad = firstForbidden(name, QStringLiteral("=[]#") + kSection + lineBreaks);
    if (!bad.isEmpty())
        return QStringLiteral("The name \"%1\" cannot contain %2.").arg(name, describe(bad));
    bad = firstForbidden(func, QStringLiteral("]#") + kSection + lineBreaks);
    if (!bad.isEmpty())
        return QStringLiteral("The function \"%1\" cannot contain %2.").arg(func, describe(bad));
    // Delimiter problems are reported first; characters outside code page 1252 are refused next,
    // since the stored text cannot hold them.
    if (!cp1252::canEncode(name))
        return QStringLiteral("The name \"%1\" holds a character that cannot be stored.").arg(name);
    if (!cp1252::canEncode(func))
        return QStringLiteral("The function \"%1\" holds a character that cannot be stored.").arg(func);
    return {};
}

void TDBFuncList::CheckDefinition(const QString& name, const QString& func)
{
    const QString problem = DefinitionProblem(name, func);
    if (!problem.isEmpty())
        throw EDefinitionError(problem);
}
