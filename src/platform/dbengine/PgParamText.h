#pragma once
// How the PostgreSQL driver hands one bound value to the server: its bytes,
// the type it names for them (0: the column's own type decides, reading the
// text as typed) and whether the bytes are binary. Statements and COPY rows
// both take their values from here, so a row written either way is the same.

#include "platform/dbengine/Driver.h"

#include <QByteArray>

struct PgParamText {
    bool null = false;
    unsigned type = 0;   // type oid named for the value; 0 for none
    bool binary = false; // the bytes are the binary form (bytea)
};

// Writes the value's bytes over `out`.
PgParamText PgEncodeParam(const DbParam& param, QByteArray& out);

// Type oids the writers compare a value's named type with.
namespace pgoid {
enum : unsigned { Bool = 16, Bytea = 17, Date = 1082, Time = 1083, Timestamp = 1114 };
}
