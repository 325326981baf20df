#pragma once
// TQuery: a dataset over one SQL statement with named parameters
// (":NAME"). Open runs a statement that returns rows and fetches them as
// they are needed; ExecSQL runs any other statement. With RequestLive a
// select of one table whose rows can be identified is editable; any other
// result is read-only.

#include "platform/classlib/Collection.h"
#include "platform/classlib/StringList.h"
#include "platform/dbengine/DbDataSet.h"
#include "platform/dbengine/SqlText.h"

#include <typeinfo>

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TParam : public TCollectionItem {
    QV_CLASS(TParam)
public:
    TParam() = default;
    explicit TParam(TCollection* collection) : TCollectionItem(collection) {}

    const QString& Name() const { return m_name; }
    void SetName(const QString& n) { m_name = n; }
    TFieldType DataType() const { return m_dataType; }
    void SetDataType(TFieldType t);
    TParamType ParamType() const { return m_paramType; }
    void SetParamType(TParamType t) { m_paramType = t; }
    const Variant& Value() const { return m_value; }
    // A value gives an untyped parameter the type of its kind.
    void SetValue(const Variant& v);
    bool Bound() const { return !m_value.isEmpty(); }
    bool IsNull() const { return m_value.isEmptyOrNull(); }
    void Clear() { m_value = Variant::Null(); }
    QString AsString() const { return m_value.toString(); }
    void SetAsString(const QString& s);
    void SetAsInteger(int v);
    void SetAsFloat(double v);
    void SetAsDate(double v);
    void SetAsTime(double v);
    void SetAsDateTime(double v);
    void SetAsBoolean(bool v);
    QString DisplayName() const override { return m_name; }

    // Stored form of the value (text), for streams.
    QString storedValue() const;
    void setStoredValue(const QString& text);

private:
    QString m_name;
    TFieldType m_dataType = ftUnknown;
    TParamType m_paramType = ptInput;
    Variant m_value;
};

class TParams : public TCollection {
public:
    explicit TParams(TPersistent* owner = nullptr);
    TParam* operator[](int i) const { return ItemAs<TParam>(i); }
    TParam* Items(int i) const { return ItemAs<TParam>(i); }
    TParam* FindParam(const QString& name) const; // case ignored
    TParam* ParamByName(const QString& name) const; // raises
    TParam* CreateParam(TFieldType type, const QString& name, TParamType paramType = ptInput);
    // Rebuilt from the names of an SQL text, keeping the values of
    // parameters that keep their name.
    void ParseNames(const QStringList& names);
};

class TQuery : public TDBDataSet {
    QV_CLASS(TQuery)
public:
    explicit TQuery(TComponent* owner = nullptr);
    ~TQuery() override;

    TStringList* SQL() { return &m_sql; }
    const TStringList& SQLConst() const { return m_sql; }
    TParams& Params() { return m_params; }
    TParams* ParamsObject() { return &m_params; }
    TParam* ParamByName(const QString& name) { return m_params.ParamByName(name); }
    int ParamCount() const { return m_params.Count(); }
    bool ParamCheck() const { return m_paramCheck; }
    void SetParamCheck(bool on) { m_paramCheck = on; }

    bool RequestLive() const { return m_requestLive; }
    void SetRequestLive(bool on);
    // Cached updates are published here (the windows switch them).
    bool CachedUpdatesProp() const { return CachedUpdates(); }
    void SetCachedUpdatesProp(bool on) { SetCachedUpdates(on); }
    bool UniDirectional() const { return m_uniDirectional; }
    void SetUniDirectional(bool on) { m_uniDirectional = on; }

    // Master dataset whose current record fills parameters without a value.
    TDataSource* DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource* source);

    void Prepare();
    void UnPrepare() { m_prepared = false; }
    bool Prepared() const { return m_prepared; }
    void SetPrepared(bool on) { on ? Prepare() : UnPrepare(); }
    // Runs a statement that returns no rows; the rows it changed.
    void ExecSQL();
    qint64 RowsAffected() const { return m_rowsAffected; }
    QString Text() const;

    void Notification(TComponent* component, TOperation operation) override;

protected:
    void InternalOpen() override;
    qint64 SourceRecordCount() override;

private:
    void sqlChanged();
    QString boundSql(std::vector<DbParam>& params);

    TStringList m_sql;
    TParams m_params;
    bool m_paramCheck = true;
    bool m_requestLive = false;
    bool m_uniDirectional = false;
    bool m_prepared = false;
    qint64 m_rowsAffected = -1;
    TDataSource* m_dataSource = nullptr;
    std::unique_ptr<class TMasterLink> m_masterLink;
    QString m_openSql;
    std::vector<DbParam> m_openParams;
    // The statement as the connection takes it, for the text it was made of.
    struct BoundText {
        QString text;
        const DbConnection* connection = nullptr;
        const std::type_info* driverType = nullptr; // the connection's class: its parameter markers
        sqltext::ParamText replaced;
    } m_bound;
};
