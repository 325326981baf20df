#pragma once
// TTable: a dataset over one table of a database, in the order of an
// index, editable through the table's key. It reads and writes the
// table's field and index definitions, creates and empties tables, and
// finds records by the values of the index fields.

#include "platform/dbengine/DbDataSet.h"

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

private:
    void readFieldDefs();
    void readIndexDefs();
    QString resolvedTableName();
    QString kindName() const;
    void reopenKeepingPlace();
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
};
