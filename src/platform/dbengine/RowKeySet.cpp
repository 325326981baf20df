/*
 * Keeps the key texts and, for a number column, each number whose own text plus the 0x1f separator
 * is a key.
 */
#include "platform/dbengine/RowKeySet.h"

void RowKeySet::assign(std::unordered_set<QString> texts, int numberColumn)
{
    m_texts = std::move(texts);
    m_numbers.clear();
    m_numberColumn = numberColumn;
    if (numberColumn < 0)
        return;
    // A one-column key's text is the value's text and the separator.
    for (const QString& key : m_texts) {
        if (!key.endsWith(QChar(0x1f)))
            continue;
        const QStringView text = QStringView(key).chopped(1);
        bool ok = false;
        const qint64 number = text.toLongLong(&ok);
        // Texts such as "07" or "+7" parse but are no number's own text, so they are tested by
        // text only.
        if (ok && QString::number(number) == text)
            m_numbers.insert(number);
    }
}

void RowKeySet::clear()
{
    m_texts.clear();
    m_numbers.clear();
    m_numberColumn = -1;
}
