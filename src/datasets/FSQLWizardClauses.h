#pragma once
// The SQL wizard's choices and the query's clause lists, both ways: field
// names written as the driver needs them, the select list with its
// calculated fields, the order keys with their direction, condition lines,
// and the built statement shown with its bound values written in, so that
// the text shown runs as it stands. No widgets here.

#include <QString>
#include <QStringList>
#include <vector>

class DbConnection;
class TEnhQuery;
class TParams;

namespace sqlwiz {

// The aggregate functions offered for calculated fields, as shown.
const QStringList& CalcFunctions();
// The SQL name of a shown function ("Average" is AVG), upper case.
QString CalcFunctionSql(const QString& shown);
// The shown function of an SQL name ("avg" and "average" give "Average");
// the name with its first letter in capitals when it is none of ours.
QString CalcFunctionShown(const QString& sqlName);

// How a field or table name is written in a statement: as it is when the
// server reads it back unchanged (a plain name that is no keyword, and on
// PostgreSQL without capitals, since the server folds plain names to
// lower case), else quoted by the connection's rule. Without a connection
// such names get double quotes.
QString SqlName(const QString& name, const DbConnection* conn);
// A name as written in a clause, without its quotes.
QString UnquotedName(const QString& written);
// A table name as a FROM list writes it (each dotted part as SqlName
// writes it), and back.
QString TableSql(const QString& table, const DbConnection* conn);
QString TableFromSql(const QString& written);

// How the wizard reads and writes names in clauses. A name that is a
// field of the chosen table is written as SqlName writes it; anything else
// read from the query (a qualified name, an expression, a name of a table
// no longer chosen) is written back exactly as it was read.
struct ClauseNames {
    QStringList listed; // the fields of the chosen table
    const DbConnection* conn = nullptr;

    // The listed field a written name stands for ("" when none): a quoted
    // name must match exactly, a bare one in any case.
    QString listedName(const QString& written) const;
    // The listed field, else the text as written.
    QString read(const QString& written) const;
    QString write(const QString& name) const;
};

// What the wizard edits of a query: its five clause lists, its two mode
// flags and its statement text.
struct QueryClauses {
    QStringList select, from, where, group, order, sql;
    bool freeSql = false;
    bool freeWizard = false;

    static QueryClauses of(TEnhQuery& query);
    // Gives `query` these lists and flags (and the text when `withSql`).
    void applyTo(TEnhQuery& query, bool withSql) const;
};

// The keys of a statement's outer ORDER BY ("" without one), as a free
// query keeps them in ZOrderBy so that every rebuild writes them again.
QString OuterOrderKeys(const QString& sql);

struct CalcField {
    QString function; // as shown: "Sum", "Count", "Average"
    QString field;    // as listed
};

struct SelectChoice {
    bool showAll = true;
    QStringList fields; // the checked fields, as listed
    std::vector<CalcField> calcs;
};

// ZSelect for a choice: "*" or the fields, then one line per calculated
// field with a field: FUNCTION(FIELD) As FUNCTION_FIELD.
QStringList SelectLines(const SelectChoice& choice, const ClauseNames& names);
// The choice a ZSelect holds, against the listed field names: empty or
// "*" first is Show All; a line naming a listed field checks it; a line
// with brackets is a calculated field.
SelectChoice ReadSelectLines(const QStringList& lines, const ClauseNames& names);

struct OrderKey {
    QString field; // as listed
    bool descending = false;
};
QStringList OrderLines(const std::vector<OrderKey>& keys, const ClauseNames& names);
std::vector<OrderKey> ReadOrderLines(const QStringList& lines, const ClauseNames& names);
QStringList GroupLines(const QStringList& fields, const ClauseNames& names);

struct Condition {
    QString field; // as ClauseNames reads it; a separator line ("[OR]") alone
    QString op;
    QString value; // as stored in the line
};
// A condition line split at its first two blanks.
Condition ReadConditionLine(const QString& line, const ClauseNames& names);
// The line for a condition. Empty with `problem` set when the field cannot
// be carried by a condition line (a name with a blank in it).
QString ConditionLine(const Condition& condition, const ClauseNames& names, QString& problem);

// The offered values of a condition (the placeholder tokens among them).
const QStringList& ConditionValueChoices();
// The value stored for what the user typed: a quoted literal for a text,
// date or time field unless the operator is IS or the text is NULL, NOT
// NULL or a placeholder token.
QString StoredConditionValue(bool quotedField, const QString& op, const QString& text);
// The stored value as the value editor shows it.
QString ShownConditionValue(bool quotedField, const QString& op, const QString& value);

// The statement with each value the query bound (its "QVBIND_" parameters)
// written as a literal of the connection's dialect; other parameters stay.
QString RunnableSql(const QString& sql, const TParams& params, const DbConnection* conn);

// A file name chosen in the save dialog with the extension of its filter
// (1: ".SQL", 2: ".TXT", 3: ".SQL") when it has none or ends in a point.
QString WithDefaultExtension(const QString& path, int filterIndex);

} // namespace sqlwiz
