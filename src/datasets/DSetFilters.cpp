/*
 * Builds filter texts for dataset windows from master-detail link keys and from typed filter
 * lines. Table links become one line per key with the detail's quoted field name and a typed
 * value; query links and condition lines become client-filter conditions. Every literal is made by
 * field type. Condition values that are tokens are replaced by dates from context.now or by a
 * value from context.ask. Each link key is looked up in the master through masterField, so an
 * inactive master or a missing field raises EFilterError instead of giving a partial link.
 * BuildClientFilter puts each line in parentheses and joins them with the AND and OR separator
 * lines.
 */
#include "datasets/DSetFilters.h"

#include "datasets/DBMessRes.h"
#include "datasets/EnhQuery.h"
#include "datasets/SqlClauses.h"
#include "platform/classlib/Variant.h"
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/DbDateTime.h"
#include "platform/dbengine/Fields.h"

#include <QRegularExpression>

namespace {

QString quoted(const QString& text) { return QuoteSQLValue(text); }

// The master's value of a link key; raises when the master lacks it.
const TField& masterField(const TDataSet& master, const QString& key)
{
    if (!master.Active())
        throw EFilterError(QStringLiteral("The master window shows no record: its filter on this window is not applied."));
    const TField* field = master.FindField(key);
    if (!field)
        throw EFilterError(
            QStringLiteral("The master window has no field \"%1\": its filter on this window is not applied.").arg(key));
    return *field;
}

// A stored value without its quotes ("'O''Brien'" -> "O'Brien"); a value
// that is not one quoted text stays as it is.
QString unquoted(const QString& value, bool* wasQuoted = nullptr)
{
    if (wasQuoted)
        *wasQuoted = false;
    // "''" gives an empty text with wasQuoted true, while "'a'b'" has an undoubled inner quote and
    // comes back unchanged.
    if (value.size() < 2 || !value.startsWith(QLatin1Char('\'')) || !value.endsWith(QLatin1Char('\'')))
        return value;
    const QString inner = value.mid(1, value.size() - 2);
    // Every inner quote must be doubled, else it is not one literal.
    for (int i = 0; i < inner.size(); ++i)
        if (inner[i] == QLatin1Char('\'')) {
            if (i + 1 >= inner.size() || inner[i + 1] != QLatin1Char('\''))
                return value;
            ++i;
        }
    if (wasQuoted)
        *wasQuoted = true;
    QString text = inner;
    // "'It''s'" passes the loop and gives "It's".
    text.replace(QStringLiteral("''"), QStringLiteral("'"));
    return text;
}

std::optional<double> parseNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (ok)
        return v;
    return std::nullopt;
}

// The parsers are tried in order and the first that accepts wins, so text that both the
// month-first and the general form could read is taken month-first.
std::optional<double> parseDateText(const QString& text)
{
    const QString t = text.trimmed();
    if (auto d = dbdt::parseIso(t))
        return d;
    if (auto d = dbdt::parseMonthFirst(t))
        return d;
    TDateTime v = 0;
    if (TryStrToDateTime(t, v))
        return v;
    return std::nullopt;
}

const QStringList& clientOperators()
{
    // Compared with the upper-cased operator, so case does not matter. NOT LIKE and IS are handled
    // apart in ClientFilterCondition.
    static const QStringList ops = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("!="),
                                    QStringLiteral("<"),  QStringLiteral(">"),  QStringLiteral("<="),
                                    QStringLiteral(">="), QStringLiteral("LIKE"), QStringLiteral("IS")};
    return ops;
}

} // namespace

QStringList SplitLinkFields(const QString& fields)
{
    // Cut as views: only the keys are made (a detail asks at every step).
    QStringList keys;
    // "A; ;B;" gives "A" and "B": empty and blank pieces are dropped.
    for (const QStringView part : QStringView(fields).split(QLatin1Char(';')))
        if (const QStringView key = part.trimmed(); !key.isEmpty())
            keys << key.toString();
    return keys;
}

void CheckLinkMaster(const QStringList& keys, const TDataSet& master)
{
    // Called only for its checks, which raise on the first key the master lacks. The field itself
    // is discarded.
    for (const QString& key : keys)
        masterField(master, key);
}

QStringList TableLinkConditions(const QStringList& keys, const TDataSet& master, const TDataSet& detail)
{
    QStringList lines;
    for (const QString& key : keys) {
        const TField& source = masterField(master, key);
        const TField* target = detail.FindField(key);
        // A key the detail lacks, or a null master value, gives no line, so a link can give fewer
        // lines than keys, or none.
        if (!target || source.IsNull())
            continue;
        // The detail's own spelling, quoted: a name is never read as SQL.
        const QString name = target->FieldName();
        if (name.contains(QLatin1Char(' ')))
            throw EFilterError(QStringLiteral("The link field \"%1\" holds a blank: it cannot be written as a condition.")
                                   .arg(name));
        // The value in its typed form, bound with the master field's type
        // whatever the locale's date and time forms. Written into one
        // string: a detail writes it at every step of its master.
        const QString value = enhsql::TypedValueText(source.Value(), source.DataType());
        QString line;
        line.reserve(name.size() + value.size() + 8);
        line += QLatin1Char('"');
        // Inner double quotes are doubled: a field named a"b is written "a""b", making a line such
        // as "a""b" = value.
        if (name.contains(QLatin1Char('"')))
            line += QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\""));
        else
            line += name;
        line += QLatin1String("\" = ");
        line += value;
        lines << line;
    }
    return lines;
}

QString QueryLinkFilter(const QStringList& keys, const TDataSet& master, const TDataSet& detail)
{
    QStringList conditions;
    for (const QString& key : keys) {
        const TField& source = masterField(master, key);
        const TField* target = detail.FindField(key);
        if (!target || source.IsNull())
            continue;
        // Each key gives FIELD=LITERAL. The conditions are joined by " AND ", and the result is
        // empty when no key gives one.
        conditions << ClientFilterField(target->FieldName()) + QLatin1Char('=') +
                          ClientFilterLiteral(source.Value(), source.DataType());
    }
    return conditions.join(QStringLiteral(" AND "));
}

QString ClientFilterField(const QString& name)
{
    // A plain identifier is used as it is. Anything else is bracketed with every ']' removed:
    // "Order Date" becomes "[Order Date]" and "a]b" becomes "[ab]".
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (plain.match(name).hasMatch())
        return name;
    QString inner = name;
    inner.remove(QLatin1Char(']'));
    return QLatin1Char('[') + inner + QLatin1Char(']');
}

QString ClientFilterLiteral(const Variant& value, TFieldType type)
{
    if (value.isEmptyOrNull())
        return QStringLiteral("NULL");
    // Tested before the number cases, so a date field or a date value always becomes a quoted ISO
    // text. It uses the field's own date type, or ftDateTime when the field is not a date.
    if (IsDateTimeType(type) || value.isDate())
        return quoted(dbdt::toIso(value.toDateTime(), IsDateTimeType(type) ? type : ftDateTime));
    if (value.isBoolean())
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (value.isOrdinal())
        return value.toString();
    // Seventeen significant digits let the text be read back as the same double.
    if (value.isFloat())
        return QString::number(value.toDouble(), 'g', 17);
    return quoted(value.toString());
}

QString ClientFilterLiteralFromText(const QString& text, TFieldType type, const QString& fieldName)
{
    if (IsNumericType(type)) {
        const std::optional<double> v = parseNumber(text);
        if (!v)
            throw EFilterError(QStringLiteral("The value \"%1\" is not a number for the field %2.").arg(text, fieldName));
        // An integer field with a whole value gets the integer form: "12.0" gives "12", while
        // "12.5" stays "12.5".
        return IsIntegerType(type) && *v == double(qint64(*v)) ? QString::number(qint64(*v))
                                                               : QString::number(*v, 'g', 17);
    }
    if (IsDateTimeType(type)) {
        const std::optional<double> v = parseDateText(text);
        if (!v)
            throw EFilterError(QStringLiteral("The value \"%1\" is not a date for the field %2.").arg(text, fieldName));
        return quoted(dbdt::toIso(*v, type));
    }
    if (type == ftBoolean) {
        const QString t = text.trimmed().toUpper();
        if (t == QLatin1String("TRUE") || t == QLatin1String("FALSE"))
            return t;
        throw EFilterError(QStringLiteral("The value \"%1\" is not TRUE or FALSE for the field %2.").arg(text, fieldName));
    }
    return quoted(text);
}

void SplitCondition(const QString& condition, QString& field, QString& op, QString& value)
{
    const QString text = condition.trimmed();
    // Cuts at the first two blanks only: "Name LIKE 'A B%'" gives Name, LIKE and "'A B%'". Text
    // with no blank is all field, with empty operator and value.
    const int blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        field = text;
        op.clear();
        value.clear();
        return;
    }
    field = text.left(blank).trimmed();
    const QString rest = text.mid(blank + 1).trimmed();
    const int second = rest.indexOf(QLatin1Char(' '));
    if (second < 0) {
        op = rest;
        value.clear();
        return;
    }
    op = rest.left(second).trimmed();
    value = rest.mid(second + 1).trimmed();
}

QString ClientFilterCondition(const QString& condition, const TClientConditionContext& context)
{
    QString field, op, value;
    SplitCondition(condition, field, op, value);
    // "NOT LIKE" and "IS NOT NULL" keep their second word with the operator.
    if (op.compare(QLatin1String("NOT"), Qt::CaseInsensitive) == 0) {
        QString second, rest;
        SplitCondition(value, second, rest, value);
        op += QLatin1Char(' ') + second.toUpper();
        value = (rest + QLatin1Char(' ') + value).trimmed();
    }
    // A context with no dataset raises the same error as an unknown field.
    const TField* target = context.dataSet ? context.dataSet->FindField(field) : nullptr;
    if (!target)
        throw EFilterError(QStringLiteral("The filter names the field \"%1\", which the query does not have.").arg(field));
    const QString name = ClientFilterField(target->FieldName());
    const TFieldType type = target->DataType();
    const QString upperOp = op.toUpper();

    if (upperOp == QLatin1String("IS")) {
        // Blanks are collapsed, so "not   null" is accepted as NOT NULL.
        const QString v = value.simplified().toUpper();
        if (v != QLatin1String("NULL") && v != QLatin1String("NOT NULL"))
            throw EFilterError(QStringLiteral("The condition \"%1\" is not valid: IS takes NULL or NOT NULL.").arg(condition));
        return name + QStringLiteral(" IS ") + v;
    }
    const bool like = upperOp == QLatin1String("LIKE") || upperOp == QLatin1String("NOT LIKE");
    if (!like && !clientOperators().contains(upperOp))
        throw EFilterError(QStringLiteral("The condition \"%1\" has an operator the filter cannot use.").arg(condition));

    // Quotes are stripped so that tokens and values are compared without them.
    const QString text = unquoted(value);
    QString literal;
    const auto dateLiteral = [&](TDateTime v, TFieldType asType) {
        return quoted(dbdt::toIso(v, IsDateTimeType(type) ? type : asType));
    };
    // Read once, so every token in this condition refers to the same moment. context.now can
    // supply that moment instead of the clock.
    const TDateTime now = context.now ? context.now() : Now();
    if (text == DBMsg::TokenAskValue || text == DBMsg::TokenAskDate || text == DBMsg::TokenAskTime) {
        if (context.dropAsking)
            return QString();
        const std::optional<QString> typed = context.ask ? context.ask(field) : std::nullopt;
        // Cancel gives an empty value.
        literal = like ? quoted(typed.value_or(QString()))
                       : (typed && !typed->isEmpty() ? ClientFilterLiteralFromText(*typed, type, field)
                                                     : quoted(QString()));
    } else if (text == DBMsg::TokenThisDay) {
        literal = dateLiteral(DateOf(now), ftDate);
    } else if (text == DBMsg::TokenThisTime) {
        literal = quoted(dbdt::toIso(TimeOf(now), ftTime));
    } else if (text == DBMsg::TokenThisDateTime) {
        literal = dateLiteral(now, ftDateTime);
    } else if (text == DBMsg::TokenYesterday) {
        literal = dateLiteral(DateOf(now) - 1, ftDate);
    } else if (text == DBMsg::TokenThisMonthBegin || text == DBMsg::TokenThisYearBegin) {
        int year = 0, month = 0, day = 0;
        DecodeDate(now, year, month, day);
        // Day 1 of the current month, or of January for the year token.
        literal = dateLiteral(EncodeDate(year, text == DBMsg::TokenThisYearBegin ? 1 : month, 1), ftDate);
    } else if (text == DBMsg::TokenDTBeginDefault) {
        literal = dateLiteral(context.defaultFrom, ftDateTime);
    } else if (text == DBMsg::TokenDTEndDefault) {
        literal = dateLiteral(context.defaultTo, ftDateTime);
    } else if (like) {
        literal = quoted(text);
    } else {
        literal = ClientFilterLiteralFromText(text, type, field);
    }
    // The operator is written upper-case, e.g. "Name LIKE 'A%'".
    return name + QLatin1Char(' ') + upperOp + QLatin1Char(' ') + literal;
}

QString BuildClientFilter(const QStringList& filterLines)
{
    QStringList lines;
    for (const QString& line : filterLines)
        if (!line.trimmed().isEmpty())
            lines << line;
    // Separator lines before the first condition are dropped, and trailing ones are dropped by
    // DropTrailingSeparator. A condition, an OR line and a condition give "(A=1) OR (B=2)".
    while (!lines.isEmpty() && (lines.first() == kFilterOr || lines.first() == kFilterAnd))
        lines.removeFirst();
    DropTrailingSeparator(lines);
    if (lines.isEmpty())
        return QString();
    QString text = QStringLiteral("(");
    for (const QString& line : lines) {
        if (line == kFilterOr)
            text += QStringLiteral(" OR (");
        else if (line == kFilterAnd)
            text += QStringLiteral(" AND (");
        else
            text += line + QLatin1Char(')');
    }
    return text;
}

void DropTrailingSeparator(QStringList& lines)
{
    // Removes as many trailing separator lines as there are.
    while (!lines.isEmpty() && (lines.last() == kFilterOr || lines.last() == kFilterAnd))
        lines.removeLast();
}
