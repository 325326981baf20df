#pragma once
// A value read from or written to a field of a legacy table: the few
// kinds SQL knows. Text is UTF-8, dates and times ISO 8601 text.

#include <cstdint>
#include <string>

namespace legacy {

struct FieldValue {
    enum Kind : uint8_t { Null, Integer, Double, Text, Blob };
    Kind kind = Null;
    int64_t integer = 0;
    double real = 0;
    std::string bytes; // Text (UTF-8) and Blob

    void setNull() { kind = Null; }
    void setInteger(int64_t v) { kind = Integer, integer = v; }
    void setDouble(double v) { kind = Double, real = v; }
};

} // namespace legacy
