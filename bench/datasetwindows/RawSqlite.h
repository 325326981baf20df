#pragma once
// The same work as the windows', done at its best with the SQLite C API:
// statements prepared once and bound per step, rows read as the texts a
// grid shows.

#include <QString>
#include <sqlite3.h>
#include <string>
#include <vector>

// Reads the current row of `stmt` into `row` as texts, one per column.
void ReadRowTexts(sqlite3_stmt* stmt, std::vector<std::string>& row);

// Steps the masters in order; each step reads the details of the new master
// with two prepared, indexed SELECTs.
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
    std::vector<std::string> m_row;
    int m_masterId = 0;
    int m_detailRows = 0;
    bool m_ok = false;
};

// Opens the query of ITEMS in ID order, reads a screen of rows and paints
// their texts in cells of a width x height image.
class RawFirstScreen {
public:
    RawFirstScreen(const QString& file, int width, int height);
    ~RawFirstScreen();
    void show(int pageRows, int columnWidth);
    int rowsRead() const { return int(m_screen.size()); }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    int m_width;
    int m_height;
    std::vector<std::vector<std::string>> m_screen;
};

extern const char* const kMasterSql;
extern const char* const kDetailSql;
extern const char* const kItemsSql;
