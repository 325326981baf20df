#pragma once
// The "STANDARD" driver: a folder of local tables. The tables live in one
// SQLite file of ours inside the folder (".quarvel-tables.sqlite") and keep
// their names with extension: ".DB" for the Paradox kind, ".DBF" for the
// dBASE and FoxPro kinds. Each table's kind decides which field types and
// index forms it takes; index names, options and expressions are kept in
// a catalog table of ours. Local SQL may name a table with or without its
// extension (SELECT * FROM ORDERS.DB, SELECT * FROM ORDERS).
//
// Reading and writing real legacy table files of the folder can be added
// behind the same connection later.

#include "platform/dbengine/SqliteDriver.h"

#include <QHash>

class FolderConnection : public SqliteConnection {
public:
    static constexpr const char* StoreFileName = ".quarvel-tables.sqlite";

    QString driverName() const override { return QStringLiteral("STANDARD"); }
    void open(const DbConnectParams& params) override;
    qint64 execute(const QString& sql, const std::vector<DbParam>& params) override;

    QStringList tableNames(bool systemTables) override;
    std::vector<DbIndex> tableIndexes(const QString& table) override;
    void createTable(const DbTableDefinition& definition) override;
    void dropTable(const QString& table) override;
    void addIndex(const QString& table, const DbIndex& index) override;
    void deleteIndex(const QString& table, const QString& indexName) override;
    QString resolveTableName(const QString& name, const QString& kind) override;

    const QString& folder() const { return m_folder; }
    // "PARADOX", "DBASE" or "FOXPRO": the kind of a table, by its catalog
    // entry or its extension.
    QString tableKind(const QString& table);
    // Checks a definition against the rules of its kind; raises
    // EDatabaseError naming the first field or index that breaks one.
    static void checkKindRules(const DbTableDefinition& definition, const QString& kind);

protected:
    QString prepareSql(const QString& sql) override;
    void createIndexes(const QString& table, const std::vector<DbIndex>& indexes) override;

private:
    QString extensionFor(const QString& kind) const;
    QString kindOfName(const QString& name) const;
    // Upper-cased table name -> the name as stored.
    const QHash<QString, QString>& tableSet();
    void writeIndexMeta(const QString& table, const DbIndex& index, const QString& sqliteName, int position);

    QString m_folder;
    QString m_defaultKind = QStringLiteral("PARADOX");
    QHash<QString, QString> m_tables;
    bool m_tablesKnown = false;
    bool m_rewriting = false;
};
