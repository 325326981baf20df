#pragma once
// The same work as the windows', done at its best with the SQLite C API:
// the file opened as our driver opens it, statements prepared once and
// bound per step, rows read as the texts a grid shows.

#include <QStandardItemModel>
#include <QString>
#include <QTableView>
#include <sqlite3.h>
#include <memory>
#include <string>
#include <vector>

// Reads the current row of `stmt` into `row` as texts, one per column.
void ReadRowTexts(sqlite3_stmt* stmt, std::vector<std::string>& row);

// One column's value as SQLite holds it.
struct RawValue {
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0;
    std::string bytes; // text or blob
};
// Reads the current row of `stmt` into `row` as values of their own types,
// as a dataset reads rows it does not show (no number made a text).
void ReadRowValues(sqlite3_stmt* stmt, std::vector<RawValue>& row);

// Steps the masters in order; each step reads the details of the new master
// with two prepared, indexed SELECTs. Rows are read as values, as the
// windows' datasets read them (nothing is shown between steps).
class RawMasterDetail {
public:
    explicit RawMasterDetail(const QString& file);
    ~RawMasterDetail();
    bool ok() const { return m_ok; }
    // False at the end of the masters.
    bool step();
    int masterId() const { return m_masterId; }
    int detailRows() const { return m_detailRows; }

private:
    int readDetails(sqlite3_stmt* stmt);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_master = nullptr;
    sqlite3_stmt* m_details[2] = {nullptr, nullptr};
    std::vector<RawValue> m_row;
    int m_masterId = 0;
    int m_detailRows = 0;
    bool m_ok = false;
};

// The peer of a table window's first screen at a Qt program's best
// practice: opens the database and the query of ITEMS in ID order, lays out
// a window of the same size holding a plain table view over a small item
// model, reads a screen of rows into it and paints; the destructor closes
// the window and the database.
class RawFirstScreen {
public:
    RawFirstScreen(const QString& file, int width, int height);
    ~RawFirstScreen();
    void show(int pageRows);
    int rowsRead() const { return int(m_screen.size()); }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    std::vector<std::vector<std::string>> m_screen;
    std::unique_ptr<QStandardItemModel> m_model;
    std::unique_ptr<QTableView> m_view;
};

extern const char* const kMasterSql;
extern const char* const kDetailSql;
extern const char* const kItemsSql;
