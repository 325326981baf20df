#pragma once
// SQL scripts of the console: split into statements by a tokenizer that
// knows quoted texts and names, dollar-quoted bodies, comments and trigger
// bodies, and run as a whole inside one transaction.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class TDatabase;

// The statements of a script, in order: comments removed ("--", "//" to
// the end of the line, a line that begins with "{", "/* */" nested as
// PostgreSQL nests them), trimmed, empty statements dropped. A ";" inside a
// quoted text, a quoted name ("", [] or ``), a dollar-quoted body, a
// trigger's BEGIN ... END block or a routine's BEGIN ATOMIC ... END body
// does not split. `problem`, when given, tells of a "/*" never closed
// (the statements then stop there).
QStringList SplitSqlScript(const QString& script, QString* problem = nullptr);

// Whether a statement (as SplitSqlScript gives it) is a selection.
bool IsSelectStatement(const QString& statement);

struct TScriptRunResult {
    bool ok = false;
    int executed = 0;        // statements that ran without error
    int failedStatement = 0; // 1-based; 0 when none failed
    bool commitFailed = false;
    bool transaction = false; // the statements ran inside one transaction
    bool refused = false;     // nothing ran (TransactionControlProblem)
    QString message;          // the database's message for the failure
};

// Runs the statements on a connected database inside one transaction:
// all of them, or none when one fails or the commit fails. A driver that
// refuses transactions runs them one by one, and then a failure leaves
// the statements before it done (`transaction` is false).
// Between statements the connection's wait hook runs (a window's Cancel
// panel stays live through many short statements) and `cancelled`, when
// given, is asked: true stops the run there, as a failure of the statement
// not run with the connection's cancelled message.
TScriptRunResult RunSqlScript(TDatabase& database, const QStringList& statements,
                              const std::function<bool()>& cancelled = {});

// Why the script cannot run as one transaction of its own ("" when it
// can): a statement that begins, ends or commits a transaction would keep
// or drop part of it behind the runner's back.
QString TransactionControlProblem(const QStringList& statements);

// The message shown after a run that did not succeed.
QString ScriptFailureText(const TScriptRunResult& result, int statementCount);
// The confirmation asked before a script runs.
QString ScriptConfirmText(int statementCount);

// Script files, read as every text file is (platform/classlib/TextDecoding.h):
// UTF-16 by its byte-order mark, UTF-8 when valid, else code page 1252.
QString DecodeScriptFile(const QByteArray& bytes);
