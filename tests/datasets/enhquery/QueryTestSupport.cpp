/*
 * Provides the setup the query tests share: a SQLite file in a temporary directory, opened as
 * ENHTEST under a fixed format, queries bound to that name, and a DialogScript that replaces
 * TEnhQuery::ExecDialog with a queue of scripted answers. A DialogScript installs its handler when
 * constructed and restores the previous one when destroyed, so scripts nest by scope, and one must
 * stay alive while any query may ask. makeQuery needs SetUp to have opened ENHTEST first.
 */
#include "QueryTestSupport.h"

#include "DbTestSupport.h"

#include "platform/classlib/DateTime.h"

TFormatSettings TestFormat()
{
    TFormatSettings s = TFormatSettings::invariant();
    s.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    return s;
}

DialogScript::DialogScript() : m_previous(TEnhQuery::ExecDialog)
{
    TEnhQuery::ExecDialog = [this](TFormQueryParms& form) {
        // Counted before the answers are checked, so an unexpected dialog still shows in shown();
        // answers are used first in, first out.
        ++m_shown;
        form.show(); // runs FormShow: pickers write their values
        if (m_answers.empty()) {
            ADD_FAILURE() << "an asking dialog was shown unexpectedly";
            return int(QDialog::Rejected);
        }
        auto answer = m_answers.front();
        m_answers.erase(m_answers.begin());
        int result = answer(form);
        // Rows are read after the answer has run, so lastRows holds the filled values, and only
        // those of the most recent dialog.
        m_rows.clear();
        for (int r = 0; r < form.RowCount(); ++r)
            m_rows << QStringList{form.Cell(r, 0), form.Cell(r, 1), form.Cell(r, 2), form.Cell(r, 3)}.join(
                QStringLiteral(" | "));
        form.hide();
        return result;
    };
}

DialogScript::~DialogScript()
{
    TEnhQuery::ExecDialog = m_previous;
    EXPECT_TRUE(m_answers.empty()) << "scripted dialog answers were not used";
}

void DialogScript::acceptWith(std::vector<QString> values)
{
    m_answers.push_back([values](TFormQueryParms& form) {
        // Stops at the shorter of the values and the rows: extra values are dropped, and later
        // rows keep their defaults.
        for (int r = 0; r < int(values.size()) && r < form.RowCount(); ++r)
            form.SetCell(r, TFormQueryParms::ColValue, values[size_t(r)]);
        return int(QDialog::Accepted);
    });
}

void DialogScript::acceptWith(std::function<void(TFormQueryParms&)> fill)
{
    m_answers.push_back([fill](TFormQueryParms& form) {
        fill(form);
        return int(QDialog::Accepted);
    });
}

void DialogScript::cancel()
{
    m_answers.push_back([](TFormQueryParms&) { return int(QDialog::Rejected); });
}

void SqliteQueryTest::SetUp()
{
    format = std::make_unique<TFormatSettingsOverride>(TestFormat());
    ASSERT_TRUE(dir.isValid());
    db = std::make_unique<TDatabase>();
    db->SetDatabaseName(QStringLiteral("ENHTEST"));
    db->SetDriverName(QStringLiteral("SQLITE"));
    db->Params()->Add(QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("enh.sqlite")));
    db->SetLoginPrompt(false);
    db->SetCreateIfMissing(true);
    db->Open();
}

void SqliteQueryTest::TearDown()
{
    db.reset();
    format.reset();
}

void SqliteQueryTest::exec(const QString& sql) { db->Execute(sql); }

std::unique_ptr<TEnhQuery> SqliteQueryTest::makeQuery(const QString& from)
{
    auto q = std::make_unique<TEnhQuery>();
    q->SetDatabaseName(QStringLiteral("ENHTEST"));
    q->ZFrom()->Add(from);
    return q;
}

QStringList SqliteQueryTest::column(TDataSet& ds, const QString& field) { return ColumnTexts(ds, field); }

QStringList SqlLines(TEnhQuery& q) { return q.SQL()->toQStringList(); }

QString BoundText(TEnhQuery& q, int n)
{
    TParam* p = q.Params().FindParam(TEnhQuery::BindPrefix + QString::number(n));
    if (!p)
        return QStringLiteral("<none>");
    const Variant& v = p->Value();
    if (v.isDate())
        return FieldTypeIdent(p->DataType()) + QLatin1Char(' ') + FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), v.toDateTime());
    return FieldTypeIdent(p->DataType()) + QLatin1Char(' ') + v.toString();
}
