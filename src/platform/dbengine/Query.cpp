/*
 * Implements query parameters and the query dataset that binds them. TParam converts its value
 * when its type changes, and TParams is rebuilt from the SQL text's parameter names, keeping what
 * same-named parameters held. An edit of the SQL closes and unprepares the query. Opening and
 * ExecSQL both go through boundSql. It turns the text into the connection's statement with one
 * value per marker, taken from the parameter or else from the master dataset's current record.
 */
#include "platform/dbengine/Query.h"
#include "platform/classlib/NameCase.h"
#include "platform/dbengine/DataSetClosing.h"

#include "platform/dbengine/Database.h"
#include "platform/dbengine/DbDateTime.h"
#include "platform/dbengine/MasterLink.h"
#include "platform/dbengine/OrderByClause.h"
#include "platform/dbengine/SqlText.h"

namespace {
// Names in the order of the TParamType enumerators, used to stream ParamType as text.
const TEnumInfo& paramTypeNames()
{
    static const TEnumInfo info{QStringLiteral("TParamType"),
                                {QStringLiteral("ptUnknown"), QStringLiteral("ptInput"), QStringLiteral("ptOutput"),
                                 QStringLiteral("ptInputOutput"), QStringLiteral("ptResult")}};
    return info;
}

// Single and Double both give ftFloat, and Date gives ftDateTime, not ftDate; any other kind, an
// empty or null value among them, gives ftUnknown.
TFieldType typeOfVariant(const Variant& v)
{
    switch (v.type()) {
    case TVarType::SmallInt: return ftSmallint;
    case TVarType::Integer: return ftInteger;
    case TVarType::Int64: return ftLargeint;
    case TVarType::Single: case TVarType::Double: return ftFloat;
    case TVarType::Currency: return ftCurrency;
    case TVarType::Date: return ftDateTime;
    case TVarType::Boolean: return ftBoolean;
    case TVarType::String: return ftString;
    default: return ftUnknown;
    }
}
} // namespace

// --- TParam ---------------------------------------------------------------

QV_DEFINE_CLASS(TParam, TCollectionItem, [](TClassBuilder<TParam>& b) {
    b.enumeration<TFieldType>(QStringLiteral("DataType"), FieldTypeNames(), &TParam::DataType, &TParam::SetDataType, std::nullopt);
    b.string(QStringLiteral("Name"), &TParam::Name, &TParam::SetName);
    b.enumeration<TParamType>(QStringLiteral("ParamType"), paramTypeNames(), &TParam::ParamType, &TParam::SetParamType, std::nullopt);
    // Value is streamed as text through storedValue and setStoredValue, whose conversions depend
    // on the DataType the parameter has at that moment.
    b.string(QStringLiteral("Value"), &TParam::storedValue, &TParam::setStoredValue);
})

void TParam::SetDataType(TFieldType t)
{
    // A non-empty, non-null value is converted to the new type, and one that cannot be converted
    // becomes Null rather than raising; ftUnknown converts nothing.
    m_dataType = t;
    if (!m_value.isEmptyOrNull() && t != ftUnknown) {
        try {
            m_value = VariantForType(m_value, t);
        } catch (const Exception&) {
            m_value = Variant::Null();
        }
    }
}

// The value is never converted: an ftInteger parameter given a string stays ftInteger, while an
// untyped one given that string becomes ftString.
void TParam::SetValue(const Variant& v)
{
    m_value = v;
    if (m_dataType == ftUnknown)
        m_dataType = typeOfVariant(v);
}

void TParam::SetAsString(const QString& s)
{
    m_dataType = ftString;
    m_value = Variant(s);
}
void TParam::SetAsInteger(int v)
{
    m_dataType = ftInteger;
    m_value = Variant(v);
}
void TParam::SetAsFloat(double v)
{
    m_dataType = ftFloat;
    m_value = Variant(v);
}
// The date, time and date-time setters store the same value; only the recorded type differs, and
// storedValue writes the text by it.
void TParam::SetAsDate(double v)
{
    m_dataType = ftDate;
    m_value = Variant::fromDateTime(v);
}
void TParam::SetAsTime(double v)
{
    m_dataType = ftTime;
    m_value = Variant::fromDateTime(v);
}
void TParam::SetAsDateTime(double v)
{
    m_dataType = ftDateTime;
    m_value = Variant::fromDateTime(v);
}
void TParam::SetAsBoolean(bool v)
{
    m_dataType = ftBoolean;
    m_value = Variant(v);
}

// Empty and Null both stream as empty text; a date is written as ISO text in the parameter's own
// date or time type, or as a full date-time otherwise.
QString TParam::storedValue() const
{
    if (m_value.isEmptyOrNull())
        return QString();
    if (m_value.isDate())
        return dbdt::toIso(m_value.toDateTime(), IsDateTimeType(m_dataType) ? m_dataType : ftDateTime);
    return m_value.toString();
}

// Empty text leaves the parameter unbound; date-time types try ISO text first, other text is
// converted to the declared type, and text that fails conversion stays a string.
void TParam::setStoredValue(const QString& text)
{
    if (text.isEmpty()) {
        m_value = Variant();
        return;
    }
    if (IsDateTimeType(m_dataType)) {
        if (auto dt = dbdt::parseIso(text)) {
            m_value = Variant::fromDateTime(*dt);
            return;
        }
    }
    try {
        m_value = m_dataType == ftUnknown ? Variant(text) : VariantForType(Variant(text), m_dataType);
    } catch (const Exception&) {
        m_value = Variant(text);
    }
}

TParams::TParams(TPersistent* owner) : TCollection(TParam::staticClassInfo(), owner) {}

TParam* TParams::FindParam(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameNameIgnoringCase((*this)[i]->Name(), name))
            return (*this)[i];
    return nullptr;
}

TParam* TParams::ParamByName(const QString& name) const
{
    if (TParam* p = FindParam(name))
        return p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

TParam* TParams::CreateParam(TFieldType type, const QString& name, TParamType paramType)
{
    auto* p = static_cast<TParam*>(Add());
    p->SetName(name);
    p->SetDataType(type);
    p->SetParamType(paramType);
    return p;
}

// Each old parameter's type, direction and value are copied by upper-cased name before Clear
// destroys them. Example: an old ID holding ftInteger 5, with new names ID and NAME, gives ID back
// as ftInteger 5 and NAME untyped and unbound.
void TParams::ParseNames(const QStringList& names)
{
    struct Kept {
        TFieldType type;
        TParamType paramType;
        Variant value;
    };
    std::map<QString, Kept> kept;
    for (int i = 0; i < Count(); ++i)
        kept[(*this)[i]->Name().toUpper()] = Kept{(*this)[i]->DataType(), (*this)[i]->ParamType(), (*this)[i]->Value()};
    BeginUpdate();
    Clear();
    for (const QString& n : names) {
        if (FindParam(n))
            continue; // a name used twice is one parameter
        TParam* p = CreateParam(ftUnknown, n);
        auto it = kept.find(n.toUpper());
        if (it != kept.end()) {
            // Type before value: SetDataType on the still empty value converts nothing, and
            // SetValue on a typed parameter keeps that type.
            p->SetDataType(it->second.type);
            p->SetParamType(it->second.paramType);
            p->SetValue(it->second.value);
        }
    }
    EndUpdate();
}

// --- TQuery -----------------------------------------------------------------

QV_DEFINE_CLASS(TQuery, TDBDataSet, [](TClassBuilder<TQuery>& b) {
    b.boolean(QStringLiteral("CachedUpdates"), &TQuery::CachedUpdatesProp, &TQuery::SetCachedUpdatesProp, false);
    b.component(QStringLiteral("DataSource"), &TQuery::DataSource, &TQuery::SetDataSource);
    b.boolean(QStringLiteral("ParamCheck"), &TQuery::ParamCheck, &TQuery::SetParamCheck, true);
    b.boolean(QStringLiteral("RequestLive"), &TQuery::RequestLive, &TQuery::SetRequestLive, false);
    b.strings(QStringLiteral("SQL"), &TQuery::SQL);
    b.boolean(QStringLiteral("UniDirectional"), &TQuery::UniDirectional, &TQuery::SetUniDirectional, false);
    b.collection(QStringLiteral("Params"), &TQuery::ParamsObject);
})

TQuery::TQuery(TComponent* owner) : TDBDataSet(owner), m_params(this)
{
    m_sql.OnChange = [this](TStringList*) { sqlChanged(); };
}

TQuery::~TQuery()
{
    // A destructor must not throw, so a failing Close is swallowed; the master link is released
    // only afterwards.
    try {
        if (Active())
            Close();
    } catch (...) {
    }
    m_masterLink.reset();
}

QString TQuery::Text() const { return m_sql.Text(); }

// While loading, nothing is closed or reparsed, so streamed parameters keep their values; Prepared
// is cleared on every change.
void TQuery::sqlChanged()
{
    if (Active() && !isLoading())
        Close();
    m_prepared = false;
    if (m_paramCheck && !isLoading())
        m_params.ParseNames(sqltext::ParamNames(m_sql.Text()));
}

// A change closes an open query, unless dbengine::RunningBeforeClose reports true for it, so the
// next open decides again whether the result is editable.
void TQuery::SetRequestLive(bool on)
{
    if (on == m_requestLive)
        return;
    if (Active() && !dbengine::RunningBeforeClose(this))
        Close();
    m_requestLive = on;
}

// A source whose dataset is this query is rejected, and clearing the source drops the link.
// Otherwise one link is made on first use and repointed afterwards. Its callback reopens an active
// query that is not loading, with controls disabled, and re-enables them before rethrowing a
// failure.
void TQuery::SetDataSource(TDataSource* source)
{
    if (source == m_dataSource)
        return;
    if (source && source->DataSet() == this)
        throw EDatabaseError(QStringLiteral("Circular datalinks are not allowed"));
    setReference(m_dataSource, source);
    if (!source) {
        m_masterLink.reset();
        return;
    }
    if (!m_masterLink)
        m_masterLink = std::make_unique<TMasterLink>([this] {
            if (Active() && !isLoading()) {
                DisableControls();
                try {
                    Close();
                    Open();
                } catch (...) {
                    EnableControls();
                    throw;
                }
                EnableControls();
            }
        });
    m_masterLink->SetDataSource(source);
}

void TQuery::Notification(TComponent* component, TOperation operation)
{
    TDBDataSet::Notification(component, operation);
    if (operation == TOperation::Remove && component == m_dataSource) {
        m_dataSource = nullptr;
        if (m_masterLink)
            m_masterLink->SetDataSource(nullptr);
    }
}

// Returns the statement in the connection's marker form and fills params with one value per
// marker, in the order ReplaceParams reported the names.
QString TQuery::boundSql(std::vector<DbParam>& params)
{
    const QString text = m_sql.Text();
    // The text read last time was not blank: it need not be scanned again.
    const bool readBefore = m_bound.connection && m_bound.text == text;
    // A statement left after trimming is not blank: only an empty one (";"
    // or comments alone, or nothing) is looked at again.
    QString statement;
    if (!readBefore) {
        statement = sqltext::TrimStatement(text);
        // The error names the component, or its class when it has no name.
        if (statement.isEmpty() && sqltext::IsBlank(text))
            throw EDatabaseError(
                QStringLiteral("%1: No SQL statement available").arg(Name().isEmpty() ? ClassName() : Name()));
    }
    // Parameters are made from the text here only while the collection is still empty, as after
    // the SQL was set while loading.
    if (m_paramCheck && m_params.Count() == 0 && !sqltext::ParamNames(text).isEmpty())
        m_params.ParseNames(sqltext::ParamNames(text));
    DbConnection& c = conn();
    // The same text on the same connection is run again and again (a
    // detail following its master): it is read once. The markers are the
    // driver's: a connection made anew at the same address by another
    // driver is told apart by its type.
    const std::type_info& driverType = typeid(c);
    // If the same text is met on another connection object, or on a connection of another class at
    // the old address, readBefore holds but the statement was never trimmed, so it is trimmed here
    // before the markers are replaced.
    if (!readBefore || m_bound.connection != &c || m_bound.driverType != &driverType) {
        m_bound.text = text;
        m_bound.connection = &c;
        m_bound.driverType = &driverType;
        if (readBefore)
            statement = sqltext::TrimStatement(text);
        m_bound.replaced = sqltext::ReplaceParams(statement, [&c](int n) { return c.placeholder(n); });
    }
    const sqltext::ParamText& replaced = m_bound.replaced;
    params.clear();
    TDataSet* master = m_dataSource ? m_dataSource->DataSet() : nullptr;
    // Each marker takes the parameter's value. When that is empty and an active master has a field
    // of that name, it takes the field's value, and the field's type if the parameter is untyped.
    // Example: ':ID' with no value, and a master on a row whose ID is 7, sends 7.
    for (const QString& name : replaced.names) {
        TParam* p = m_params.FindParam(name);
        Variant value = p ? p->Value() : Variant();
        TFieldType type = p ? p->DataType() : ftUnknown;
        if (value.isEmpty() && master && master->Active()) {
            if (TField* f = master->FindField(name)) {
                value = f->Value();
                if (type == ftUnknown)
                    type = f->DataType();
            }
        }
        // Raising here leaves params partly filled.
        if (value.isEmpty())
            throw EDatabaseError(QStringLiteral("No value for parameter '%1'").arg(name));
        params.push_back(DbParam{value, type});
    }
    return replaced.sql;
}

// A text with more than one statement raises before Prepared is set.
void TQuery::Prepare()
{
    OpenDatabase();
    if (m_paramCheck)
        m_params.ParseNames(sqltext::ParamNames(m_sql.Text()));
    if (sqltext::HasSeveralStatements(m_sql.Text()))
        throw EDatabaseError(QStringLiteral("The SQL text holds more than one statement; only one is allowed here"));
    m_prepared = true;
}

// The result is editable only when RequestLive is on and AnalyzeSelect finds a single-table
// select; its table, alias and select-list start then go to openCursor. The statement and values
// are stored only after openCursor returns, for SourceRecordCount.
void TQuery::InternalOpen()
{
    OpenDatabase();
    std::vector<DbParam> params;
    QString sql = boundSql(params);
    bool live = false;
    QString table, alias;
    int listStart = -1;
    if (m_requestLive) {
        sqltext::SingleTableSelect sel = sqltext::AnalyzeSelect(sql);
        if (sel.ok) {
            live = true;
            table = sel.table;
            alias = sel.alias;
            listStart = int(sel.selectListStart);
        }
    }
    openCursor(sql, params, live, table, listStart, alias);
    m_openSql = sql;
    m_openParams = params;
}

// With a filter the base class counts, and a query never opened gives -1; otherwise the count
// statement made from the last opened statement runs with the same values.
qint64 TQuery::SourceRecordCount()
{
    if (sourceFilter())
        return TDBDataSet::SourceRecordCount();
    if (m_openSql.isEmpty())
        return -1;
    return countOf([this](DbConnection&, std::vector<DbParam>& params) {
        params = m_openParams;
        return sqltext::CountStatement(m_openSql);
    });
}

// An open result is closed first; the statement is bound as for an open, and the connection's
// count of changed rows becomes RowsAffected.
void TQuery::ExecSQL()
{
    if (Active())
        Close();
    std::vector<DbParam> params;
    QString sql = boundSql(params);
    m_rowsAffected = conn().execute(sql, params);
}
