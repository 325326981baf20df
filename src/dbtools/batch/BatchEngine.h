#pragma once
// The run of a batch procedure: Transfer appends one target row per source
// row, Update Target rewrites the target row whose key equals the source
// row's, Update rewrites the source rows themselves. For each row every
// relation with a target field whose condition holds writes the value of
// its transfer function.
//
// A row whose relation or post fails is cancelled, never written half
// filled, and reported in the error list with its row and relation; "Break
// on Error" stops the run there, otherwise the next row follows. The rows
// are written in one transaction where the target has them, each row under
// a savepoint so that a failed row never spoils the others; a break commits
// what was done.

#include "dbtools/batch/BatchDefinition.h"
#include "platform/classlib/Variant.h"

#include <QElapsedTimer>
#include <QStringList>
#include <functional>
#include <optional>

struct ConditionCode;
struct TransferInput;

class TDataSet;
class TField;
class TDatabase;
class TQuery;
class TTable;
class KeyedTargetWriter;

struct BatchProgress {
    int record = 0;      // rows begun so far ("Record:")
    qint64 position = 0; // progress bar position
    qint64 maximum = 0;  // progress bar maximum
    int errors = 0;      // error lines so far ("Errors:")
};

struct BatchCounters {
    int read = 0;      // source rows taken
    int written = 0;   // target rows posted
    int refused = 0;   // rows cancelled for an error
    int unmatched = 0; // Update Target: source rows whose key no target row has
    int deleted = 0;   // Empty Target: target rows deleted
};

class BatchEngine {
public:
    // The datasets the run works on; their DatabaseName is set by the
    // caller (the tool databases). The run sets their SQL and table name
    // from the definition and opens them.
    struct DataSets {
        TQuery* source = nullptr;
        TQuery* targetQuery = nullptr; // Transfer
        TTable* targetTable = nullptr; // Update Target
    };

    BatchEngine(const BatchDefinition& definition, DataSets dataSets);

    // Called when a run starts and ends, and during it a few times a
    // second: the place to repaint and to let a Break press through.
    std::function<void(const BatchProgress&)> onProgress;
    // The least time between two progress calls inside a run (0: every row).
    int progressIntervalMs = 100;
    // Rows written between two releases of the rows a target holds (a
    // target apart from the source forgets what it wrote, to keep the
    // memory of a run flat).
    int releaseWrittenEvery = 16384;

    // Runs by the definition's mode. The result is true when the run went to
    // its end without a stop; message() then or otherwise tells why not and
    // summary() how many rows were read, written and refused.
    bool Run();
    bool RunTransfer();
    bool RunUpdateTarget();
    bool RunUpdate();
    // Sets the stop flag: the run stops before its next row.
    void Break() { m_stop = true; }
    bool Stopped() const { return m_stop; }

    // Opens the source (Update: editable, else read-only) and the target
    // of the mode; false with message() set when one cannot be opened.
    bool OpenSource(bool live);
    bool OpenTarget();

    // Chooses the target table's order for the key search and tries one
    // search with the first source row.
    bool PrepareKeyLookup();
    // Whether the relation applies to the current row; a code that cannot
    // be read throws BatchValueError.
    bool EvalCondition(bool updateMode, int row, const TransferRelation& relation);
    // The value of the relation for the current row; throws BatchValueError
    // (or the engine's error) when it cannot be computed.
    Variant TransferValue(int row, const TransferRelation& relation);

    // The error lines (no line breaks inside), the counters, a message
    // that ended the run before it started, and a line telling the result.
    const QStringList& Errors() const { return m_errors; }
    const BatchCounters& Counters() const { return m_counters; }
    const QString& message() const { return m_message; }
    QString summary() const;
    // Whether the last Update Target wrote its rows straight by key (one
    // UPDATE a row) rather than through the table's keyed lookup.
    bool wroteByKey() const { return m_wroteByKey; }

    // One error message as one line: line breaks become blanks.
    static QString ErrorLine(const QString& message);

private:
    enum class Prepared { Ready, Skip };
    // Starts the run and the transaction, runs `beforeRows` (false undoes
    // everything) and the row loop, and commits.
    // With `direct` (Update Target) rows are written by key through it, not
    // through the target dataset.
    bool runWork(TDataSet& target, bool updateMode, const std::function<bool()>& beforeRows,
                 const std::function<Prepared()>& prepareRow, KeyedTargetWriter* direct = nullptr);
    bool runRows(TDataSet& target, bool updateMode, const std::function<Prepared()>& prepareRow,
                 KeyedTargetWriter* direct, int counted);
    bool emptyTarget();
    void startRun(qint64 maximum);
    // With `savepoints` each row of a server transaction stands under a
    // savepoint of its own; without, a failing row spoils the transaction
    // and the run starts again with them (see runWork).
    void beginWork(TDataSet& target, bool savepoints);
    void rollbackWork();
    bool endWork();
    std::vector<Variant> sourceKeyValues();
    bool lookupKey();
    bool directRowExists(KeyedTargetWriter& direct);
    Variant targetValue(bool updateMode, const QString& field);
    Variant transferValue(int row, const TransferRelation& relation, TField* sourceField,
                          const std::optional<double>* customNumber);
    // The parts of a relation's input that stay for the whole run, and the
    // value for one row from them.
    TransferInput transferInput(const TransferRelation& relation, const std::optional<double>* customNumber);
    Variant transferValue(TransferInput& in, int row, const TransferRelation& relation, TField* sourceField);
    bool conditionHolds(bool updateMode, const TransferRelation& relation, const ConditionCode& code);
    void addError(const QString& line);
    void progress(bool force);
    bool fail(const QString& message);

    const BatchDefinition m_def;
    DataSets m_ds;
    QString m_sourceKeyText;
    QString m_targetKeyText;
    QStringList m_sourceKeys;
    QStringList m_targetKeys;
    bool m_stop = false;
    bool m_wroteByKey = false;
    QStringList m_errors;
    BatchCounters m_counters;
    BatchProgress m_progress;
    QString m_message;
    QString m_commitNote;
    TDatabase* m_txDatabase = nullptr;
    bool m_savepoints = false;
    // A server transaction runs without savepoints until a row fails.
    bool m_spoilable = false;
    bool m_retryWithSavepoints = false;
    QElapsedTimer m_sinceProgress;
};

// The key of an open table: the fields of its first primary index, else of
// its first unique one (an expression index gives its expression with "+"
// turned into ";"); empty when it has neither.
QString DefaultKeyFields(TTable& table);
