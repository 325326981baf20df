#pragma once
// TEnhQuery: the SQL dataset of the program. It writes its own statement
// from five clause lists (select list, tables, condition lines, group-by
// and order-by keys) unless FreeSQL says the text is the user's, resolves
// placeholder tokens and asks values in condition lines, types and asks
// parameters, keeps two detail queries filtered on its current record and
// a linked dataset on the same record, sorts by a column (rewriting only
// the statement's outer ORDER BY) and counts its records with a COUNT over
// the statement.
//
// Condition lines are "FIELD OPERATOR VALUE" with the separator lines
// "[OR]" and "[AND]". A value that names a column of the tables in the FROM
// list (bare or after a table or its alias, in any case, as the catalog
// knows it) is written as that column, so lines such as "O.CUSTNO =
// C.CUSTNO" join. Every other value never becomes SQL text: each one is
// bound as a parameter of the statement (named QVBIND_n; these are not
// asked and not typed like the user's parameters), so a value read from a
// record, a stored definition or the user cannot change what the
// statement does. Operators come from a fixed list (comparisons, LIKE, IN,
// BETWEEN, their NOT forms, IS); a condition that breaks the rules makes
// the rebuild fail (ApplySQL answers false, LastError() names the line).

#include "datasets/BuiltStatement.h"
#include "datasets/DBUtil.h"
#include "platform/classlib/DateTime.h"
#include "platform/classlib/Event.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Query.h"

#include <functional>
#include <memory>
#include <vector>

class TFormQueryParms;

// One parsed condition line: the field, the operator and the value (each
// trimmed) and whether the value begins with a single quote.
class TWhereCondItem : public TObject {
public:
    QString Field;
    QString Operator;
    QString Value;
    bool Quoted = false;

    // Field, operator and value each separated by one blank.
    QString Line() const;
    bool IsSeparator() const;
};

// A condition a master wrote into its detail: FIELD IS NULL, or FIELD =
// the bound value.
struct TDetailCondition {
    QString Field;
    bool IsNull = false;
    Variant Value;
    TFieldType Type = ftUnknown;
};

class TEnhQuery : public TQuery {
    QV_CLASS(TEnhQuery)
public:
    // Prefix of the parameters the query binds for condition values.
    static const QString BindPrefix;

    explicit TEnhQuery(TComponent* owner = nullptr);
    ~TEnhQuery() override;

    // --- Published ---
    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& caption) { m_caption = caption; }
    // The clause lists; writing one through its setter rebuilds (ApplySQL
    // without force). The lists themselves may be filled directly and the
    // rebuild asked later.
    TStringList* ZSelect() { return &m_zSelect; }
    TStringList* ZFrom() { return &m_zFrom; }
    TStringList* ZWhere() { return &m_zWhere; }
    TStringList* ZGroupBy() { return &m_zGroupBy; }
    TStringList* ZOrderBy() { return &m_zOrderBy; }
    void SetZSelect(const QStringList& lines) { setClause(m_zSelect, lines); }
    void SetZFrom(const QStringList& lines) { setClause(m_zFrom, lines); }
    void SetZWhere(const QStringList& lines) { setClause(m_zWhere, lines); }
    void SetZGroupBy(const QStringList& lines) { setClause(m_zGroupBy, lines); }
    void SetZOrderBy(const QStringList& lines) { setClause(m_zOrderBy, lines); }
    bool FreeSQL() const { return m_freeSQL; }
    void SetFreeSQL(bool on) { m_freeSQL = on; }
    bool FreeWizard() const { return m_freeWizard; }
    void SetFreeWizard(bool on) { m_freeWizard = on; }
    TDateTime DefDTFrom() const { return m_defDTFrom; }
    void SetDefDTFrom(TDateTime v) { m_defDTFrom = v; }
    TDateTime DefDTTo() const { return m_defDTTo; }
    void SetDefDTTo(TDateTime v) { m_defDTTo = v; }
    TEnhQuery* DetailQuery() const { return m_detailQuery; }
    void SetDetailQuery(TEnhQuery* query);
    const QString& DetailIndex() const { return m_detailIndex; }
    void SetDetailIndex(const QString& index);
    TEnhQuery* DetailQuery2() const { return m_detailQuery2; }
    void SetDetailQuery2(TEnhQuery* query);
    const QString& DetailIndex2() const { return m_detailIndex2; }
    void SetDetailIndex2(const QString& index);
    TDataSet* LinkedDataSet() const { return m_linkedDataSet; }
    void SetLinkedDataSet(TDataSet* dataSet);
    const QString& LinkedIndex() const { return m_linkedIndex; }
    void SetLinkedIndex(const QString& index);
    bool LinkedUpdate() const { return m_linkedUpdate; }
    void SetLinkedUpdate(bool on) { m_linkedUpdate = on; }
    bool IgnoreParams() const { return m_ignoreParams; }
    void SetIgnoreParams(bool on) { m_ignoreParams = on; }
    const QString& WhereBoolOp() const { return m_whereBoolOp; }
    void SetWhereBoolOp(const QString& op) { m_whereBoolOp = op; }
    TEvent<TObject*> AfterSort;
    // Asked (when set) before ApplySQL closes the open query to read it
    // anew: false keeps the query open as it is, with ApplySQL answering
    // false. The owner of changes not yet written settles them here.
    // Set in code, never stored.
    std::function<bool()> ConfirmReopen;

    // --- Operations ---
    // Rebuilds the statement, asks values and parameters and reopens the
    // query when it is open or `force` is set. True when the new statement
    // is in force (and open where it was to be opened); otherwise the
    // previous statement is back (and open again where it was).
    bool ApplySQL(bool force);
    // Opens the query as it stands.
    void OpenDataSet();
    void ClearSQLParts(bool clearFrom);
    void ToggleSortField(TField* field);
    void RemoveSortField(TField* field);
    // The key's line in ZOrderBy, or -1.
    int GetSortFieldIndex(TField* field, bool& descending);
    // Why the last ApplySQL failed (empty after a success).
    const QString& LastError() const { return m_lastError; }

    // --- Steps (public for the windows and the tests) ---
    bool BuildSQL();
    void ParseWhereConditions();
    bool ResolveWhereValues();
    void AddAskRow(TFormQueryParms* form, const QString& field, const QString& op, const QString& typeLabel);
    bool PrepareParams();
    void RefreshDetails();
    bool SyncLinkedDataSet();
    static void SplitFieldList(const QString& text, TStringList& list);

    // The parsed condition lines (after ParseWhereConditions).
    const std::vector<std::unique_ptr<TWhereCondItem>>& Conditions() const { return m_conditions; }
    // The conditions written by the master's RefreshDetails.
    const std::vector<TDetailCondition>& DetailConditions() const { return m_detailConditions; }
    void SetDetailConditions(std::vector<TDetailCondition> conditions) { m_detailConditions = std::move(conditions); }
    // The SQL text before the last ApplySQL.
    const QStringList& PreviousSQL() const { return m_previousSQL; }
    // Whether the opened flag is set (details follow scrolling).
    bool OpenedFlag() const { return m_opened; }

    // The clock of the date tokens (the current time unless set).
    std::function<TDateTime()> Clock;
    // Shows an asking dialog modally and answers its result
    // (QDialog::Accepted or Rejected); tests replace it. By default the
    // dialog's exec().
    static std::function<int(TFormQueryParms&)> ExecDialog;

    void Notification(TComponent* component, TOperation operation) override;
    void Loaded() override;

protected:
    void InternalOpen() override;
    void InternalPostRecord(bool inserting, const std::vector<Variant>* oldValues,
                            std::vector<Variant>& values) override;
    // Its post may write the linked dataset too.
    bool PostWritesRecordAlone() const override { return false; }
    void InternalDeleteRecord(const std::vector<Variant>& values) override;

private:
    class Follower;
    friend class Follower;

    struct ResolvedCondition; // one condition line ready to be written
    void setClause(TStringList& list, const QStringList& lines);
    TDateTime now() const;
    QString bindValue(const Variant& value, TFieldType type);
    bool buildWhere(QStringList& whereLines, std::vector<int>& boundBy, bool& reusable);
    void afterOpen();
    void beforeClose();
    void recordMaybeMoved();
    void refreshDetail(TEnhQuery* detail, const TStringList& keys);
    bool sortKeyIndex(const QString& name, int& index, bool& descending) const;
    void changeSort(const std::function<bool(int, bool, const QString&)>& change, TField* field);
    bool locateLinked(const Variant& keyValues);
    Variant keyValues(const TStringList& keys, bool oldValues) const;
    bool isInternalParam(const QString& name) const;
    int userParamCount() const;

    QString m_caption;
    TStringList m_zSelect, m_zFrom, m_zWhere, m_zGroupBy, m_zOrderBy;
    bool m_freeSQL = false;
    bool m_freeWizard = false;
    TDateTime m_defDTFrom = 0;
    TDateTime m_defDTTo = 0;
    TEnhQuery* m_detailQuery = nullptr;
    QString m_detailIndex;
    TEnhQuery* m_detailQuery2 = nullptr;
    QString m_detailIndex2;
    TDataSet* m_linkedDataSet = nullptr;
    QString m_linkedIndex;
    bool m_linkedUpdate = false;
    bool m_ignoreParams = false;
    QString m_whereBoolOp = QStringLiteral("AND");

    QStringList m_previousSQL;
    std::vector<TDetailCondition> m_detailConditions;
    std::vector<std::unique_ptr<TWhereCondItem>> m_conditions;
    std::vector<ResolvedCondition> m_resolved;
    TStringList m_detailKeys, m_detailKeys2, m_linkedKeys;
    bool m_sorting = false;
    bool m_opened = false;
    TFormQueryParms* m_askForm = nullptr;
    QString m_lastError;
    int m_bindCount = 0;
    std::vector<std::pair<QString, DbParam>> m_bindings;
    // The statement last written from the clauses, reused while only the
    // values of its comparisons change.
    enhsql::BuiltStatement m_built;

    // Follows this query's own data events (open, close, scrolling).
    std::unique_ptr<TDataSource> m_selfSource;
    std::unique_ptr<Follower> m_follower;
    TBookmark m_lastRecord;
};

// --- Text helpers ---

// The text between two single quotes, each inner quote doubled, so that
// it stays one string literal whatever it holds.
QString QuoteSQLValue(const QString& text);
// The short date text with its first two three-character groups exchanged
// (month-first): the form shown for dates in condition texts and asked
// values.
QString DateToSQLText(TDateTime date);
QString EncodeDateToSQLText(int year, int month, int day);
QString DateTimeToSQLText(TDateTime dateTime);
// The lines trimmed, blank ones skipped, joined by ", ".
QString JoinLines(const TStringList& lines);
