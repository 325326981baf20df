#include "datasets/DBUtil.h"

#include "datasets/SqlClauses.h"
#include "core/Util.h"
#include "platform/classlib/Variant.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Fields.h"

namespace {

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
        database->Close();
        database->SetDriverName(QStringLiteral("STANDARD"));
        database->SetLoginPrompt(false);
        database->SetTransIsolation(TTransIsolation::tiDirtyRead);
        database->Params()->Clear();
        database->Params()->Add(QStringLiteral("PATH=") + path);
        database->Params()->Add(QStringLiteral("DEFAULT DRIVER=PARADOX"));
        database->Params()->Add(QStringLiteral("ENABLE BCD=FALSE"));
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
    if (database->Connected() && database->AliasName() == aliasName)
        return true;
    try {
        database->Close();
        database->SetAliasName(aliasName);
        database->SetLoginPrompt(false);
        database->SetTransIsolation(TTransIsolation::tiReadCommitted);
        database->Params()->Clear();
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

void TTableCustomFilter::AddCondition(const QString& fieldName, const QString& op, const QString& value,
                                      bool quoted)
{
    static const QStringList operators{QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"),
                                       QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("<>")};
    if (!enhsql::IsValidFieldReference(fieldName))
        throw EConvertError(QStringLiteral("'%1' is not a valid field name").arg(fieldName));
    if (!operators.contains(op))
        throw EConvertError(QStringLiteral("'%1' is not a valid filter operator").arg(op));
    Add(fieldName + op + (quoted ? SqlQuotedText(value) : value));
}

QString TTableCustomFilter::BuildFilterText(int count, const QString& boolOp) const
{
    const QString op = boolOp.trimmed().toUpper();
    if (op != QLatin1String("AND") && op != QLatin1String("OR"))
        throw EConvertError(QStringLiteral("'%1' is not AND or OR").arg(boolOp));
    QStringList parts;
    for (int i = 0; i < std::min(count, Count()); ++i)
        parts << Strings(i);
    return parts.join(QLatin1Char(' ') + boolOp + QLatin1Char(' '));
}
