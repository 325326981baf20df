#pragma once
// What the SQL module needs of a legacy table file (dBASE/FoxPro, Paradox):
// its fields, its records as fixed-size slots numbered from 1 (the rowid),
// each field's value, and, for kinds that can be written, the changes.

#include "platform/dbengine/legacy/DbfValue.h"
#include "platform/dbengine/legacy/LegacyError.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>

namespace legacy {

class LegacyTable {
public:
    virtual ~LegacyTable() = default;

    virtual const QString& path() const = 0;
    virtual size_t fieldCount() const = 0;
    virtual QString fieldName(size_t field) const = 0;
    // The SQL type of a field, as a column declaration names it.
    virtual QString declaredType(size_t field) const = 0;
    // The fields of the table's primary key, as its header names them
    // (empty when the file keeps no key).
    virtual QStringList primaryKey() const { return {}; }
    virtual int recordLength() const = 0;
    // Record slots, deleted ones included.
    virtual int64_t recordCount() const = 0;
    // Reads the record count from the file again.
    virtual void refresh() = 0;
    // Reads up to `count` whole records from slot `first` (from 1); the
    // number read.
    virtual int64_t readRecords(int64_t first, int64_t count, char* buffer) const = 0;
    virtual bool recordDeleted(const char* record) const = 0;
    virtual void decode(const char* record, size_t field, FieldValue& out) const = 0;
    // A field that is plain ASCII text as it stands in the record (no
    // copy); false when the field needs decode().
    virtual bool asciiText(const char* record, size_t field, const char*& text, size_t& length) const
    {
        (void)record, (void)field, (void)text, (void)length;
        return false;
    }

    // --- Changes; a kind that cannot be written raises FileError saying so.
    virtual bool writable() const = 0;
    // Why a table that is not writable cannot be changed.
    virtual QString readOnlyReason() const { return QStringLiteral("it is open read-only"); }
    virtual bool inTransaction() const { return false; }
    virtual void begin() = 0;
    virtual void commit() {}
    virtual void rollback() {}
    virtual std::string blankRecord() const = 0;
    virtual void encode(std::string& record, size_t field, const FieldValue& value) = 0;
    virtual int64_t append(const std::string& record) = 0;
    virtual void rewrite(int64_t number, const std::string& record) = 0;
    virtual void markDeleted(int64_t number) = 0;
    virtual void empty() = 0;
};

} // namespace legacy
