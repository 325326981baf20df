#pragma once
// The keys of the rows a dataset passes over while it reads its result
// again after its own changes (rows it inserted or edited, which its
// overlay shows instead). A key is the dataset's text of the row's key
// values (TDataSet::rowKey); every row read is tested, so where the key is
// one column of whole numbers a row holding a whole number is tested by
// that number, without making its text.

#include "platform/dbengine/RowStore.h"

#include <QString>
#include <unordered_set>

class RowKeySet {
public:
    // The keys, and the one key column when it holds whole numbers (-1
    // otherwise).
    void assign(std::unordered_set<QString> texts, int numberColumn);
    void clear();
    bool empty() const { return m_texts.empty(); }
    size_t size() const { return m_texts.size(); }

    // Whether the key of `row` of `store` is among them; `textOf()` gives
    // the row's key text when the number alone cannot tell.
    template <class TextOf>
    bool holds(const RowStore& store, qint64 row, TextOf textOf) const
    {
        if (m_texts.empty())
            return false;
        qint64 number;
        if (m_numberColumn >= 0 && store.wholeNumberAt(row, m_numberColumn, number))
            return m_numbers.count(number) != 0;
        return m_texts.count(textOf()) != 0;
    }

private:
    std::unordered_set<QString> m_texts;
    // The keys whose text is a number's own (as a whole number's key is
    // written): a row holding that number has that key, and no other.
    std::unordered_set<qint64> m_numbers;
    int m_numberColumn = -1;
};
