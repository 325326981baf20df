#pragma once
// TTable: a dataset over one table of a database, in the order of an
// index, editable through the table's key. It reads and writes the
// table's field and index definitions, creates and empties tables, and
// finds records by the values of the index fields.

#include "platform/dbengine/DbDataSet.h"

#include <optional>

enum TTableType { ttDefault, ttParadox, ttDBase, ttFoxPro, ttASCII };

class TTable : public TDBDataSet {
    QV_CLASS(TTable)
public:
    explicit TTable(TComponent* owner = nullptr);
    ~TTable() override;

    const QString& TableName() const { return m_tableName; }
    void SetTableName(const QString& name);
    TTableType TableType() const { return m_tableType; }
    void SetTableType(TTableType type);
    // The index whose order the rows follow (empty: the primary one).
    const QString& IndexName() const { return m_indexName; }
    void SetIndexName(const QString& name);
    // Or the fields of the order, "A;B" (clears IndexName).
    const QString& IndexFieldNames() const { return m_indexFieldNames; }
    void SetIndexFieldNames(const QString& names);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);
    bool Exclusive() const { return m_exclusive; }
    void SetExclusive(bool on) { m_exclusive = on; }
    TIndexDefs& IndexDefs() { return m_indexDefs; }
    TIndexDefs* IndexDefsObject() { return &m_indexDefs; }
    TFieldDefs* FieldDefsObject() { return &FieldDefs(); }
    // The fields of the order in force, separated by ";".
    QString IndexFields();

    // Master and detail: the rows whose MasterFields match the master's.
    TDataSource* MasterSource() const { return m_masterSource; }
    void SetMasterSource(TDataSource* source);
    const QString& MasterFields() const { return m_masterFields; }
    void SetMasterFields(const QString& fields);

    bool CanModify() const override;

    void CreateTable();
    void DeleteTable();
    // Deletes every row of the table (it may be open).
    void EmptyTable();
    bool Exists();

    // Key search in the order's fields: SetKey, assign the fields, GotoKey;
    // or FindKey with the values.
    void SetKey();
    bool GotoKey();
    bool FindKey(const std::vector<Variant>& values);
    void FindNearest(const std::vector<Variant>& values);
    void Cancel() { TDataSet::Cancel(); }

    void Notification(TComponent* component, TOperation operation) override;

protected:
    void InternalOpen() override;
    qint64 SourceRecordCount() override;
    qint64 RowsBeforeAnchor() override;

private:
    // "SELECT * FROM table" with the table's fixed alias.
    QString selectFrom(const QString& table);
    void readFieldDefs();
    void readIndexDefs();
    QString resolvedTableName();
    QString kindName() const;
    void reopenKeepingPlace();
    // FindKey through a keyed query on the server; nullopt when it cannot
    // be used here (the rows are then searched one by one).
    std::optional<bool> findKeyed(const QStringList& fields, const std::vector<Variant>& values);
    // The order the rows follow as "a, b" column names made unique by the
    // key (or the row identity) after the index fields.
    QStringList uniqueOrder(const QStringList& order);
    std::vector<Variant> m_keyValues;

    QString m_tableName;
    TTableType m_tableType = ttDefault;
    QString m_indexName;
    QString m_indexFieldNames;
    bool m_readOnly = false;
    bool m_exclusive = false;
    TIndexDefs m_indexDefs;
    TDataSource* m_masterSource = nullptr;
    QString m_masterFields;
    std::unique_ptr<class TMasterLink> m_masterLink;
    QString m_openTable;
    QString m_whereSql;
    std::vector<DbParam> m_whereParams;
    // The order in force at open: its fields, whether it runs backwards or
    // ignores case, the statement's ORDER BY, and the unique order's columns.
    QStringList m_openOrder;
    bool m_openDescending = false;
    bool m_openNoCase = false;
    QString m_orderSql;
    QStringList m_uniqueOrder;
    std::map<int, QString> m_findSql; // keyed search by the number of fields and variant
    int m_findVariant = 0;
    std::vector<Variant> m_anchorValues;
};
