/*
 * Points a database component at a local path or an alias and reports whether it connected. It
 * also tests field types and values that are written between quotes, turns typed numbers into
 * filter form, and builds client filter texts from condition lines. Both connect functions first
 * close the database, clear its Params and set driver, isolation and login, then open it through
 * connectQuietly. A setting that raises gives false before any open is tried. AddCondition checks
 * the field and operator and picks the literal's form; BuildFilterText joins the stored lines.
 */
#include "datasets/DBUtil.h"

#include "datasets/SqlClauses.h"
#include "core/Util.h"
#include "platform/classlib/FormatSettings.h"
#include "platform/classlib/Variant.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Fields.h"

#include <QFileInfo>
#include <QLocale>
#include <cmath>
#include <QRegularExpression>

namespace {

// A failed Open raises nothing here: only an Exception is caught, and the answer is read back from
// Connected, so a refused open gives false.
bool connectQuietly(TDatabase* database)
{
    try {
        database->Open();
    } catch (const Exception&) {
    }
    return database->Connected();
}

} // namespace

bool ConnectToPath(TDatabase* database, const QString& path)
{
    if (!database)
        return false;
    try {
        // Closing first means the settings below are in place before connectQuietly opens the
        // database again.
        database->Close();
        database->SetLoginPrompt(false);
        // Cleared so that parameters of an earlier path or alias login are not mixed with the ones
        // added below.
        database->Params()->Clear();
        // An existing file is an SQLite database; anything else a folder of
        // local tables. A file is never made here.
        if (QFileInfo(path).isFile()) {
            database->SetDriverName(QStringLiteral("SQLITE"));
            database->SetTransIsolation(TTransIsolation::tiReadCommitted);
            database->Params()->Add(QStringLiteral("DATABASE NAME=") + path);
        } else {
            database->SetDriverName(QStringLiteral("STANDARD"));
            database->SetTransIsolation(TTransIsolation::tiDirtyRead);
            database->Params()->Add(QStringLiteral("PATH=") + path);
            database->Params()->Add(QStringLiteral("DEFAULT DRIVER=PARADOX"));
            database->Params()->Add(QStringLiteral("ENABLE BCD=FALSE"));
        }
    } catch (const Exception&) {
        return false;
    }
    return connectQuietly(database);
}

bool ConnectToAlias(TDatabase* database, const QString& aliasName, const QString& userName,
                    const QString& password)
{
    if (!database)
        return false;
    // A database already open on this alias is kept, so userName and password are then not
    // applied.
    if (database->Connected() && database->AliasName() == aliasName)
        return true;
    try {
        database->Close();
        database->SetAliasName(aliasName);
        database->SetLoginPrompt(false);
        database->SetTransIsolation(TTransIsolation::tiReadCommitted);
        database->Params()->Clear();
        // An empty user name or password adds no parameter at all.
        if (!userName.isEmpty())
            database->Params()->Add(QStringLiteral("USER NAME=") + userName);
        if (!password.isEmpty())
            database->Params()->Add(QStringLiteral("PASSWORD=") + password);
    } catch (const Exception&) {
        return false;
    }
    return connectQuietly(database);
}

bool IsQuotedFieldType(const TField* field)
{
    if (!field)
        return false;
    const TFieldType t = field->DataType();
    return IsStringType(t) || IsDateTimeType(t);
}

bool IsTextVariant(const Variant& value) { return value.isText() || value.isDate(); }

std::optional<QString> FilterNumberText(const QString& raw)
{
    QString text = raw.trimmed();
    const QChar decimal = FormatSettings().DecimalSeparator;
    // With a locale separator of ',' the text "3,5" becomes "3.5". Text that already holds a '.'
    // is left alone, so "1.234,5" keeps its comma and matches neither pattern.
    if (decimal != QLatin1Char('.') && !text.contains(QLatin1Char('.')))
        text.replace(decimal, QLatin1Char('.'));
    static const QRegularExpression plain(QStringLiteral(R"(^[+-]?(?:\d+(?:\.\d*)?|\.\d+)$)"));
    static const QRegularExpression withExponent(QStringLiteral(R"(^[+-]?(?:\d+(?:\.\d*)?|\.\d+)[eE][+-]?\d{1,3}$)"));
    // A plain number is answered as typed, minus a leading '+': "+12." gives "12." and "-.5" stays
    // "-.5".
    if (plain.match(text).hasMatch())
        return text.startsWith(QLatin1Char('+')) ? text.mid(1) : text;
    if (!withExponent.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // An exponent form is turned into a double and written back without an exponent: "1.5e3" gives
    // "1500". "1e400" is not finite and gives nothing, and the pattern takes at most three
    // exponent digits.
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
}

void TTableCustomFilter::AddCondition(const QString& fieldName, const QString& op, const QString& value,
                                      bool quoted)
{
    static const QStringList operators{QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"),
                                       QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("<>")};
    if (!enhsql::IsValidFieldReference(fieldName))
        throw EConvertError(QStringLiteral("'%1' is not a valid field name").arg(fieldName));
    if (!operators.contains(op))
        throw EConvertError(QStringLiteral("'%1' is not a valid filter operator").arg(op));
    QString literal;
    const QString upper = value.trimmed().toUpper();
    // Unless quoted, TRUE or FALSE in any case and with outer blanks becomes the bare upper-case
    // word.
    if (!quoted && (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE")))
        literal = upper;
    else if (auto number = quoted ? std::nullopt : FilterNumberText(value))
        literal = *number;
    else
        literal = SqlQuotedText(value);
    // The three pieces are joined with no blanks, e.g. "Qty>=5".
    Add(fieldName + op + literal);
}

QString TTableCustomFilter::BuildFilterText(int count, const QString& boolOp) const
{
    const QString op = boolOp.trimmed().toUpper();
    if (op != QLatin1String("AND") && op != QLatin1String("OR"))
        throw EConvertError(QStringLiteral("'%1' is not AND or OR").arg(boolOp));
    QStringList parts;
    // A count of 0 or less gives an empty text, and a count above Count() takes every line: three
    // lines, count 2 and AND give "A AND B".
    for (int i = 0; i < std::min(count, Count()); ++i)
        parts << Strings(i);
    return parts.join(QLatin1Char(' ') + boolOp + QLatin1Char(' '));
}
