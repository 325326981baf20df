/*
 * Runs the windows' work directly through the SQLite C API, as the peer the benchmark compares
 * against. RawMasterDetail prepares the master query and two copies of the detail query once; each
 * step moves the master cursor one row, reads that row as typed values, then rereads the new
 * master's details through both detail statements with its id bound. RawFirstScreen prepares the
 * ITEMS query, builds an empty item model headed by the statement's column names and a table view
 * of the given size; show steps a page of rows as texts into the model and paints. Each
 * constructor opens the database and each destructor finalizes the statements before closing it.
 */
#include "RawSqlite.h"
#include "SqliteLikeDriver.h"

#include <QApplication>
#include <benchmark/benchmark.h>

// kDetailSql's one parameter is bound to the current master id in readDetails; all three texts are
// shared through the header's extern declarations.
const char* const kMasterSql = "SELECT * FROM MASTERS ORDER BY MASTER_ID";
const char* const kDetailSql = "SELECT * FROM DETAILS WHERE MASTER_ID = ? ORDER BY ID";
const char* const kItemsSql = "SELECT * FROM ITEMS ORDER BY ID";

void ReadRowTexts(sqlite3_stmt* stmt, std::vector<std::string>& row)
{
    const int columns = sqlite3_column_count(stmt);
    row.resize(size_t(columns));
    for (int c = 0; c < columns; ++c) {
        const unsigned char* t = sqlite3_column_text(stmt, c);
        // A NULL column gives a null pointer, stored as an empty text, so NULL and '' read the
        // same here.
        row[size_t(c)].assign(t ? reinterpret_cast<const char*>(t) : "");
    }
}

void ReadRowValues(sqlite3_stmt* stmt, std::vector<RawValue>& row)
{
    const int columns = sqlite3_column_count(stmt);
    row.resize(size_t(columns));
    for (int c = 0; c < columns; ++c) {
        RawValue& v = row[size_t(c)];
        v.type = sqlite3_column_type(stmt, c);
        switch (v.type) {
        case SQLITE_INTEGER: v.integer = sqlite3_column_int64(stmt, c); break;
        case SQLITE_FLOAT: v.real = sqlite3_column_double(stmt, c); break;
        case SQLITE_TEXT:
            // The length comes from sqlite3_column_bytes, called after the text call, so bytes
            // after an embedded zero are kept.
            v.bytes.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)), size_t(sqlite3_column_bytes(stmt, c)));
            break;
        case SQLITE_BLOB:
            v.bytes.assign(static_cast<const char*>(sqlite3_column_blob(stmt, c)), size_t(sqlite3_column_bytes(stmt, c)));
            break;
        // On NULL only the bytes are cleared; integer and real keep whatever the reused row last
        // held.
        default: v.bytes.clear(); break;
        }
    }
}

RawMasterDetail::RawMasterDetail(const QString& file)
{
    m_db = benchsqlite::OpenLikeOurDriver(file);
    // The && stops at the first failed prepare, leaving later statements null; finalizing a null
    // statement is a no-op.
    m_ok = sqlite3_prepare_v2(m_db, kMasterSql, -1, &m_master, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(m_db, kDetailSql, -1, &m_details[0], nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(m_db, kDetailSql, -1, &m_details[1], nullptr) == SQLITE_OK;
    // On the first master, with its details read, as the windows start.
    m_ok = m_ok && step();
}

RawMasterDetail::~RawMasterDetail()
{
    // Every statement is finalized before the close, since sqlite3_close refuses a connection with
    // open statements.
    for (sqlite3_stmt* s : {m_master, m_details[0], m_details[1]})
        sqlite3_finalize(s);
    sqlite3_close(m_db);
}

bool RawMasterDetail::step()
{
    if (sqlite3_step(m_master) != SQLITE_ROW)
        return false;
    ReadRowValues(m_master, m_row);
    // The id is taken before readDetails, which overwrites m_row with detail rows.
    m_masterId = int(m_row[0].integer);
    m_detailRows = readDetails(m_details[0]);
    // Both statements must count alike: 3 and 3 leave 3, 3 and 2 give -1.
    if (readDetails(m_details[1]) != m_detailRows)
        m_detailRows = -1;
    return true;
}

int RawMasterDetail::readDetails(sqlite3_stmt* stmt)
{
    // Reset rewinds the statement left at the previous master's end; the new bind then replaces
    // the old id.
    sqlite3_reset(stmt);
    sqlite3_bind_int(stmt, 1, m_masterId);
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ReadRowValues(stmt, m_row);
        // Keeps the compiler from dropping the reads as unused.
        benchmark::DoNotOptimize(m_row.data());
        ++rows;
    }
    return rows;
}

RawFirstScreen::RawFirstScreen(const QString& file, int width, int height)
{
    m_db = benchsqlite::OpenLikeOurDriver(file);
    sqlite3_prepare_v2(m_db, kItemsSql, -1, &m_stmt, nullptr);
    // A failed prepare leaves m_stmt null: zero columns and an empty model.
    const int columns = m_stmt ? sqlite3_column_count(m_stmt) : 0;
    m_model = std::make_unique<QStandardItemModel>(0, columns);
    QStringList titles;
    for (int c = 0; c < columns; ++c)
        titles << QString::fromUtf8(sqlite3_column_name(m_stmt, c));
    m_model->setHorizontalHeaderLabels(titles);
    m_view = std::make_unique<QTableView>();
    m_view->setGeometry(0, 0, width, height);
    m_view->setModel(m_model.get());
}

RawFirstScreen::~RawFirstScreen()
{
    // The view goes before the model it shows, the statement before its database.
    m_view.reset();
    m_model.reset();
    sqlite3_finalize(m_stmt);
    sqlite3_close(m_db);
}

void RawFirstScreen::show(int pageRows)
{
    m_view->show();
    m_screen.clear();
    // The statement is never reset, so a later call continues after the rows earlier calls read.
    while (int(m_screen.size()) < pageRows && m_stmt && sqlite3_step(m_stmt) == SQLITE_ROW) {
        m_screen.emplace_back();
        ReadRowTexts(m_stmt, m_screen.back());
    }
    m_model->setRowCount(int(m_screen.size()));
    for (size_t r = 0; r < m_screen.size(); ++r)
        for (size_t c = 0; c < m_screen[r].size(); ++c)
            m_model->setItem(int(r), int(c), new QStandardItem(QString::fromUtf8(m_screen[r][c].c_str())));
    // Processes pending events so the shown window is laid out before the synchronous repaint.
    QApplication::processEvents();
    m_view->viewport()->repaint();
}
