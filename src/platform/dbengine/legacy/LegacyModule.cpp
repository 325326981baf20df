/*
 * Lets SQL read and change a LegacyTable through SQLite's virtual-table callbacks. connect looks
 * up the table in the registry by the integer id in the module's first argument and declares one
 * column per field. Each cursor shares the table, reads records about 256 KB at a time into its
 * own buffer and skips deleted slots; the rowid is the record number. bestIndex offers a one-row
 * lookup for rowid = value, update turns INSERT, UPDATE and DELETE into table calls, and begin,
 * commit and rollback are passed on. guarded turns FileError and bad_alloc into SQLite return
 * codes so they do not pass into SQLite's C code.
 */
#include "platform/dbengine/legacy/LegacyModule.h"

#include "platform/dbengine/legacy/FileIo.h"

#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace legacy {

namespace {

// base must stay the first member: SQLite hands back a pointer to it, and the casts back to Vtab
// rely on it being at offset zero. The shared table outlives its removal from the registry.
struct Vtab {
    sqlite3_vtab base{};
    std::shared_ptr<LegacyTable> table;
};

// The same first-member rule as Vtab holds. The buffer holds bufferCount records from bufferFirst
// on.
struct Cursor {
    sqlite3_vtab_cursor base{};
    std::shared_ptr<LegacyTable> table;
    std::vector<char> buffer;
    int64_t bufferFirst = 0; // record number of the buffer's first record
    int64_t bufferCount = 0;
    int64_t current = 0;     // record number; past `last` at the end
    int64_t last = 0;
    // Points into buffer, so it is only valid until the next refill; null is what eof reports as
    // the end.
    const char* record = nullptr;
    FieldValue value;
    char text[256]; // a short text with its terminating zero
};

// The old message is freed first, since zErrMsg must come from SQLite's allocator. "%s" keeps any
// % in the message from being read as a format. The SQLITE_ERROR result lets callers return it
// directly.
int setError(sqlite3_vtab* vtab, const QString& message)
{
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", message.toUtf8().constData());
    return SQLITE_ERROR;
}

// Runs `work`, turning a FileError into the statement's error.
template <typename F>
int guarded(sqlite3_vtab* vtab, F&& work)
{
    // A failed allocation becomes SQLITE_NOMEM with no message set.
    try {
        return work();
    } catch (const FileError& e) {
        return setError(vtab, e.message());
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    }
}

// Embedded quotes are doubled, so a field named A"B is declared as "A""B" and any field name stays
// a single identifier.
QByteArray quoted(const QString& name)
{
    return "\"" + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")).toUtf8() + "\"";
}

// argv[0] to argv[2] are the module, database and table names, and argv[3] is the first argument.
// USING qv_legacy(7) gives "7", so the id is 7. Text that is not a number gives 0, which the
// registry never hands out because its ids start at 1.
int connect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** err)
{
    auto* registry = static_cast<LegacyTableRegistry*>(aux);
    std::shared_ptr<LegacyTable> table = argc >= 4 ? registry->get(std::atoi(argv[3])) : nullptr;
    if (!table) {
        *err = sqlite3_mprintf("no such legacy table");
        return SQLITE_ERROR;
    }
    // sqlite3_declare_vtab uses only the columns, so the name x does not matter. Fields NAME and
    // AGE declared TEXT and INTEGER give CREATE TABLE x("NAME" TEXT, "AGE" INTEGER).
    QByteArray ddl = "CREATE TABLE x(";
    for (size_t i = 0; i < table->fieldCount(); ++i) {
        if (i)
            ddl += ", ";
        ddl += quoted(table->fieldName(i)) + ' ' + table->declaredType(i).toUtf8();
    }
    ddl += ")";
    // Nothing is allocated yet, so a refusal needs no cleanup.
    int rc = sqlite3_declare_vtab(db, ddl.constData());
    if (rc != SQLITE_OK)
        return rc;
    auto* v = new Vtab;
    v->table = std::move(table);
    *out = &v->base;
    return SQLITE_OK;
}

// Serves both disconnect and destroy. Only the Vtab is freed; the table lives on while cursors or
// the registry still hold it.
int disconnect(sqlite3_vtab* vtab)
{
    delete reinterpret_cast<Vtab*>(vtab);
    return SQLITE_OK;
}

// Column -1 is the rowid. For rowid = ?, the value reaches filter as argv[0] with idxNum 1. omit=1
// means SQLite does not check it again, so filter must return that row alone.
int bestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info)
{
    // An empty table still counts as one row, so the cost stays positive.
    const double rows = double(std::max<int64_t>(1, reinterpret_cast<Vtab*>(vtab)->table->recordCount()));
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.usable && c.iColumn == -1 && c.op == SQLITE_INDEX_CONSTRAINT_EQ) {
            info->idxNum = 1;
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 1;
            info->estimatedCost = 1;
            info->estimatedRows = 1;
            info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
            return SQLITE_OK;
        }
    }
    // Full scan: its cost is the number of slots, deleted ones included.
    info->idxNum = 0;
    info->estimatedCost = rows;
    info->estimatedRows = sqlite3_int64(rows);
    return SQLITE_OK;
}

// Each cursor starts with an empty buffer; filter sets its range before any row is read.
int open(sqlite3_vtab* vtab, sqlite3_vtab_cursor** out)
{
    auto* c = new Cursor;
    c->table = reinterpret_cast<Vtab*>(vtab)->table;
    *out = &c->base;
    return SQLITE_OK;
}

int close(sqlite3_vtab_cursor* cursor)
{
    delete reinterpret_cast<Cursor*>(cursor);
    return SQLITE_OK;
}

// Moves to the first record from `from` on that is not deleted.
void seek(Cursor* c, int64_t from)
{
    const LegacyTable& t = *c->table;
    const int length = t.recordLength();
    // current runs from `from` to last. When no live record is found, current ends at last + 1 and
    // record is null.
    for (c->current = from; c->current <= c->last; ++c->current) {
        // The buffer is read again only when current falls outside the records it holds.
        if (c->current < c->bufferFirst || c->current >= c->bufferFirst + c->bufferCount) {
            // With 100-byte records this is 262144 / 100 = 2621 records, or 262100 bytes; at least
            // one record for any length.
            const int64_t want = std::max<int64_t>(1, (256 * 1024) / length);
            c->buffer.resize(size_t(want * length));
            c->bufferFirst = c->current;
            // The count stops at last, so a rowid lookup (last = n) reads just one record.
            c->bufferCount = t.readRecords(c->current, std::min(want, c->last - c->current + 1), c->buffer.data());
            if (c->bufferCount <= 0) {
                c->current = c->last + 1; // the file became shorter
                break;
            }
        }
        // With bufferFirst 1, current 5 and 100-byte records, the record starts at byte 400.
        const char* r = c->buffer.data() + (c->current - c->bufferFirst) * length;
        if (!t.recordDeleted(r)) {
            c->record = r;
            return;
        }
    }
    c->record = nullptr;
}

int filter(sqlite3_vtab_cursor* cursor, int idxNum, const char*, int argc, sqlite3_value** argv)
{
    auto* c = reinterpret_cast<Cursor*>(cursor);
    return guarded(cursor->pVtab, [&] {
        // Outside a transaction the record count is read again, so a scan reaches records added to
        // the file since the last read.
        if (!c->table->inTransaction())
            c->table->refresh();
        // Empties the window so the first seek reads from the file rather than from bytes held
        // from an earlier scan.
        c->bufferFirst = c->bufferCount = 0;
        if (idxNum == 1 && argc == 1) {
            // A value that is not an integer becomes 0 and yields no row.
            const int64_t n = sqlite3_value_type(argv[0]) == SQLITE_INTEGER ? sqlite3_value_int64(argv[0]) : 0;
            if (n < 1 || n > c->table->recordCount()) {
                // last 0 and current 1 make an empty result without reading the file.
                c->last = 0;
                c->current = 1;
                c->record = nullptr;
                return SQLITE_OK;
            }
            c->last = n;
            // With last = n only slot n is tried; if it is deleted, the result is empty.
            seek(c, n);
        } else {
            // The scan ends at the count taken here, so records appended during it are not
            // reached.
            c->last = c->table->recordCount();
            seek(c, 1);
        }
        return SQLITE_OK;
    });
}

int next(sqlite3_vtab_cursor* cursor)
{
    auto* c = reinterpret_cast<Cursor*>(cursor);
    return guarded(cursor->pVtab, [&] {
        seek(c, c->current + 1);
        return SQLITE_OK;
    });
}

// True once seek found no live record in range.
int eof(sqlite3_vtab_cursor* cursor) { return reinterpret_cast<Cursor*>(cursor)->record == nullptr; }

int column(sqlite3_vtab_cursor* cursor, sqlite3_context* ctx, int i)
{
    auto* c = reinterpret_cast<Cursor*>(cursor);
    // During an UPDATE, SQLite asks for columns it will not change; giving no result marks them
    // unchanged, and update then skips them.
    if (sqlite3_vtab_nochange(ctx))
        return SQLITE_OK; // an UPDATE that leaves the column as it is
    const char* text;
    size_t length;
    // Only this path runs outside guarded; decode may throw, asciiText returns a flag.
    if (c->table->asciiText(c->record, size_t(i), text, length)) {
        // Handed over with its terminating zero: SQLite then keeps it
        // terminated, and readers that ask for the text copy nothing again
        // (given a length, SQLite would grow its copy to add the zero).
        const char* terminated;
        // Texts up to 255 bytes use the cursor's own array; longer ones use value.bytes, whose
        // c_str() is terminated. SQLITE_TRANSIENT makes SQLite copy, so either place can be reused
        // on the next call.
        if (length < sizeof c->text) {
            std::memcpy(c->text, text, length);
            c->text[length] = '\0';
            terminated = c->text;
        } else {
            terminated = c->value.bytes.assign(text, length).c_str();
        }
        sqlite3_result_text(ctx, terminated, -1, SQLITE_TRANSIENT);
        return SQLITE_OK;
    }
    return guarded(cursor->pVtab, [&] {
        FieldValue& v = c->value;
        c->table->decode(c->record, size_t(i), v);
        switch (v.kind) {
        case FieldValue::Null: sqlite3_result_null(ctx); break;
        case FieldValue::Integer: sqlite3_result_int64(ctx, v.integer); break;
        case FieldValue::Double: sqlite3_result_double(ctx, v.real); break;
        case FieldValue::Text:
            // Short texts with no zero byte are passed terminated. Others are passed with their
            // length, so embedded zero bytes are kept.
            if (v.bytes.size() < 256 && std::memchr(v.bytes.data(), 0, v.bytes.size()) == nullptr)
                sqlite3_result_text(ctx, v.bytes.c_str(), -1, SQLITE_TRANSIENT); // terminated, as above
            else
                sqlite3_result_text64(ctx, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        case FieldValue::Blob: sqlite3_result_blob64(ctx, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT); break;
        }
        return SQLITE_OK;
    });
}

// The rowid is the slot number, the same number markDeleted and rewrite take.
int rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* out)
{
    *out = reinterpret_cast<Cursor*>(cursor)->current;
    return SQLITE_OK;
}

// Text is copied as UTF-8 bytes with its length. Blobs and any other type are copied as raw bytes.
void readValue(sqlite3_value* in, FieldValue& out)
{
    switch (sqlite3_value_type(in)) {
    case SQLITE_NULL: out.setNull(); break;
    case SQLITE_INTEGER: out.setInteger(sqlite3_value_int64(in)); break;
    case SQLITE_FLOAT: out.setDouble(sqlite3_value_double(in)); break;
    case SQLITE_TEXT:
        out.kind = FieldValue::Text;
        out.bytes.assign(reinterpret_cast<const char*>(sqlite3_value_text(in)), size_t(sqlite3_value_bytes(in)));
        break;
    default:
        out.kind = FieldValue::Blob;
        out.bytes.assign(static_cast<const char*>(sqlite3_value_blob(in)), size_t(sqlite3_value_bytes(in)));
        break;
    }
}

// SQLite's conventions: argc 1 is a DELETE of rowid argv[0]; a null argv[0] is an INSERT;
// otherwise it is an UPDATE of row argv[0]. Column values start at argv[2]. The writable check
// comes first, so deletes are refused too.
int update(sqlite3_vtab* vtab, int argc, sqlite3_value** argv, sqlite3_int64* newRowid)
{
    LegacyTable& t = *reinterpret_cast<Vtab*>(vtab)->table;
    return guarded(vtab, [&] {
        if (!t.writable())
            throw FileError(QStringLiteral("%1 cannot be changed: %2").arg(ShownName(t.path()), t.readOnlyReason()));
        if (argc == 1) {
            // Only the deleted flag is set, so the other rows keep their numbers.
            t.markDeleted(sqlite3_value_int64(argv[0]));
            return SQLITE_OK;
        }
        const bool insert = sqlite3_value_type(argv[0]) == SQLITE_NULL;
        // A row's number is its slot, so an INSERT cannot give one and an UPDATE cannot change it.
        // UPDATE t SET rowid=9 WHERE rowid=3 raises this error.
        if (sqlite3_value_type(argv[1]) != SQLITE_NULL
            && (insert || sqlite3_value_int64(argv[1]) != sqlite3_value_int64(argv[0])))
            throw FileError(QStringLiteral("The record number of a row of %1 cannot be chosen").arg(ShownName(t.path())));
        std::string record;
        if (insert) {
            record = t.blankRecord();
        } else {
            // An UPDATE starts from the stored record, so the columns it skips keep their bytes.
            record.resize(size_t(t.recordLength()));
            if (t.readRecords(sqlite3_value_int64(argv[0]), 1, record.data()) != 1)
                throw FileError(QStringLiteral("%1 has no record %2").arg(ShownName(t.path())).arg(sqlite3_value_int64(argv[0])));
        }
        FieldValue v;
        const int columns = int(t.fieldCount());
        // Bounded by both the field count and the values SQLite passed.
        for (int i = 0; i < columns && i + 2 < argc; ++i) {
            if (!insert && sqlite3_value_nochange(argv[i + 2]))
                continue;
            readValue(argv[i + 2], v);
            t.encode(record, size_t(i), v);
        }
        // append returns the new slot number, which SQLite takes as the rowid.
        if (insert)
            *newRowid = t.append(record);
        else
            t.rewrite(sqlite3_value_int64(argv[0]), record);
        return SQLITE_OK;
    });
}

// A table that cannot be written starts no transaction; update refuses it later with its reason.
int begin(sqlite3_vtab* vtab)
{
    return guarded(vtab, [&] {
        LegacyTable& t = *reinterpret_cast<Vtab*>(vtab)->table;
        if (t.writable())
            t.begin();
        return SQLITE_OK;
    });
}

// Nothing to do here; the table's commit does the writing.
int sync(sqlite3_vtab*) { return SQLITE_OK; }

int commit(sqlite3_vtab* vtab)
{
    return guarded(vtab, [&] {
        // Passed on whether or not begin started a transaction.
        reinterpret_cast<Vtab*>(vtab)->table->commit();
        return SQLITE_OK;
    });
}

int rollback(sqlite3_vtab* vtab)
{
    return guarded(vtab, [&] {
        reinterpret_cast<Vtab*>(vtab)->table->rollback();
        return SQLITE_OK;
    });
}

// Callbacks left unset stay null. Version 1 makes SQLite ignore members added in later versions.
sqlite3_module makeModule()
{
    sqlite3_module m{};
    m.iVersion = 1;
    // One function serves create and connect, because creating the SQL table makes no file.
    m.xCreate = connect;
    m.xConnect = connect;
    m.xBestIndex = bestIndex;
    m.xDisconnect = disconnect;
    m.xDestroy = disconnect; // dropping the SQL name leaves the file alone
    m.xOpen = open;
    m.xClose = close;
    m.xFilter = filter;
    m.xNext = next;
    m.xEof = eof;
    m.xColumn = column;
    m.xRowid = rowid;
    m.xUpdate = update;
    m.xBegin = begin;
    m.xSync = sync;
    m.xCommit = commit;
    m.xRollback = rollback;
    return m;
}

} // namespace

void RegisterLegacyModule(sqlite3* db, LegacyTableRegistry* registry)
{
    // Built once and kept for the program's life, because SQLite keeps the module pointer. The
    // registry is passed as client data with no destructor, so the connection does not own it.
    static const sqlite3_module module = makeModule();
    if (sqlite3_create_module_v2(db, LegacyModuleName, &module, registry, nullptr) != SQLITE_OK)
        throw FileError(QStringLiteral("Cannot register the legacy table module: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
}

} // namespace legacy
