#pragma once
// The "STANDARD" driver: a folder of local tables. Tables keep their names
// with extension: ".DB" for the Paradox kind, ".DBF" for the dBASE and
// FoxPro kinds. Local SQL may name a table with or without its extension
// (SELECT * FROM ORDERS.DB, SELECT * FROM ORDERS).
//
// The folder's table files are its tables: each .DBF (dBASE, FoxPro) and
// .DB (Paradox) file is an SQLite virtual table over the file
// (legacy/LegacyModule.h) on the connection, so SQL reads the files
// themselves and writes the dBASE and FoxPro ones; Table Creation of those
// two kinds writes real files. Paradox files are read only (their primary
// index would have to be kept in step): a change says so. Tables of the
// Paradox kind made here, and the index definitions the dBASE files have no
// place for, live in one SQLite store file of ours in the folder
// (".quarvel-tables.sqlite"). Connecting writes nothing into the folder:
// the store is made when it is first needed. A folder that cannot be
// written opens read-only.
//
// A file that cannot be read (damaged, of a version not known) is still
// listed; opening it gives the message that says why, and the other tables
// open as usual.

#include "platform/dbengine/SqliteDriver.h"
#include "platform/dbengine/legacy/LegacyModule.h"

#include <QHash>
#include <map>

class FolderConnection : public SqliteConnection {
public:
    static constexpr const char* StoreFileName = ".quarvel-tables.sqlite";
    FolderConnection() = default;
    ~FolderConnection() override;

    QString driverName() const override { return QStringLiteral("STANDARD"); }
    void open(const DbConnectParams& params) override;
    void close() override;
    qint64 execute(const QString& sql, const std::vector<DbParam>& params) override;
    // Through execute: table files have rules of their own.
    qint64 executeOnce(const QString& sql) override { return execute(sql, {}); }
    // A plain select of a whole .DBF table ("SELECT * FROM T", "SELECT a, b
    // FROM T") is read straight from the file (legacy/DbfDirectCursor.h),
    // with the columns and rows SQL would give; everything else runs as SQL.
    std::unique_ptr<DbCursor> openCursor(const QString& sql, const std::vector<DbParam>& params, bool readOnly) override;
    // Off, every select runs as SQL (to compare the two readers).
    void setDirectReads(bool on) { m_directReads = on; }

    QStringList tableNames(bool systemTables) override;
    std::vector<DbColumn> tableColumns(const QString& table) override;
    std::vector<DbIndex> tableIndexes(const QString& table) override;
    void createTable(const DbTableDefinition& definition) override;
    void dropTable(const QString& table) override;
    void emptyTable(const QString& table) override;
    void addIndex(const QString& table, const DbIndex& index) override;
    void deleteIndex(const QString& table, const QString& indexName) override;
    QString resolveTableName(const QString& name, const QString& kind) override;

    const QString& folder() const { return m_folder; }
    // Whether the store file exists (tests: connecting must not make it).
    bool hasStore() const { return m_storeReal; }
    // "PARADOX", "DBASE" or "FOXPRO": the kind of a table, by its file,
    // its catalog entry or its extension.
    QString tableKind(const QString& table);
    // True when `table` is a table file of the folder (not of the store).
    bool isFileTable(const QString& table);
    // Checks a definition against the rules of its kind; raises
    // EDatabaseError naming the first field or index that breaks one.
    static void checkKindRules(const DbTableDefinition& definition, const QString& kind);

protected:
    QString prepareSql(const QString& sql) override;
    void createIndexes(const QString& table, const std::vector<DbIndex>& indexes) override;
    bool mayCreateFile(const DbConnectParams& params) const override { return params.create; }

private:
    struct FileTable {
        QString name; // the file name: the table's name
        QString path;
        int id = 0;   // in m_registry; 0 when the file could not be read
        QString error;
        std::shared_ptr<legacy::LegacyTable> table;
        bool paradox = false;
        bool noFields = false; // read, but declares no field: listed with an empty structure
    };

    QString extensionFor(const QString& kind) const;
    QString kindOfName(const QString& name) const;
    // Upper-cased table name -> the name as stored.
    const QHash<QString, QString>& tableSet();
    void writeIndexMeta(const QString& table, const DbIndex& index, const QString& sqliteName, int position);
    // Finds the folder's table files again: new ones join, gone ones leave.
    void scanFiles();
    void attachFile(FileTable& entry);
    FileTable* fileTable(const QString& name);
    // Opens (making it) the store file in place of the empty in-memory one.
    void ensureStore();
    void openStore(bool create);
    void createFileTable(const DbTableDefinition& definition, const QString& kind);
    void checkWritable() const;

    QString m_folder;
    QString m_storePath;
    bool m_storeReal = false;
    bool m_folderReadOnly = false;
    DbConnectParams m_params;
    QString m_defaultKind = QStringLiteral("PARADOX");
    QHash<QString, QString> m_tables;
    bool m_tablesKnown = false;
    bool m_rewriting = false;
    bool m_directReads = true;
    legacy::LegacyTableRegistry m_registry;
    std::map<QString, FileTable> m_files; // by upper-cased name
};
