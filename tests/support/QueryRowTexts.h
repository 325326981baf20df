#pragma once
// The rows a statement gives, each as its values joined by "|": a compact
// text to compare whole tables in tests.
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Query.h"

#include <QStringList>

// Null values are written as `nullText`.
inline QStringList QueryRowTexts(TDatabase& db, const QString& sql, const QString& nullText = QString())
{
    TQuery q;
    q.SetDatabaseName(db.DatabaseName());
    q.SQL()->SetText(sql);
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList values;
        for (int i = 0; i < q.FieldCount(); ++i)
            values << (q.Fields(i)->IsNull() ? nullText : q.Fields(i)->AsString());
        out << values.join(QLatin1Char('|'));
    }
    return out;
}
