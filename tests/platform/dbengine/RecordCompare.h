#pragma once
// Comparing a dataset's current record with one taken earlier: value kind
// and value of every field (a null only by kind).

#include "platform/dbengine/DataSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline std::vector<Variant> currentRecord(TDataSet& ds)
{
    std::vector<Variant> values;
    for (int i = 0; i < ds.FieldCount(); ++i)
        values.push_back(ds.Fields(i)->Value());
    return values;
}

inline void expectSameRecord(const std::vector<Variant>& got, const std::vector<Variant>& want, TDataSet& ds, qint64 row)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t c = 0; c < got.size(); ++c) {
        const std::string where = "row " + std::to_string(row) + ", " + ds.Fields(int(c))->FieldName().toStdString();
        EXPECT_EQ(got[c].type(), want[c].type()) << where;
        if (!want[c].isNull()) {
            EXPECT_TRUE(Variant::equals(got[c], want[c]))
                << where << ": " << got[c].toString().toStdString() << " / " << want[c].toString().toStdString();
        }
    }
}
