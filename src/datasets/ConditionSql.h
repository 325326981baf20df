#pragma once
// Writing one condition line of the enhanced query as SQL: the field, an
// operator (comparisons, LIKE, NOT LIKE, IN, NOT IN, BETWEEN, NOT BETWEEN,
// IS) and its values. A value that names a column of the tables in the
// FROM list (bare, or after a table or its alias; any case) is written as
// that column, quoted as the driver quotes identifiers; every other value
// goes through the caller's binder and never becomes SQL text.

#include "datasets/SqlClauses.h"
#include "platform/classlib/Exceptions.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace enhsql {

// A condition line that cannot be used; the message names the line.
QUARVEL_EXCEPTION(EConditionError, Exception);

// The tables of a FROM list with their aliases. Their columns are read
// from the catalog the first time a value could name one, once per table.
class FromColumns {
public:
    // The columns of a table as the catalog spells them (empty when the
    // table is not known; it may raise, which counts as not known).
    using ColumnReader = std::function<QStringList(const QString& table)>;
    // An identifier quoted as the driver writes it.
    using Quoter = std::function<QString(const QString& identifier)>;

    FromColumns() = default; // no tables: no value names a column
    FromColumns(const QString& fromList, ColumnReader reader, Quoter quote);

    enum class Match { None, Column, Ambiguous };
    // Whether `text` names a column; `sql` receives how it is written (the
    // qualifier as the FROM list writes it, the column quoted).
    Match find(const QString& text, QString& sql);

    // The tables found, as "NAME" or "NAME ALIAS" (for the tests).
    QStringList describe() const;
    // Whether a value was looked up among the columns (what it named may
    // change with the tables).
    bool Consulted() const { return m_consulted; }

private:
    struct Table {
        QStringList nameParts; // unquoted
        QString nameSql;       // as written in the FROM list
        QString alias;         // unquoted; empty when none
        QString aliasSql;
        bool loaded = false;
        QStringList columns;
    };
    const QStringList& columnsOf(Table& table);
    bool qualifies(const Table& table, const QStringList& qualifier) const;
    const std::vector<Table>& tables() const;

    QString m_fromList;
    mutable std::vector<Table> m_tables;
    ColumnReader m_reader;
    Quoter m_quote;
    mutable bool m_parsed = true; // nothing to read in a list made empty
    bool m_consulted = false;
};

// One condition ready to be written.
struct ConditionInput {
    QString line;  // the line as the user wrote it, for messages
    QString field; // a field reference (checked by the caller)
    QString op;
    QString value; // the value as written, read when `fixed` is empty
    std::optional<Operand> fixed; // a resolved token or an asked text
};

// Binds a value and answers its marker in the statement.
using Binder = std::function<QString(const Variant& value, TFieldType type)>;

// The value a condition binds for `text` when it is written bare or quoted
// as a value and could name no column; nothing otherwise (a column's
// name, NULL, NOT NULL, an unclosed quote, an empty text).
std::optional<Operand> BoundValueOperand(const QString& text);

// The condition as SQL; EConditionError when it cannot be used.
QString ConditionSql(const ConditionInput& condition, FromColumns& columns, const Binder& bind);

} // namespace enhsql
