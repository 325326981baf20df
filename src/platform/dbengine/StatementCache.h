#pragma once
// A small least-recently-used table of prepared statements keyed by their
// SQL text, shared by the drivers. The driver says how a statement is given
// back to the database when it leaves the table (evicted or cleared).

#include <QHash>
#include <QString>
#include <functional>
#include <list>
#include <utility>

template <class Statement>
class StatementCache {
public:
    using Dispose = std::function<void(Statement&)>;

    StatementCache(int capacity, Dispose dispose) : m_capacity(capacity), m_dispose(std::move(dispose)) {}
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The statement of `key`, now the most recently used; nullptr when absent.
    Statement* find(const QString& key)
    {
        // A statement run over and over (rows written one by one) is found
        // without hashing its text when the caller passes the same string:
        // the key kept here shares it, so it cannot have changed.
        if (!m_entries.empty()) {
            const QString& front = m_entries.front().first;
            if (front.constData() == key.constData() && front.size() == key.size())
                return &m_entries.front().second;
        }
        auto it = m_index.constFind(key);
        if (it == m_index.constEnd())
            return nullptr;
        m_entries.splice(m_entries.begin(), m_entries, *it);
        // The caller's copy of the text from now on, so that its next
        // calls take the way above.
        m_entries.front().first = key;
        return &m_entries.front().second;
    }

    // The most recently used statement when `key` is the very string it was
    // last found or added by (no hashing, no reordering); else nullptr.
    Statement* frontIfSame(const QString& key)
    {
        if (m_entries.empty())
            return nullptr;
        const QString& front = m_entries.front().first;
        return front.constData() == key.constData() && front.size() == key.size() ? &m_entries.front().second : nullptr;
    }

    // Adds a statement (the key must be absent), giving back the least
    // recently used one when the table is full.
    Statement& insert(const QString& key, Statement statement)
    {
        while (!m_entries.empty() && int(m_entries.size()) >= m_capacity) {
            m_index.remove(m_entries.back().first);
            Statement last = std::move(m_entries.back().second);
            m_entries.pop_back();
            m_dispose(last);
        }
        m_entries.emplace_front(key, std::move(statement));
        m_index.insert(key, m_entries.begin());
        return m_entries.front().second;
    }

    void erase(const QString& key)
    {
        auto it = m_index.find(key);
        if (it == m_index.end())
            return;
        auto entry = *it;
        m_index.erase(it);
        Statement s = std::move(entry->second);
        m_entries.erase(entry);
        m_dispose(s);
    }

    void clear()
    {
        m_index.clear();
        std::list<std::pair<QString, Statement>> entries;
        entries.swap(m_entries);
        for (auto& e : entries)
            m_dispose(e.second);
    }

    int size() const { return int(m_entries.size()); }

private:
    using Entries = std::list<std::pair<QString, Statement>>;
    int m_capacity;
    Dispose m_dispose;
    Entries m_entries;
    QHash<QString, typename Entries::iterator> m_index;
};
