/*
 * Converts between the SQL wizard's choices and a query's clause lists in both directions. Names
 * are quoted only when the server would not read them back unchanged, and ClauseNames decides
 * which names are fields of the chosen table and which are copied through untouched. The select,
 * order, group and condition helpers pair up, so each writer's output is what its reader expects.
 * RunnableSql writes the bound values into a built statement as literals, and the remaining
 * helpers copy clause lists to and from a query or pick a save-file extension.
 */
#include "datasets/FSQLWizardClauses.h"

#include "datasets/DBMessRes.h"
#include "datasets/EnhQuery.h"
#include "datasets/SqlClauses.h"
#include "platform/dbengine/DbDateTime.h"
#include "platform/dbengine/Driver.h"
#include "platform/dbengine/OrderByClause.h"
#include "platform/dbengine/Query.h"
#include "platform/dbengine/SqlText.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace sqlwiz {

namespace {

const QString kAverage = QStringLiteral("Average");

// Words that cannot stand bare as a column or table name in the dialects
// we write (those both SQLite and PostgreSQL reserve, and a few more).
bool isKeyword(const QString& upper)
{
    // Built once, on first use. Callers pass the name already in upper case, because the set holds
    // upper-case words only.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w : {"ALL",     "AND",    "AS",      "ASC",      "BETWEEN", "BY",      "CASE",
                              "CHECK",   "COLUMN", "CONSTRAINT", "CREATE", "DEFAULT", "DELETE", "DESC",
                              "DISTINCT", "ELSE",  "END",     "EXCEPT",   "FOREIGN", "FROM",    "GROUP",
                              "HAVING",  "IN",     "INSERT",  "INTERSECT", "INTO",   "IS",      "JOIN",
                              "LIKE",    "LIMIT",  "NOT",     "NULL",     "OFFSET",  "ON",      "OR",
                              "ORDER",   "PRIMARY", "REFERENCES", "SELECT", "SET",   "TABLE",   "THEN",
                              "TO",      "UNION",  "UNIQUE",  "UPDATE",   "USER",    "USING",   "VALUES",
                              "WHEN",    "WHERE",  "WITH"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words.contains(upper);
}

bool isPlainName(const QString& name)
{
    // Only unaccented ASCII letters, digits and underscores, not starting with a digit: "Price_2"
    // passes, "2nd", "Préc" and "my field" do not.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

bool foldsToLowerCase(const DbConnection* conn)
{
    // Exact, case-sensitive match on the driver name; any other driver, or no connection, keeps
    // capitals in bare names.
    return conn && conn->driverName() == QLatin1String("POSTGRESQL");
}

// A calculated field's column name: FUNCTION_FIELD with every character a
// plain name cannot hold made "_".
QString calcAlias(const QString& function, const QString& field)
{
    // The function passed in is the SQL name (SUM, COUNT, AVG). Example: "SUM" and "Unit Price"
    // give "SUM_UNIT PRICE", and the loop makes it "SUM_UNIT_PRICE". A non-ASCII letter also
    // becomes "_" so the alias stays a plain name.
    QString alias = function + QLatin1Char('_') + field.toUpper();
    for (QChar& c : alias)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_')
            c = u'_';
    return alias;
}

bool isNullWord(const QString& text)
{
    const QString t = text.trimmed();
    return t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0
           || t.compare(QLatin1String("NOT NULL"), Qt::CaseInsensitive) == 0;
}

// NULL, NOT NULL and the value tokens of the value list ("[THIS  DAY]"):
// written as they are. Any other bracketed text is a value the user typed
// (on a text field "[CITY]" is a text, not a column).
bool isBareValueWord(const QString& text)
{
    if (isNullWord(text))
        return true;
    const QString t = text.trimmed();
    // Only text starting with "[" can be a token. The empty first entry of the value list
    // therefore never matches here.
    return t.startsWith(QLatin1Char('[')) && ConditionValueChoices().contains(t, Qt::CaseInsensitive);
}

bool isOperatorIs(const QString& op) { return op.trimmed().compare(QLatin1String("IS"), Qt::CaseInsensitive) == 0; }

} // namespace

const QStringList& CalcFunctions()
{
    static const QStringList functions = {QStringLiteral("Sum"), QStringLiteral("Count"), kAverage};
    return functions;
}

QString CalcFunctionSql(const QString& shown)
{
    // Case-insensitive, so "average" also gives AVG. Any other shown name is passed through
    // trimmed and in capitals: "Sum" gives SUM.
    if (shown.compare(kAverage, Qt::CaseInsensitive) == 0)
        return QStringLiteral("AVG");
    return shown.trimmed().toUpper();
}

QString CalcFunctionShown(const QString& sqlName)
{
    const QString upper = sqlName.trimmed().toUpper();
    if (upper == QLatin1String("AVG") || upper == QLatin1String("AVERAGE"))
        return kAverage;
    if (upper.isEmpty())
        return QString();
    // Example: "max" gives "MAX", then "M" plus "ax", so "Max".
    return upper.left(1) + upper.mid(1).toLower();
}

QString SqlName(const QString& name, const DbConnection* conn)
{
    // A name stays bare only if it passes all three tests. Examples: "price" stays bare, "order"
    // is a keyword and is quoted, and "Price" is quoted on PostgreSQL only. Without a connection,
    // "my field" becomes "my field" in double quotes, and an inner double quote is doubled.
    const bool bare = isPlainName(name) && !isKeyword(name.toUpper())
                      && !(foldsToLowerCase(conn) && name != name.toLower());
    if (bare)
        return name;
    if (conn)
        return conn->quoteIdentifier(name);
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString UnquotedName(const QString& written)
{
    const QString t = written.trimmed();
    // Reverses the double-quote form, undoubling inner quotes: written as quote, a, two quotes, b,
    // quote, it gives a"b. The bracket form "[x]" gives x. Anything else is only trimmed.
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"'))) {
        QString inner = t.mid(1, t.size() - 2);
        inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        return inner;
    }
    if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2);
    return t;
}

QString TableSql(const QString& table, const DbConnection* conn)
{
    // Each dot-separated part is quoted on its own. Without a connection, "main.order" becomes
    // main."order" because ORDER is a keyword.
    QStringList parts = table.split(QLatin1Char('.'));
    for (QString& p : parts)
        p = SqlName(p, conn);
    return parts.join(QLatin1Char('.'));
}

QString TableFromSql(const QString& written)
{
    QStringList parts = written.trimmed().split(QLatin1Char('.'));
    for (QString& p : parts)
        p = UnquotedName(p);
    return parts.join(QLatin1Char('.'));
}

QueryClauses QueryClauses::of(TEnhQuery& q)
{
    // Order matches the aggregate's members: five clause lists, then the statement text, then the
    // two flags.
    return QueryClauses{q.ZSelect()->toQStringList(),  q.ZFrom()->toQStringList(),   q.ZWhere()->toQStringList(),
                        q.ZGroupBy()->toQStringList(), q.ZOrderBy()->toQStringList(), q.SQL()->toQStringList(),
                        q.FreeSQL(),                   q.FreeWizard()};
}

void QueryClauses::applyTo(TEnhQuery& q, bool withSql) const
{
    q.ZSelect()->Assign(select);
    q.ZFrom()->Assign(from);
    q.ZWhere()->Assign(where);
    q.ZGroupBy()->Assign(group);
    q.ZOrderBy()->Assign(order);
    q.SetFreeSQL(freeSql);
    q.SetFreeWizard(freeWizard);
    // The statement text is optional so that a caller can move only the clause lists and flags.
    if (withSql)
        q.SQL()->Assign(sql);
}

QString OuterOrderKeys(const QString& sql)
{
    const sqltext::OrderByPlace place = sqltext::FindOuterOrderBy(sql);
    // A negative start means the statement has no outer ORDER BY.
    if (place.start < 0)
        return QString();
    // Example: from "SELECT * FROM t ORDER BY  a DESC, b", the head is removed and spaces are
    // collapsed, leaving "a DESC, b".
    QString clause = sql.mid(place.start, place.end - place.start).trimmed();
    static const QRegularExpression head(QStringLiteral("^ORDER\\s+BY\\s+"), QRegularExpression::CaseInsensitiveOption);
    clause.remove(head);
    return clause.simplified();
}

QString ClauseNames::listedName(const QString& written) const
{
    const QString t = written.trimmed();
    const bool quoted = t.startsWith(QLatin1Char('"')) || t.startsWith(QLatin1Char('['));
    const QString name = UnquotedName(t);
    // The first listed field that matches wins. With listed {"Name"}, the bare "name" gives
    // "Name", but the quoted "name" gives "" because a quoted name must match exactly.
    for (const QString& f : listed)
        if (f.compare(name, quoted ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
            return f;
    return QString();
}

QString ClauseNames::read(const QString& written) const
{
    const QString name = listedName(written);
    return name.isEmpty() ? written.trimmed() : name;
}

QString ClauseNames::write(const QString& name) const
{
    // The listed check is exact and case-sensitive, so only names as listed get SqlName quoting.
    // Anything else keeps its text, trimmed.
    return listed.contains(name) ? SqlName(name, conn) : name.trimmed();
}

QStringList SelectLines(const SelectChoice& choice, const ClauseNames& names)
{
    QStringList lines;
    if (choice.showAll)
        lines << QStringLiteral("*");
    else
        for (const QString& f : choice.fields)
            lines << names.write(f);
    for (const CalcField& c : choice.calcs) {
        // A row just added in the calculated-field list has no field yet; it is kept in the choice
        // but written only once both parts are set.
        if (c.field.trimmed().isEmpty() || c.function.trimmed().isEmpty())
            continue; // not finished yet: nothing to write
        const QString function = CalcFunctionSql(c.function);
        // A name that stands bare is written in capitals; a quoted one keeps its letters.
        QString field = names.write(c.field);
        // Equal text means write left the name unchanged, either bare or not a listed field.
        // Example: "price" gives SUM(PRICE) As SUM_PRICE.
        if (field == c.field)
            field = field.toUpper();
        lines << function + QLatin1Char('(') + field + QStringLiteral(") As ") + calcAlias(function, c.field);
    }
    return lines;
}

SelectChoice ReadSelectLines(const QStringList& lines, const ClauseNames& names)
{
    SelectChoice choice;
    // Show All is decided from the first line alone. A listed field found later is then skipped,
    // not checked.
    choice.showAll = lines.isEmpty() || lines.first().trimmed() == QLatin1String("*");
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        const QString field = names.listedName(line);
        if (!field.isEmpty()) {
            if (!choice.showAll)
                choice.fields << field;
            continue;
        }
        const qsizetype open = line.indexOf(QLatin1Char('('));
        // The search for ")" starts after "(". When there is no "(", open is -1 and the test below
        // skips the line; "*" and plain names not listed end up here too.
        const qsizetype close = line.indexOf(QLatin1Char(')'), open + 1);
        if (open < 0 || close < 0)
            continue;
        CalcField calc;
        calc.function = CalcFunctionShown(line.left(open));
        const QString inner = line.mid(open + 1, close - open - 1).trimmed();
        const QString known = names.listedName(inner);
        // Reads back what SelectLines writes: "SUM(PRICE) As SUM_PRICE" gives "Sum" and,
        // case-insensitively, the listed "price". An unlisted inner name is kept in capitals.
        calc.field = !known.isEmpty() ? known : inner.toUpper();
        choice.calcs.push_back(calc);
    }
    return choice;
}

QStringList OrderLines(const std::vector<OrderKey>& keys, const ClauseNames& names)
{
    QStringList lines;
    for (const OrderKey& k : keys)
        lines << names.write(k.field) + (k.descending ? QStringLiteral(" DESC") : QString());
    return lines;
}

std::vector<OrderKey> ReadOrderLines(const QStringList& lines, const ClauseNames& names)
{
    std::vector<OrderKey> keys;
    for (const QString& raw : lines) {
        QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        OrderKey key;
        // " DESC" is found anywhere in the line and everything from it onward is dropped. A
        // trailing " ASC" is only removed; ascending is the default.
        const qsizetype desc = line.indexOf(QStringLiteral(" DESC"), 0, Qt::CaseInsensitive);
        if (desc >= 0) {
            key.descending = true;
            line = line.left(desc).trimmed();
        } else if (line.endsWith(QStringLiteral(" ASC"), Qt::CaseInsensitive)) {
            line.chop(4);
            line = line.trimmed();
        }
        key.field = names.read(line);
        keys.push_back(key);
    }
    return keys;
}

QStringList GroupLines(const QStringList& fields, const ClauseNames& names)
{
    QStringList lines;
    for (const QString& f : fields)
        lines << names.write(f);
    return lines;
}

Condition ReadConditionLine(const QString& raw, const ClauseNames& names)
{
    Condition c;
    const QString line = raw.trimmed();
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    // A line without a blank, such as a separator, is kept whole as the field and not passed
    // through read.
    if (blank < 0) {
        c.field = line;
        return c;
    }
    c.field = names.read(line.left(blank));
    const QString rest = line.mid(blank + 1).trimmed();
    const qsizetype second = rest.indexOf(QLatin1Char(' '));
    // Only the first two blanks split the line, so the value keeps its own blanks: "NAME = 'a b'"
    // gives NAME, "=" and "'a b'".
    c.op = second < 0 ? rest : rest.left(second).trimmed();
    c.value = second < 0 ? QString() : rest.mid(second + 1).trimmed();
    return c;
}

QString ConditionLine(const Condition& condition, const ClauseNames& names, QString& problem)
{
    problem.clear();
    const QString field = condition.field.trimmed();
    if (field == DBMsg::SeparatorOr || field == DBMsg::SeparatorAnd)
        return field;
    // ReadConditionLine splits at the first blank, so a field name with a blank could not be read
    // back; a line break would split the line in the list.
    if (field.contains(QLatin1Char(' ')) || field.contains(QLatin1Char('\n'))
        || condition.value.contains(QLatin1Char('\n'))) {
        problem = QStringLiteral("The condition on \"%1\" cannot be written: a condition line holds no field name "
                                 "with blanks and no line breaks.")
                      .arg(field);
        return QString();
    }
    // "= NULL" never holds in SQL: a null test is written with IS.
    const QString op = condition.op.trimmed();
    const bool equal = op == QLatin1String("=");
    if (isNullWord(condition.value) && (equal || op == QLatin1String("<>") || op == QLatin1String("!="))) {
        const bool notNull = condition.value.trimmed().startsWith(QLatin1String("NOT"), Qt::CaseInsensitive);
        // Example: "=" with "NULL" gives IS NULL. "<>" with "NULL" gives IS NOT NULL, and "=" with
        // "NOT NULL" gives IS NOT NULL. Any other operator, such as IS or LIKE, is written as it
        // is below.
        return names.write(field) + (notNull == equal ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
    }
    return names.write(field) + QLatin1Char(' ') + op + QLatin1Char(' ') + condition.value.trimmed();
}

const QStringList& ConditionValueChoices()
{
    static const QStringList values = {
        QString(),
        QStringLiteral("NULL"),
        QStringLiteral("NOT NULL"),
        DBMsg::TokenAskValue,
        DBMsg::TokenAskDate,
        DBMsg::TokenAskTime,
        DBMsg::TokenThisDay,
        DBMsg::TokenThisTime,
        DBMsg::TokenThisDateTime,
        DBMsg::TokenYesterday,
        DBMsg::TokenThisMonthBegin,
        DBMsg::TokenThisYearBegin,
        DBMsg::TokenDTBeginDefault,
        DBMsg::TokenDTEndDefault,
    };
    return values;
}

QString StoredConditionValue(bool quotedField, const QString& op, const QString& text)
{
    // With IS the value is a bare NULL, and tokens and NULL words stay bare so they are read as
    // such, not as text.
    if (quotedField && !isOperatorIs(op) && !isBareValueWord(text))
        return QuoteSQLValue(text);
    return text;
}

QString ShownConditionValue(bool quotedField, const QString& op, const QString& value)
{
    const bool quoted = value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\''));
    // Reverses StoredConditionValue only under the same conditions. An unquoted value, or one on a
    // field that is not quoted, is shown as stored.
    if (quoted && quotedField && !isOperatorIs(op))
        return enhsql::UnquoteSqlText(value);
    return value;
}

QString RunnableSql(const QString& sql, const TParams& params, const DbConnection* conn)
{
    auto literal = [conn](const QString& text) {
        if (conn)
            return conn->quoteLiteral(text);
        return QuoteSQLValue(text);
    };
    QString out;
    qsizetype last = 0;
    for (const sqltext::Token& t : sqltext::Tokenize(sql)) {
        // Only bind parameters with the query's prefix are written in; other parameters stay in
        // the text for the server to bind.
        if (t.kind != sqltext::TokenKind::Param || !t.text.startsWith(TEnhQuery::BindPrefix, Qt::CaseInsensitive))
            continue;
        const TParam* p = params.FindParam(t.text);
        // An unknown name is skipped. Since last does not move, its text is copied with the next
        // stretch and stays as it was.
        if (!p)
            continue;
        const Variant& v = p->Value();
        QString text;
        if (v.isEmptyOrNull())
            text = QStringLiteral("NULL");
        else if (v.isBoolean())
            text = v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        else if (v.isOrdinal())
            text = QString::number(v.toInt64());
        else if (v.isFloat())
            text = QString::number(v.toDouble(), 'g', 17);
        else if (v.isDate() || p->DataType() == ftDate || p->DataType() == ftTime || p->DataType() == ftDateTime) {
            // A date or time parameter keeps its own type; every other case, a date value on a
            // parameter of another type included, is written as a date and time.
            const TFieldType type = p->DataType() == ftDate || p->DataType() == ftTime ? p->DataType() : ftDateTime;
            text = literal(dbdt::toIso(v.toDateTime(), type));
        } else
            text = literal(v.toString());
        // Copies the text between the previous parameter and this one. This relies on the tokens
        // coming in text order.
        out += QStringView(sql).mid(last, t.start - last);
        out += text;
        last = t.start + t.length;
    }
    out += QStringView(sql).mid(last);
    return out;
}

QString WithDefaultExtension(const QString& path, int filterIndex)
{
    if (path.isEmpty())
        return path;
    const QString name = QFileInfo(path).fileName();
    // Only the last path part is checked, so a point in a folder name does not count. "report."
    // counts as having no extension.
    const bool bare = !name.contains(QLatin1Char('.')) || name.endsWith(QLatin1Char('.'));
    if (!bare)
        return path;
    QString base = path;
    while (base.endsWith(QLatin1Char('.')))
        base.chop(1);
    // Trailing points are dropped first: "report." gives "report.SQL", or "report.TXT" for filter
    // 2.
    return base + (filterIndex == 2 ? QStringLiteral(".TXT") : QStringLiteral(".SQL"));
}

} // namespace sqlwiz
