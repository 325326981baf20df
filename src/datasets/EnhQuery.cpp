/*
 * Builds the SELECT statement of an enhanced query from its clause lists and reopens the query on
 * it. BuildSQL trims the lists and parses each WHERE line into a condition. ResolveWhereValues
 * turns bracketed tokens into clock values, or into values typed in a dialog, and buildWhere
 * writes the WHERE clause with bound parameters named after BindPrefix. ApplySQL closes, builds
 * and reopens, and puts back the previous statement and parameters when a step fails. A Follower
 * link on the query's own data source turns its open, close and scroll events into refreshes of
 * the detail queries, which are filtered by the current record's key values, and into a locate on
 * the linked dataset; posts and deletes are copied to that dataset when LinkedUpdate is set.
 * Sorting edits ZOrderBy with m_sorting set, so only the outer ORDER BY of the text is replaced.
 */
#include "datasets/EnhQuery.h"

#include "core/Util.h"

#include "datasets/BuiltStatement.h"
#include "datasets/ConditionSql.h"
#include "datasets/DBMessRes.h"
#include "datasets/FormQueryParms.h"
#include "datasets/SqlClauses.h"
#include "platform/classlib/NumberFormat.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/OrderByClause.h"
#include "platform/dbengine/SqlText.h"

#include <QApplication>
#include <algorithm>
#include <QDateTime>
#include <QScreen>

namespace {

using enhsql::EConditionError;

// The values a WHERE line may hold instead of a literal: the three Ask tokens are filled in
// through a dialog, and the rest are read from the clock or from the default date range.
enum class Token { None, AskValue, AskDate, AskTime, ThisDay, ThisTime, ThisDateTime, Yesterday, MonthBegin,
                   YearBegin, DTBeginDefault, DTEndDefault };

// Returns the token a value names, or None. A value that does not start with [ or '[ is rejected
// before any comparison is made.
Token tokenOf(const QString& value)
{
    QString v = value.trimmed();
    // Every token is written in brackets, quoted or not.
    if (!v.startsWith(QLatin1Char('[')) && !v.startsWith(QLatin1String("'[")))
        return Token::None;
    // A quoted token loses its first and last characters, so '[X]' and [X] give the same token: a
    // text of size 5 gives mid(1, 3), the three characters inside the quotes.
    if (v.startsWith(QLatin1Char('\'')))
        v = v.mid(1, v.size() - 2);
    // The table holds pointers to the DBMsg texts, so it is built once while each call compares
    // against the texts as they stand at that moment.
    static const std::pair<const QString*, Token> tokens[] = {
        {&DBMsg::TokenAskValue, Token::AskValue},         {&DBMsg::TokenAskDate, Token::AskDate},
        {&DBMsg::TokenAskTime, Token::AskTime},           {&DBMsg::TokenThisDay, Token::ThisDay},
        {&DBMsg::TokenThisTime, Token::ThisTime},         {&DBMsg::TokenThisDateTime, Token::ThisDateTime},
        {&DBMsg::TokenYesterday, Token::Yesterday},       {&DBMsg::TokenThisMonthBegin, Token::MonthBegin},
        {&DBMsg::TokenThisYearBegin, Token::YearBegin},   {&DBMsg::TokenDTBeginDefault, Token::DTBeginDefault},
        {&DBMsg::TokenDTEndDefault, Token::DTEndDefault},
    };
    for (const auto& [text, token] : tokens)
        if (v == *text)
            return token;
    return Token::None;
}

// The tokens that need a dialog row, as against those resolved without asking.
bool isAsking(Token t) { return t == Token::AskValue || t == Token::AskDate || t == Token::AskTime; }

// Capitals everywhere but inside quotes: a quoted name keeps its letters,
// which a server that folds case (PostgreSQL) tells apart.
bool changesOutsideQuotes(const QString& text)
{
    // A null quote means the scan is outside any quotes. A quote closes only on the same
    // character, so a double quote inside single quotes does not end them.
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c.toUpper() != c) {
            // The first letter that toUpper changes settles the answer; the rest of the text is
            // not read.
            return true;
        }
    }
    return false;
}

QString upperOutsideQuotes(const QString& text)
{
    // Lines in capitals already (most) are kept, not copied.
    if (!changesOutsideQuotes(text))
        return text;
    QString out = text;
    QChar quote;
    // Tracks quotes exactly as changesOutsideQuotes does, so both agree on what is inside them:
    // select "Name" from t becomes SELECT "Name" FROM T.
    for (QChar& c : out) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else {
            c = c.toUpper();
        }
    }
    return out;
}

// Trims each line, and with upper set also capitalizes it outside quotes.
void trimLines(TStringList& list, bool upper)
{
    for (int i = 0; i < list.Count(); ++i) {
        QString s = list[i].trimmed();
        if (upper)
            s = upperOutsideQuotes(s);
        // Only a line whose text changed is written back; unchanged lines are left untouched in
        // the list.
        if (s != list[i])
            list.SetStrings(i, s);
    }
}

// Walks backwards so that deleting a line does not shift the indexes still to be visited.
void deleteBlankLines(TStringList& list)
{
    for (int i = list.Count() - 1; i >= 0; --i)
        if (list[i].trimmed().isEmpty())
            list.Delete(i);
}

// One parameter's name, type and value, kept by ApplySQL so it can put the parameters back after a
// failed build or open.
struct ParamState {
    QString name;
    TFieldType type;
    Variant value;
};

} // namespace

// --- TWhereCondItem -----------------------------------------------------

QString TWhereCondItem::Line() const
{
    // Built once per condition at each statement build: one allocation.
    QString line;
    // Room for the three parts and the two spaces between them: Field "A", Operator "=" and Value
    // "1" give "A = 1", five characters.
    line.reserve(Field.size() + Operator.size() + Value.size() + 2);
    line += Field;
    line += QLatin1Char(' ');
    line += Operator;
    line += QLatin1Char(' ');
    line += Value;
    return line;
}

// A separator line is recognized by its Field alone, when it equals one of the two DBMsg separator
// texts.
bool TWhereCondItem::IsSeparator() const { return Field == DBMsg::SeparatorOr || Field == DBMsg::SeparatorAnd; }

// --- Text helpers -------------------------------------------------------

QString QuoteSQLValue(const QString& text) { return SqlQuotedText(text); }

// Swaps the first two three-character pieces of DateToStr's text and keeps four characters from
// position 6, so a text laid out as AA/BB/CCCC becomes BB/AA/CCCC. It relies on DateToStr giving
// that layout.
QString DateToSQLText(TDateTime date)
{
    const QString s = DateToStr(date);
    return s.mid(3, 3) + s.mid(0, 3) + s.mid(6, 4);
}

QString EncodeDateToSQLText(int year, int month, int day) { return DateToSQLText(EncodeDate(year, month, day)); }

// The same swap as DateToSQLText, but everything from position 6 on is kept, so the time part
// stays.
QString DateTimeToSQLText(TDateTime dateTime)
{
    const QString s = DateTimeToStr(dateTime);
    return s.mid(3, 3) + s.mid(0, 3) + s.mid(6);
}

// Trims the lines, leaves out blank ones and joins the rest with ", ": "A", "" and " B " give "A,
// B". A single line is returned trimmed, even when it is blank.
QString JoinLines(const TStringList& lines)
{
    // One line (a table, an order) is the common case: no list to join.
    if (lines.Count() == 1)
        return lines[0].trimmed();
    QStringList parts;
    for (int i = 0; i < lines.Count(); ++i) {
        const QString s = lines[i].trimmed();
        if (!s.isEmpty())
            parts << s;
    }
    return parts.join(QStringLiteral(", "));
}

// --- Following the query's own data events ------------------------------

class TEnhQuery::Follower : public TDataLink {
public:
    // A data link on a data source over the query itself. It turns the query's own data events
    // into calls to afterOpen, beforeClose and recordMaybeMoved.
    explicit Follower(TEnhQuery& query) : m_query(query) {}

    // m_wasActive filters out repeated notices: afterOpen or beforeClose runs once for each real
    // change between closed and open.
    void ActiveChanged() override
    {
        const bool active = m_query.Active();
        if (active == m_wasActive)
            return;
        m_wasActive = active;
        if (active)
            m_query.afterOpen();
        else
            m_query.beforeClose();
    }
    // Opening and closing are followed at once, also inside ApplySQL's
    // disabled controls: the details follow each open.
    bool FollowsWhileDisabled(TDataEvent event) const override { return event == TDataEvent::ActiveChange; }
    // A change or a scroll may or may not have moved the current record; recordMaybeMoved compares
    // bookmarks to decide.
    void DataSetChanged() override { m_query.recordMaybeMoved(); }
    void DataSetScrolled(int) override { m_query.recordMaybeMoved(); }

private:
    TEnhQuery& m_query;
    // Starts false, matching the closed query the link is attached to in the constructor.
    bool m_wasActive = false;
};

// The result of ResolveWhereValues for one WHERE line, kept in m_resolved at the same index as its
// entry in m_conditions.
struct TEnhQuery::ResolvedCondition {
    // Set when the line is left out of the WHERE clause: an asked line while parameters are
    // ignored, or an asked row whose operator or value was left blank.
    bool dropped = false;
    std::optional<enhsql::Operand> fixed; // a resolved token or an asked text
    std::optional<QString> asked;         // a value typed bare in the dialog
    // Starts as the line's own operator and is replaced by the operator typed in the dialog row.
    QString op; // the operator in force (asked rows may change it)
};

// --- TEnhQuery ----------------------------------------------------------

const QString TEnhQuery::BindPrefix = QStringLiteral("QVBIND_");

// Shows the parameter dialog modally and returns its result; it can be replaced so that no window
// is shown.
std::function<int(TFormQueryParms&)> TEnhQuery::ExecDialog = [](TFormQueryParms& form) { return form.exec(); };

// Declares the published properties by name, each with its getter and setter, or with the accessor
// of its string list.
QV_DEFINE_CLASS(TEnhQuery, TQuery, [](TClassBuilder<TEnhQuery>& b) {
    b.string(QStringLiteral("Caption"), &TEnhQuery::Caption, &TEnhQuery::SetCaption, std::nullopt);
    b.strings(QStringLiteral("ZSelect"), &TEnhQuery::ZSelect);
    b.strings(QStringLiteral("ZFrom"), &TEnhQuery::ZFrom);
    b.strings(QStringLiteral("ZWhere"), &TEnhQuery::ZWhere);
    b.strings(QStringLiteral("ZGroupBy"), &TEnhQuery::ZGroupBy);
    b.strings(QStringLiteral("ZOrderBy"), &TEnhQuery::ZOrderBy);
    b.boolean(QStringLiteral("FreeSQL"), &TEnhQuery::FreeSQL, &TEnhQuery::SetFreeSQL, std::nullopt);
    b.boolean(QStringLiteral("FreeWizard"), &TEnhQuery::FreeWizard, &TEnhQuery::SetFreeWizard, std::nullopt);
    b.date(QStringLiteral("DefDTFrom"), &TEnhQuery::DefDTFrom, &TEnhQuery::SetDefDTFrom, std::nullopt);
    b.date(QStringLiteral("DefDTTo"), &TEnhQuery::DefDTTo, &TEnhQuery::SetDefDTTo, std::nullopt);
    b.component(QStringLiteral("DetailQuery"), &TEnhQuery::DetailQuery, &TEnhQuery::SetDetailQuery);
    b.string(QStringLiteral("DetailIndex"), &TEnhQuery::DetailIndex, &TEnhQuery::SetDetailIndex, std::nullopt);
    b.component(QStringLiteral("DetailQuery2"), &TEnhQuery::DetailQuery2, &TEnhQuery::SetDetailQuery2);
    b.string(QStringLiteral("DetailIndex2"), &TEnhQuery::DetailIndex2, &TEnhQuery::SetDetailIndex2, std::nullopt);
    b.component(QStringLiteral("LinkedDataSet"), &TEnhQuery::LinkedDataSet, &TEnhQuery::SetLinkedDataSet);
    b.string(QStringLiteral("LinkedIndex"), &TEnhQuery::LinkedIndex, &TEnhQuery::SetLinkedIndex, std::nullopt);
    b.boolean(QStringLiteral("LinkedUpdate"), &TEnhQuery::LinkedUpdate, &TEnhQuery::SetLinkedUpdate, std::nullopt);
    b.boolean(QStringLiteral("IgnoreParams"), &TEnhQuery::IgnoreParams, &TEnhQuery::SetIgnoreParams, std::nullopt);
    b.string(QStringLiteral("WhereBoolOp"), &TEnhQuery::WhereBoolOp, &TEnhQuery::SetWhereBoolOp, std::nullopt);
    b.event(QStringLiteral("AfterSort"), &TEnhQuery::AfterSort);
})

namespace {

// Today's date. Asking the clock for the local date reads the time zone
// each time, and every query made (each one a stored window reads) asks:
// the day is kept while the clock stays within it.
TDateTime today()
{
    // Kept per thread. Starting both bounds at 0 forces a reading on the first call, because any
    // current time is at or past dayEnds.
    thread_local qint64 dayStarts = 0, dayEnds = 0; // msecs since the epoch
    thread_local TDateTime day = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The date is read again once the clock leaves the kept day, either after midnight or when the
    // clock is set back.
    if (now < dayStarts || now >= dayEnds) {
        const QDate date = QDate::currentDate();
        day = fromQDate(date);
        dayStarts = date.startOfDay().toMSecsSinceEpoch();
        // The end is the next day's start of day rather than 24 hours later, so a day that is 23
        // or 25 hours long is bounded correctly.
        dayEnds = date.addDays(1).startOfDay().toMSecsSinceEpoch();
    }
    return day;
}

} // namespace

// The default date range runs from the day before today to the day after it.
TEnhQuery::TEnhQuery(TComponent* owner) : TQuery(owner)
{
    const TDateTime today = ::today(); // one reading: both bounds around the same day
    m_defDTFrom = today - 1;
    m_defDTTo = today + 1;
    // The follower watches a data source set on this query, so it receives the query's own events
    // from the moment the query is made.
    m_follower = std::make_unique<Follower>(*this);
    m_selfSource = std::make_unique<TDataSource>();
    m_selfSource->SetDataSet(this);
    m_follower->SetDataSource(m_selfSource.get());
}

TEnhQuery::~TEnhQuery()
{
    // Closing while the base class goes must not reach the details or the
    // linked dataset any more.
    m_follower.reset();
    // The self source goes after the follower that was attached to it; after this, the free
    // notifications for the three referenced components are removed.
    m_selfSource.reset();
    for (TComponent* c : {static_cast<TComponent*>(m_detailQuery), static_cast<TComponent*>(m_detailQuery2),
                          static_cast<TComponent*>(m_linkedDataSet)})
        if (c)
            RemoveFreeNotification(c);
}

// A Clock hook, when set, replaces the system time for every token read from the clock.
TDateTime TEnhQuery::now() const { return Clock ? Clock() : Now(); }

// ApplySQL(false) reopens only a query that is open; on a closed query it only rebuilds the
// statement.
void TEnhQuery::setClause(TStringList& list, const QStringList& lines)
{
    list.Assign(lines);
    ApplySQL(false);
}

// --- References ---------------------------------------------------------

void TEnhQuery::SetDetailQuery(TEnhQuery* query)
{
    // A query that was its own detail would refresh itself on every reopen. The setter then
    // refreshes the details at once when the query is open.
    if (query == this)
        throw EDatabaseError(QStringLiteral("A query cannot be its own detail"));
    setReference(m_detailQuery, query);
    RefreshDetails();
}

void TEnhQuery::SetDetailQuery2(TEnhQuery* query)
{
    if (query == this)
        throw EDatabaseError(QStringLiteral("A query cannot be its own detail"));
    setReference(m_detailQuery2, query);
    RefreshDetails();
}

void TEnhQuery::SetDetailIndex(const QString& index)
{
    // An unchanged index returns early, so the key list is not split again and the details are not
    // refreshed.
    if (index == m_detailIndex)
        return;
    m_detailIndex = index;
    SplitFieldList(index, m_detailKeys);
    RefreshDetails();
}

void TEnhQuery::SetDetailIndex2(const QString& index)
{
    if (index == m_detailIndex2)
        return;
    m_detailIndex2 = index;
    SplitFieldList(index, m_detailKeys2);
    RefreshDetails();
}

// The linked dataset is located on the current record straight away.
void TEnhQuery::SetLinkedDataSet(TDataSet* dataSet)
{
    if (dataSet == this)
        throw EDatabaseError(QStringLiteral("A query cannot be linked to itself"));
    setReference(m_linkedDataSet, dataSet);
    SyncLinkedDataSet();
}

void TEnhQuery::SetLinkedIndex(const QString& index)
{
    if (index == m_linkedIndex)
        return;
    m_linkedIndex = index;
    SplitFieldList(index, m_linkedKeys);
    SyncLinkedDataSet();
}

// Clears any of the three references that points to a component being removed, so that the refresh
// and sync methods see null and skip it.
void TEnhQuery::Notification(TComponent* component, TOperation operation)
{
    TQuery::Notification(component, operation);
    if (operation != TOperation::Remove)
        return;
    if (component == m_detailQuery)
        m_detailQuery = nullptr;
    if (component == m_detailQuery2)
        m_detailQuery2 = nullptr;
    if (component == m_linkedDataSet)
        m_linkedDataSet = nullptr;
}

// Splits the three index texts again once loading has ended, so that each key list matches its
// loaded text.
void TEnhQuery::Loaded()
{
    TQuery::Loaded();
    SplitFieldList(m_detailIndex, m_detailKeys);
    SplitFieldList(m_detailIndex2, m_detailKeys2);
    SplitFieldList(m_linkedIndex, m_linkedKeys);
}

// Splits on semicolons and trims each piece: "A; B" gives A and B, and an empty text gives one
// empty key.
void TEnhQuery::SplitFieldList(const QString& text, TStringList& list)
{
    list.Clear();
    for (const QString& piece : text.split(QLatin1Char(';')))
        list.Add(piece.trimmed());
}

// --- Building the statement ---------------------------------------------

void TEnhQuery::ParseWhereConditions()
{
    // Rebuilt from scratch each time, one item per WHERE line, including separator lines.
    m_conditions.clear();
    for (int i = 0; i < m_zWhere.Count(); ++i) {
        auto item = std::make_unique<TWhereCondItem>();
        // Cut as views: only the three parts are made (at every build).
        const enhsql::ConditionParts parts = enhsql::SplitConditionLine(m_zWhere[i]);
        item->Field = parts.field.toString();
        item->Operator = parts.op.toString();
        item->Value = parts.value.toString();
        // A value starting with a single quote marks the line as quoted; an asked value for such a
        // line is then bound as a string.
        item->Quoted = item->Value.startsWith(QLatin1Char('\''));
        m_conditions.push_back(std::move(item));
    }
}

// Fills the spare last row and adds a new one, so one empty row always trails: with 2 rows, row 1
// is filled and the count becomes 3.
void TEnhQuery::AddAskRow(TFormQueryParms* form, const QString& field, const QString& op, const QString& typeLabel)
{
    const int row = form->RowCount() - 1;
    form->SetCell(row, TFormQueryParms::ColName, field);
    form->SetCell(row, TFormQueryParms::ColOperator, op);
    form->SetCell(row, TFormQueryParms::ColType, typeLabel);
    form->SetRowCount(row + 2);
}

namespace {
// Uses 768 when no primary screen is available.
int screenHeight()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry().height() : 768;
}
} // namespace

// Decides, for each WHERE line, whether it is kept and what value it carries. Clock tokens become
// fixed values, asked tokens get a dialog row, and the typed answers are read back after the
// dialog. Returns false only when the dialog is cancelled.
bool TEnhQuery::ResolveWhereValues()
{
    // Parsed again from the current lines, so that m_resolved can be rebuilt at the same indexes.
    ParseWhereConditions();
    m_resolved.assign(m_conditions.size(), ResolvedCondition{});
    std::vector<Token> tokens;
    bool anyAsk = false;
    bool anyClock = false;
    for (const auto& c : m_conditions) {
        // A separator line never carries a token.
        tokens.push_back(c->IsSeparator() ? Token::None : tokenOf(c->Value));
        anyAsk = anyAsk || isAsking(tokens.back());
        anyClock = anyClock || (tokens.back() != Token::None && !isAsking(tokens.back()));
    }
    std::unique_ptr<TFormQueryParms> form;
    // The dialog is made only when some line asks for a value and parameters are not ignored.
    if (anyAsk && !m_ignoreParams) {
        form = std::make_unique<TFormQueryParms>(QApplication::activeWindow());
        m_askForm = form.get();
    }
    // Declared after form, so m_askForm is cleared on every exit, exceptions included, before the
    // form itself is destroyed.
    struct ClearForm {
        TFormQueryParms*& ref;
        ~ClearForm() { ref = nullptr; }
    } clearForm{m_askForm};

    // Reading the clock costs a look at the time zone: only for the tokens.
    const TDateTime clock = anyClock ? now() : TDateTime(0);
    int year = 0, month = 0, day = 0;
    if (anyClock)
        DecodeDate(clock, year, month, day);
    // The dialog row of each asked condition, or -1 for every other line.
    std::vector<int> rowOf(m_conditions.size(), -1);
    for (size_t i = 0; i < m_conditions.size(); ++i) {
        ResolvedCondition& r = m_resolved[i];
        r.op = m_conditions[i]->Operator;
        auto fixed = [&r](const Variant& value, TFieldType type) {
            r.fixed = enhsql::Operand{enhsql::Operand::Value, value, type};
        };
        switch (tokens[i]) {
        case Token::None: break;
        case Token::AskValue:
        case Token::AskDate:
        case Token::AskTime:
            // With parameters ignored, an asked line is dropped from the WHERE clause rather than
            // sent with its token.
            if (m_ignoreParams) {
                r.dropped = true;
                break;
            }
            // The row index is taken before AddAskRow fills that row and adds a new spare one.
            rowOf[i] = form->RowCount() - 1;
            AddAskRow(form.get(), m_conditions[i]->Field, m_conditions[i]->Operator,
                      tokens[i] == Token::AskDate   ? DBMsg::TypeDate
                      : tokens[i] == Token::AskTime ? DBMsg::TypeTime
                                                    : QString());
            break;
        case Token::ThisDay: fixed(Variant::fromDateTime(DateOf(clock)), ftDate); break;
        case Token::ThisTime: fixed(Variant::fromDateTime(TimeOf(clock)), ftTime); break;
        case Token::ThisDateTime: fixed(Variant::fromDateTime(clock), ftDateTime); break;
        // Yesterday is the date part of the clock reading minus one day.
        case Token::Yesterday: fixed(Variant::fromDateTime(DateOf(clock) - 1), ftDate); break;
        // The year and month come from the same single clock reading, so both bounds fall in the
        // same month.
        case Token::MonthBegin: fixed(Variant::fromDateTime(EncodeDate(year, month, 1)), ftDate); break;
        case Token::YearBegin: fixed(Variant::fromDateTime(EncodeDate(year, 1, 1)), ftDate); break;
        // The two default-range tokens take the query's DefDTFrom and DefDTTo values.
        case Token::DTBeginDefault: fixed(Variant::fromDateTime(m_defDTFrom), ftDateTime); break;
        case Token::DTEndDefault: fixed(Variant::fromDateTime(m_defDTTo), ftDateTime); break;
        }
    }
    // Nothing to ask, so the resolved values are complete.
    if (m_ignoreParams || !form)
        return true;

    // Removes the empty row that AddAskRow leaves at the end.
    form->SetRowCount(form->RowCount() - 1); // the spare row
    form->SetFixedCols(1);
    // The height is the row count times DefaultRowHeight plus 88, capped at 40 less than the
    // screen height.
    form->resize(form->width(),
                 std::min(form->RowCount() * TFormQueryParms::DefaultRowHeight + 88, screenHeight() - 40));
    // A cancelled dialog leaves an error for ApplySQL, which then puts back the previous
    // statement.
    if (ExecDialog(*form) != QDialog::Accepted) {
        m_lastError = DBMsg::DialogCancelled;
        return false;
    }
    for (size_t i = 0; i < m_conditions.size(); ++i) {
        if (rowOf[i] < 0)
            continue;
        ResolvedCondition& r = m_resolved[i];
        const QString op = form->Cell(rowOf[i], TFormQueryParms::ColOperator).trimmed();
        const QString value = form->Cell(rowOf[i], TFormQueryParms::ColValue).trimmed();
        // A row whose operator or value is left blank drops its condition.
        if (op.isEmpty() || value.isEmpty()) {
            r.dropped = true;
            continue;
        }
        r.op = op;
        // Asked dates and times are parsed as dates, and a quoted line's answer is bound as a
        // string. Any other answer is read as if it had been written in the line itself.
        if (tokens[i] == Token::AskDate || tokens[i] == Token::AskTime)
            r.fixed = enhsql::OperandFromAskedDate(value, tokens[i] == Token::AskTime ? ftTime : ftDate);
        else if (m_conditions[i]->Quoted)
            r.fixed = enhsql::Operand{enhsql::Operand::Value, Variant(value), ftString};
        else
            r.asked = value; // read like a value written in the line
    }
    return true;
}

// Makes a marker from a counter that is raised before it is used, so the first call gives
// :QVBIND_1. The binding is stored under the name without the colon.
QString TEnhQuery::bindValue(const Variant& value, TFieldType type)
{
    QString marker;
    marker.reserve(BindPrefix.size() + 12);
    marker += QLatin1Char(':');
    marker += BindPrefix;
    marker += QString::number(++m_bindCount);
    m_bindings.emplace_back(marker.mid(1), DbParam{value, type});
    return marker;
}

// Appends the WHERE lines: the detail conditions first, then the user conditions grouped by
// separators. boundBy records, for each line, the binding that holds its single plain value, and
// reusable tells whether the statement can be kept.
bool TEnhQuery::buildWhere(QStringList& lines, std::vector<int>& boundBy, bool& reusable)
{
    if (!ResolveWhereValues())
        return false;
    // An operator other than AND or OR throws EConditionError, which BuildSQL turns into an error
    // message.
    const QString boolOp = m_whereBoolOp.trimmed().toUpper();
    if (boolOp != QLatin1String("AND") && boolOp != QLatin1String("OR"))
        throw EConditionError(DBMsg::InvalidBoolOp.arg(m_whereBoolOp));

    // Each remaining line: a separator, or a condition ready as SQL.
    struct Entry {
        bool separator;
        bool orSeparator;
        size_t condition;
    };
    std::vector<Entry> entries;
    for (size_t i = 0; i < m_conditions.size(); ++i) {
        const TWhereCondItem& c = *m_conditions[i];
        // Dropped lines and lines with no field never reach the SQL.
        if (m_resolved[i].dropped || c.Field.isEmpty())
            continue;
        if (c.IsSeparator())
            entries.push_back(Entry{true, c.Field == DBMsg::SeparatorOr, i});
        else
            entries.push_back(Entry{false, false, i});
    }
    // Separators are cleaned up so that no group is empty. The entries sep, A, sep, sep, B, sep
    // become A, sep, B.
    while (!entries.empty() && entries.front().separator)
        entries.erase(entries.begin());
    // Walks backwards, so that erasing entry i leaves entry i - 1 at the same place for the next
    // comparison.
    for (size_t i = entries.size(); i-- > 1;)
        if (entries[i].separator && entries[i - 1].separator)
            entries.erase(entries.begin() + qsizetype(i));
    while (!entries.empty() && entries.back().separator)
        entries.pop_back();
    boundBy.assign(m_conditions.size(), -1);
    // A value read from the clock or asked for is written anew each time.
    reusable = std::none_of(m_resolved.begin(), m_resolved.end(), [](const ResolvedCondition& r) {
        return r.dropped || r.fixed || r.asked;
    });
    // No condition and no detail: no WHERE clause is written at all.
    if (entries.empty() && m_detailConditions.empty())
        return true;

    // The tables' columns are read once per build, when a value could
    // name one.
    enhsql::FromColumns columns;
    // Table columns are looked up only when a database name is set, through the connection's
    // column list and identifier quoting.
    if (!DatabaseName().trimmed().isEmpty())
        columns = enhsql::FromColumns(
            JoinLines(m_zFrom),
            [this](const QString& table) {
                QStringList names;
                for (const DbColumn& c : conn().tableColumns(table))
                    names << c.name;
                return names;
            },
            [this](const QString& identifier) { return conn().quoteIdentifier(identifier); });
    const enhsql::Binder bind = [this](const Variant& value, TFieldType type) { return bindValue(value, type); };
    // An asked value takes the place of the line's value, and a fixed operand, when one is set, is
    // passed on for ConditionSql to use.
    auto conditionSql = [&](size_t index) {
        const TWhereCondItem& c = *m_conditions[index];
        const ResolvedCondition& r = m_resolved[index];
        enhsql::ConditionInput input;
        input.line = c.Line().trimmed();
        input.field = c.Field;
        input.op = r.op;
        input.value = r.asked ? *r.asked : c.Value;
        input.fixed = r.fixed;
        return enhsql::ConditionSql(input, columns, bind);
    };

    lines << QStringLiteral("WHERE (");
    for (size_t i = 0; i < m_detailConditions.size(); ++i) {
        const TDetailCondition& d = m_detailConditions[i];
        // A detail key whose master field is null is written as IS NULL, since comparing with a
        // bound null matches no row.
        QString text = d.IsNull ? d.Field + QStringLiteral(" IS NULL")
                                : d.Field + QStringLiteral(" = ") + bindValue(d.Value, d.Type);
        if (i + 1 < m_detailConditions.size())
            text += QStringLiteral(" AND");
        lines << QStringLiteral("  ") + text;
    }
    // The detail block and the user block are each kept in parentheses and joined by AND.
    if (!m_detailConditions.empty() && !entries.empty())
        lines << QStringLiteral(")   AND (");
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (e.separator) {
            // A separator closes the current group and opens the next one with OR or AND.
            lines << (e.orSeparator ? QStringLiteral("   ) OR (") : QStringLiteral("   ) AND ("));
            continue;
        }
        const size_t bound = m_bindings.size();
        QString text = QStringLiteral("  ") + conditionSql(e.condition);
        // A line is marked as reusable by its binding only when it added exactly one binding and
        // its operator is a plain comparison; boundBy then holds that binding's index.
        if (m_bindings.size() == bound + 1 && enhsql::IsPlainComparison(m_resolved[e.condition].op))
            boundBy[e.condition] = int(bound);
        // The boolean operator goes only between two conditions, never before a separator or after
        // the last line.
        if (i + 1 < entries.size() && !entries[i + 1].separator)
            text += QLatin1Char(' ') + boolOp;
        lines << text;
    }
    lines << QStringLiteral(")");
    // A value read as a column's name may read otherwise once the tables
    // change: such a statement is written anew at every build.
    reusable = reusable && !columns.Consulted();
    return true;
}

// Writes the statement into SQL() and the bound values into Params(). It reuses the statement kept
// from the previous build when the clauses allow it; otherwise it builds anew and keeps the result
// when it can be reused.
bool TEnhQuery::BuildSQL()
{
    // FROM, GROUP BY and ORDER BY are capitalized outside quotes; SELECT and WHERE are only
    // trimmed.
    trimLines(m_zSelect, false);
    trimLines(m_zWhere, false);
    trimLines(m_zFrom, true);
    trimLines(m_zGroupBy, true);
    trimLines(m_zOrderBy, true);

    // With free SQL, or while sorting, only the outer ORDER BY of the present text is replaced.
    // The WHERE clause and the parameters are left as they are.
    if (m_freeSQL || m_sorting) {
        const QString text = SQL()->Text();
        SQL()->SetText(sqltext::ReplaceOuterOrderBy(text, JoinLines(m_zOrderBy)));
        return true;
    }

    m_bindCount = 0;
    m_bindings.clear();
    // Blank WHERE lines are deleted only for the build; the saved lines are put back on every
    // path, including when an exception is thrown.
    const QStringList savedWhere = m_zWhere.toQStringList();
    deleteBlankLines(m_zWhere);
    const enhsql::BuiltStatement::Clauses clauses{&m_zSelect, &m_zFrom,   &m_zWhere,    &m_zGroupBy,
                                                  &m_zOrderBy, m_whereBoolOp, DatabaseName()};
    // A value that is a token (read from the clock or asked) is no plain
    // value: such a line is written anew.
    static const enhsql::BuiltStatement::ValueReader readValue =
        [](const QString& value) -> std::optional<enhsql::Operand> {
        if (tokenOf(value) != Token::None)
            return std::nullopt;
        return enhsql::BoundValueOperand(value);
    };
    QStringList lines;
    std::vector<std::pair<int, QString>> boundValues;
    // Reuse is tried only without detail conditions. It fills the lines and the bindings, and
    // gives the new value of each line whose bound value changed.
    if (m_detailConditions.empty() && m_built.Reuse(clauses, readValue, lines, m_bindings, boundValues)) {
        // The counter follows the reused bindings, so any further binding gets the next number.
        m_bindCount = int(m_bindings.size());
        // The parsed lines follow the lines' new values.
        if (m_conditions.size() == size_t(m_zWhere.Count())) {
            for (auto& [line, value] : boundValues) {
                TWhereCondItem& item = *m_conditions[size_t(line)];
                item.Value = std::move(value);
                item.Quoted = item.Value.startsWith(QLatin1Char('\''));
            }
        } else {
            ParseWhereConditions();
        }
        m_zWhere.Assign(savedWhere);
    } else {
        // The kept statement is discarded before a full build.
        m_built.Forget();
        lines.reserve(m_zWhere.Count() + qsizetype(m_detailConditions.size()) + 8);
        const QString select = JoinLines(m_zSelect);
        // An empty select list gives SELECT *.
        lines << QStringLiteral("SELECT ") + (select.isEmpty() ? QStringLiteral("*") : select);
        lines << QStringLiteral("FROM ") + JoinLines(m_zFrom);

        bool result = true;
        std::vector<int> boundBy;
        bool reusable = true;
        try {
            // buildWhere runs only when there is WHERE text or there are detail conditions.
            if (!m_zWhere.Text().trimmed().isEmpty() || !m_detailConditions.empty())
                result = buildWhere(lines, boundBy, reusable);
        } catch (const EConditionError& e) {
            m_lastError = e.message();
            result = false;
        } catch (...) {
            m_zWhere.Assign(savedWhere);
            throw;
        }
        if (result) {
            const QString groupBy = JoinLines(m_zGroupBy);
            if (!groupBy.isEmpty())
                lines << QStringLiteral("GROUP BY ") + groupBy;
            const QString orderBy = JoinLines(m_zOrderBy);
            if (!orderBy.isEmpty())
                lines << QStringLiteral("ORDER BY ") + orderBy;
            // A master's detail conditions are not among the clauses kept.
            if (reusable && m_detailConditions.empty()) {
                // Lines that bound no single value get -1, including every line when buildWhere
                // did not run.
                boundBy.resize(size_t(m_zWhere.Count()), -1);
                m_built.Keep(clauses, lines, m_bindings, std::move(boundBy));
            }
        }
        m_zWhere.Assign(savedWhere);
        if (!result)
            return false;
    }

    // The same text (a detail's condition on other values) leaves the
    // statement alone: only its bound values change.
    if (SQL()->toQStringList() != lines)
        SQL()->Assign(lines);
    // Each binding finds its parameter or creates it. The type is cleared before the value is set,
    // and the binding's type is given afterwards unless it is ftUnknown.
    for (const auto& [name, param] : m_bindings) {
        TParam* p = Params().FindParam(name);
        if (!p)
            p = Params().CreateParam(ftUnknown, name);
        p->SetDataType(ftUnknown);
        p->SetValue(param.value);
        if (param.type != ftUnknown)
            p->SetDataType(param.type);
    }
    return true;
}

// --- Typed parameters ---------------------------------------------------

bool TEnhQuery::isInternalParam(const QString& name) const { return name.startsWith(BindPrefix); }

// Counts the parameters whose names do not start with BindPrefix, that is, those written by the
// user.
int TEnhQuery::userParamCount() const
{
    int n = 0;
    for (int i = 0; i < ParamCount(); ++i)
        if (!isInternalParam(const_cast<TEnhQuery*>(this)->Params()[i]->Name()))
            ++n;
    return n;
}

namespace {

// An empty label for any type without its own text.
QString typeLabel(TFieldType t)
{
    switch (t) {
    case ftString: return DBMsg::TypeString;
    case ftInteger: return DBMsg::TypeInteger;
    case ftFloat: return DBMsg::TypeFloat;
    case ftDate: return DBMsg::TypeDate;
    case ftTime: return DBMsg::TypeTime;
    case ftDateTime: return DBMsg::TypeDateTime;
    default: return QString();
    }
}

// The typed text of a parameter as a value of the parameter's type; the
// text itself when it is not one.
Variant typedValue(const QString& text, TFieldType type, TFieldType& outType)
{
    // Starts as the parameter's own type and becomes ftString when the text cannot be read as that
    // type.
    outType = type;
    switch (type) {
    case ftDate:
    case ftDateTime:
    case ftTime: {
        // Dates and times go through OperandFromAskedDate, whose operand may carry a different
        // type.
        enhsql::Operand o = enhsql::OperandFromAskedDate(text, type);
        outType = o.type;
        return o.value;
    }
    case ftInteger: {
        qint64 v = 0;
        // The integer is read from the trimmed text; text that does not read as one falls through
        // to a string.
        if (TryStrToInt64(text.trimmed(), v))
            return Variant(v);
        break;
    }
    case ftFloat: {
        auto o = enhsql::OperandFromText(text);
        // Only an operand that is a value typed as float or large integer is taken, converted to a
        // double.
        if (o && o->kind == enhsql::Operand::Value && (o->type == ftFloat || o->type == ftLargeint))
            return Variant(o->value.toDouble());
        break;
    }
    default: break;
    }
    // The fallback keeps the text exactly as typed, untrimmed.
    outType = ftString;
    return Variant(text);
}

} // namespace

// Gives each user parameter a type and a starting value from its name, then asks for the values in
// a dialog unless only the two default-range parameters are present. Returns false only when the
// dialog is cancelled.
bool TEnhQuery::PrepareParams()
{
    // Sorting reuses the present parameter values, and a statement without user parameters has
    // nothing to ask.
    if (m_sorting || userParamCount() == 0)
        return true;
    std::vector<TParam*> params;
    for (int i = 0; i < ParamCount(); ++i)
        if (!isInternalParam(Params()[i]->Name()))
            params.push_back(Params()[i]);

    bool onlyDefaults = true;
    for (TParam* p : params) {
        const QString name = p->Name();
        const QChar lower = name.isEmpty() ? QChar() : name[0].toLower();
        const QChar first = name.isEmpty() ? QChar() : name[0];
        // The type follows the lowercase first letter of the name: d date, f float, i integer, k
        // date-time, t time, and anything else string.
        TFieldType type = lower == u'd'   ? ftDate
                          : lower == u'f' ? ftFloat
                          : lower == u'i' ? ftInteger
                          : lower == u'k' ? ftDateTime
                          : lower == u't' ? ftTime
                                          : ftString;
        p->SetDataType(ftUnknown);
        // Only a name starting with a lowercase d, f, i, k or t gets a starting value of its type;
        // any other name gets "*" as a string.
        switch (first.unicode()) {
        case u'd': p->SetValue(Variant::fromDateTime(EncodeDate(1990, 1, 1))); break;
        case u'f': p->SetValue(Variant(0.0)); break;
        case u'i': p->SetValue(Variant(0)); break;
        case u'k': p->SetValue(Variant::fromDateTime(EncodeDate(1990, 1, 1))); break;
        case u't': p->SetValue(Variant::fromDateTime(0.0)); break;
        default: p->SetValue(Variant(QStringLiteral("*"))); type = ftString; break;
        }
        p->SetDataType(type);
        // dDefaultDTFrom and dDefaultDTTo take the query's default range, and do not by themselves
        // cause the dialog to be shown.
        if (name == QLatin1String("dDefaultDTFrom") || name == QLatin1String("dDefaultDTTo")) {
            p->SetDataType(ftDateTime);
            p->SetValue(Variant::fromDateTime(name == QLatin1String("dDefaultDTFrom") ? m_defDTFrom : m_defDTTo));
        } else {
            onlyDefaults = false;
        }
    }
    if (m_ignoreParams || onlyDefaults)
        return true;

    TFormQueryParms form(QApplication::activeWindow());
    // m_askForm points at this dialog only while it exists; ClearForm resets it on every way out
    // of the method.
    m_askForm = &form;
    struct ClearForm {
        TFormQueryParms*& ref;
        ~ClearForm() { ref = nullptr; }
    } clearForm{m_askForm};
    form.SetFixedCols(2);
    form.SetRowCount(int(params.size()));
    for (int row = 0; row < int(params.size()); ++row) {
        TParam* p = params[size_t(row)];
        // The name is shown without its first letter, which only sets the type: dStart shows as
        // Start.
        form.SetCell(row, TFormQueryParms::ColName, p->Name().mid(1));
        form.SetCell(row, TFormQueryParms::ColType, typeLabel(p->DataType()));
        form.SetCell(row, TFormQueryParms::ColOperator, typeLabel(p->DataType()));
        QString text;
        // A value that cannot be turned into text leaves its cell blank.
        try {
            text = p->Value().toString();
        } catch (const Exception&) {
        }
        form.SetCell(row, TFormQueryParms::ColValue, text);
    }
    form.resize(form.width(), std::min(form.RowCount() * TFormQueryParms::DefaultRowHeight + 88, screenHeight() - 40));
    if (ExecDialog(form) != QDialog::Accepted) {
        m_lastError = DBMsg::DialogCancelled;
        return false;
    }
    for (int row = 0; row < int(params.size()); ++row) {
        TParam* p = params[size_t(row)];
        TFieldType type = ftString;
        // Each typed text is read as a value of the parameter's type, or is kept as a string when
        // it is not one.
        Variant value = typedValue(form.Cell(row, TFormQueryParms::ColValue), p->DataType(), type);
        p->SetDataType(ftUnknown);
        p->SetValue(value);
        p->SetDataType(type);
    }
    return true;
}

// --- Reopening ----------------------------------------------------------

bool TEnhQuery::ApplySQL(bool force)
{
    m_lastError.clear();
    // Without free SQL, an empty FROM list fails at once, before any state is changed.
    if (!m_freeSQL && JoinLines(m_zFrom).trimmed().isEmpty()) {
        m_lastError = DBMsg::NoTables;
        return false;
    }
    // The statement and the parameters are saved so that a failed build or open can put them back.
    m_previousSQL = SQL()->toQStringList();
    std::vector<ParamState> previousParams;
    for (int i = 0; i < ParamCount(); ++i)
        previousParams.push_back(ParamState{Params()[i]->Name(), Params()[i]->DataType(), Params()[i]->Value()});
    // Parameters that have since disappeared are created again under their saved names.
    auto restorePrevious = [&] {
        SQL()->Assign(m_previousSQL);
        for (const ParamState& s : previousParams) {
            TParam* p = Params().FindParam(s.name);
            if (!p)
                p = Params().CreateParam(ftUnknown, s.name);
            p->SetDataType(ftUnknown);
            p->SetValue(s.value);
            p->SetDataType(s.type);
        }
    };
    // Any Exception thrown during the build becomes the error message and a false result.
    auto build = [&]() {
        try {
            return BuildSQL() && PrepareParams();
        } catch (const Exception& e) {
            m_lastError = e.message();
            return false;
        }
    };

    bool result = true;
    // The ConfirmReopen hook is asked only for a query that is open; a refusal leaves it open and
    // unchanged.
    if (Active() && ConfirmReopen && !ConfirmReopen()) {
        m_lastError = DBMsg::ReopenRefused;
        return false;
    }
    // A forced or open query is closed, rebuilt and reopened; a closed one is only rebuilt.
    if (force || Active()) {
        // Controls are disabled only when they are not already disabled, so an outer caller's
        // disabling is not undone here.
        const bool disable = !ControlsDisabled();
        if (disable)
            DisableControls();
        // A failing close is recorded, and the build and open still go on.
        try {
            Close();
        } catch (const Exception& e) {
            m_lastError = e.message();
        }
        // After a failed build the previous statement is put back, and the query is still reopened
        // on it.
        if (!build()) {
            restorePrevious();
            result = false;
        }
        {
            TSqlWaitCursor wait;
            try {
                Open();
            } catch (const Exception& e) {
                // The first error recorded is kept in preference to the open failure.
                if (m_lastError.isEmpty())
                    m_lastError = DBMsg::OpenFailed.arg(e.message());
            }
            // When the open fails, the previous statement and parameters are put back and the
            // query is opened once more; a second failure leaves it closed.
            if (!Active()) {
                result = false;
                restorePrevious();
                try {
                    Open();
                } catch (const Exception&) {
                }
            }
        }
        if (disable)
            EnableControls();
    } else if (!build()) {
        restorePrevious();
        result = false;
    }
    // On success, any message recorded along the way, such as a failed close, is cleared.
    if (result)
        m_lastError.clear();
    return result;
}

void TEnhQuery::OpenDataSet() { Open(); }

// FROM is kept unless clearFrom is set.
void TEnhQuery::ClearSQLParts(bool clearFrom)
{
    m_zSelect.Clear();
    m_zWhere.Clear();
    m_zGroupBy.Clear();
    m_zOrderBy.Clear();
    if (clearFrom)
        m_zFrom.Clear();
}

// --- Sorting ------------------------------------------------------------

namespace {
// The sort key of a field: its name in capitals, quoted when it is not a
// plain name.
QString sortName(const TField* field)
{
    // A valid field reference with no dot is used in capitals. Any other name is quoted with inner
    // quotes doubled: a.b becomes "a.b".
    const QString upper = field->FieldName().toUpper();
    if (enhsql::IsValidFieldReference(upper) && !upper.contains(QLatin1Char('.')))
        return upper;
    QString quoted = field->FieldName();
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Index of the first line of `keys` that reads `name` and then `suffix`,
// compared as IndexOf compares (letter case ignored unless the list minds
// it), or -1. No text is put together for the comparison.
int indexOfKey(const TStringList& keys, const QString& name, QLatin1StringView suffix)
{
    // A sorted list is searched by its own IndexOf on the joined text.
    if (keys.Sorted())
        return keys.IndexOf(name + suffix);
    const Qt::CaseSensitivity cs = keys.CaseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The length is compared first, then the name part and the suffix part as views: PRICE with "
    // DESC" matches the line price desc when letter case is ignored.
    const qsizetype length = name.size() + suffix.size();
    for (int i = 0; i < keys.Count(); ++i) {
        const QStringView line(keys[i]);
        if (line.size() == length && line.left(name.size()).compare(name, cs) == 0
            && line.mid(name.size()).compare(suffix, cs) == 0)
            return i;
    }
    return -1;
}
} // namespace

// Looks for the bare name, then the name with ASC, then with DESC; only a DESC match sets
// descending.
bool TEnhQuery::sortKeyIndex(const QString& name, int& index, bool& descending) const
{
    descending = false;
    index = indexOfKey(m_zOrderBy, name, {});
    if (index < 0)
        index = indexOfKey(m_zOrderBy, name, QLatin1StringView(" ASC"));
    if (index < 0) {
        index = indexOfKey(m_zOrderBy, name, QLatin1StringView(" DESC"));
        descending = index >= 0;
    }
    return index >= 0;
}

// Lets the change callback edit ZOrderBy, and reapplies the statement only when the callback
// reports a change. The previous list is put back when the reapply fails or throws, so the list
// matches the order the rows are in.
void TEnhQuery::changeSort(const std::function<bool(int, bool, const QString&)>& change, TField* field)
{
    if (!field)
        return;
    const QString name = sortName(field);
    int index = -1;
    bool descending = false;
    sortKeyIndex(name, index, descending);
    const QStringList before = m_zOrderBy.toQStringList();
    if (!change(index, descending, name))
        return;
    // While m_sorting is set, BuildSQL only replaces the ORDER BY and PrepareParams asks nothing.
    m_sorting = true;
    bool applied = false;
    try {
        applied = ApplySQL(false);
    } catch (...) {
        m_sorting = false;
        m_zOrderBy.Assign(before);
        throw;
    }
    m_sorting = false;
    // The sort marks show the order the rows are in.
    if (!applied) {
        m_zOrderBy.Assign(before);
        return;
    }
    // AfterSort fires only after the new order has been applied.
    AfterSort(this);
}

void TEnhQuery::ToggleSortField(TField* field)
{
    // A new key is added at the end in ascending order, a DESC key becomes bare, and a bare or ASC
    // key becomes DESC: PRICE, then PRICE DESC, then PRICE again.
    changeSort(
        [this](int index, bool descending, const QString& name) {
            if (index < 0)
                m_zOrderBy.Add(name);
            else
                m_zOrderBy.SetStrings(index, descending ? name : name + QStringLiteral(" DESC"));
            return true;
        },
        field);
}

void TEnhQuery::RemoveSortField(TField* field)
{
    changeSort(
        [this](int index, bool, const QString&) {
            // A field that is not a key reports no change, so nothing is reapplied.
            if (index < 0)
                return false;
            m_zOrderBy.Delete(index);
            return true;
        },
        field);
}

// Returns -1 for a null field or a field that is not a sort key.
int TEnhQuery::GetSortFieldIndex(TField* field, bool& descending)
{
    int index = -1;
    descending = false;
    if (field)
        sortKeyIndex(sortName(field), index, descending);
    return index;
}

// --- Details and the linked dataset -------------------------------------

void TEnhQuery::refreshDetail(TEnhQuery* detail, const TStringList& keys)
{
    // Builds one condition per master key from the current record, then forces the detail to
    // rebuild and reopen on them.
    std::vector<TDetailCondition> conditions;
    for (int i = 0; i < keys.Count(); ++i) {
        const QString key = keys[i].trimmed();
        try {
            // A key that is not a valid field reference, or that names no field, is left out.
            if (!enhsql::IsValidFieldReference(key))
                continue;
            TField* f = FieldByName(key);
            TDetailCondition c;
            c.Field = key;
            c.IsNull = f->IsNull();
            if (!c.IsNull) {
                c.Value = f->Value();
                c.Type = f->DataType();
            }
            conditions.push_back(std::move(c));
        } catch (const Exception&) {
            // An unknown key is left out; the others still filter.
        }
    }
    detail->SetDetailConditions(std::move(conditions));
    // Forced, so the detail is reopened even when it is closed.
    detail->ApplySQL(true);
}

void TEnhQuery::RefreshDetails()
{
    // Nothing is refreshed while loading, while closed, or when the first detail is unset, has no
    // index or uses free SQL. The second detail is refreshed only when the first one passes these
    // checks.
    if (isLoading() || !Active() || !m_detailQuery || m_detailIndex.isEmpty() || m_detailQuery->FreeSQL())
        return;
    refreshDetail(m_detailQuery, m_detailKeys);
    if (m_detailQuery2 && !m_detailIndex2.isEmpty() && !m_detailQuery2->FreeSQL())
        refreshDetail(m_detailQuery2, m_detailKeys2);
}

// One key gives its plain value and several keys give an array of values, in key order. Old values
// are the field values from before the current edit.
Variant TEnhQuery::keyValues(const TStringList& keys, bool oldValues) const
{
    auto valueOf = [&](const QString& key) {
        TField* f = FieldByName(key.trimmed());
        return oldValues ? f->OldValue() : f->Value();
    };
    if (keys.Count() == 1)
        return valueOf(keys[0]);
    std::vector<Variant> values;
    for (int i = 0; i < keys.Count(); ++i)
        values.push_back(valueOf(keys[i]));
    return Variant::fromArray(std::move(values));
}

// The linked dataset is opened first when it is closed, then searched on the linked index with no
// locate options.
bool TEnhQuery::locateLinked(const Variant& keys)
{
    if (!m_linkedDataSet->Active())
        m_linkedDataSet->Open();
    return m_linkedDataSet->Locate(m_linkedIndex, keys, 0);
}

// Returns true only when the linked record was found. Errors are shown to the user and give false.
bool TEnhQuery::SyncLinkedDataSet()
{
    if (isLoading() || !Active() || !m_linkedDataSet || m_linkedIndex.isEmpty())
        return false;
    try {
        return locateLinked(keyValues(m_linkedKeys, false));
    } catch (const Exception& e) {
        ShowError(e.message());
        return false;
    }
}

// The bookmark is kept so that recordMaybeMoved can tell a real move. The linked dataset is synced
// only in browse state.
void TEnhQuery::afterOpen()
{
    m_opened = true;
    m_lastRecord = GetBookmark();
    RefreshDetails();
    if (State() == dsBrowse)
        SyncLinkedDataSet();
}

// With LinkedUpdate set, the linked dataset is closed too, but not while this query is being
// destroyed.
void TEnhQuery::beforeClose()
{
    m_opened = false;
    m_lastRecord.clear();
    if (m_linkedUpdate && m_linkedDataSet && !isDestroying())
        m_linkedDataSet->Close();
}

// Repeated events on the same record refresh nothing, because the bookmark has not changed.
void TEnhQuery::recordMaybeMoved()
{
    if (!m_opened || !Active())
        return;
    const TBookmark current = GetBookmark();
    if (current == m_lastRecord)
        return;
    m_lastRecord = current;
    RefreshDetails();
    if (State() == dsBrowse)
        SyncLinkedDataSet();
}

void TEnhQuery::InternalOpen()
{
    // A query that is not yet active is marked as not opened before the base open runs.
    if (!Active())
        m_opened = false;
    TQuery::InternalOpen();
}

// Copies the record to the linked dataset before posting it here: an insert appends there, and an
// edit first locates the linked record by the old key values.
void TEnhQuery::InternalPostRecord(bool inserting, const std::vector<Variant>* oldValues, std::vector<Variant>& values)
{
    if (!CachedUpdates() && m_linkedDataSet && !m_linkedIndex.isEmpty() && m_linkedUpdate) {
        TDataSet* linked = m_linkedDataSet;
        if (inserting) {
            if (!linked->Active())
                linked->Open();
            linked->Append();
        } else {
            // The record is found by the key it had before this edit, and
            // only a record that was found is changed.
            if (!locateLinked(keyValues(m_linkedKeys, true)))
                throw EDatabaseError(DBMsg::LinkedRecordNotFound.arg(
                    linked->Name().isEmpty() ? linked->ClassName() : linked->Name()));
            linked->Edit();
        }
        try {
            for (int i = 0; i < FieldCount(); ++i) {
                TField* f = Fields(i);
                // Only fields with the same name in the linked dataset receive values.
                if (TField* target = linked->FindField(f->FieldName()))
                    target->SetValue(f->Value());
            }
            linked->Post();
        } catch (...) {
            // A failure cancels the linked edit and passes on, so this query's own post does not
            // happen.
            if (linked->State() == dsEdit || linked->State() == dsInsert)
                linked->Cancel();
            throw;
        }
    }
    TQuery::InternalPostRecord(inserting, oldValues, values);
}

void TEnhQuery::InternalDeleteRecord(const std::vector<Variant>& values)
{
    // The linked record is deleted only when SyncLinkedDataSet found it.
    if (!CachedUpdates() && m_linkedUpdate && SyncLinkedDataSet())
        m_linkedDataSet->Delete();
    TQuery::InternalDeleteRecord(values);
}
