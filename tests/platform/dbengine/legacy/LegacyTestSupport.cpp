/*
 * Runs the shared machinery of the legacy table tests. An outside Python program reads the table
 * files, so results don't rest only on the engine under test. Query results are flattened to one
 * text per row, and a fixture owns a temporary folder with a database opened on it.
 * IndependentRows builds a script for RunPython, while QueryRows and ExpectEachRefused work on
 * whatever database connect last opened.
 */
#include "LegacyTestSupport.h"

#include "platform/dbengine/DbDateTime.h"
#include "platform/dbengine/Fields.h"

#include <QDir>
#include <QProcess>

QString RunPython(const QString& folder, const QString& script)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    // The system interpreter: the one python3-dbf is installed for.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import dbf, datetime, decimal\n") + script});
    // Waits up to 60 seconds. A timeout, a crash or a non-zero exit records a failure with the
    // script's standard error and gives an empty text, so the test goes on comparing against
    // nothing.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "python3-dbf failed: " << p.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList IndependentRows(const QString& folder, const QString& file)
{
    const QString script = QStringLiteral(R"(
t = dbf.Table(%1)
t.open(dbf.READ_ONLY)
def show(v):
    if v is None or v is dbf.Null: return "<null>"
    if isinstance(v, (bytes, bytearray)): return v.hex()
    if isinstance(v, datetime.datetime): return v.strftime('%Y-%m-%d %H:%M:%S')
    if isinstance(v, datetime.date): return v.isoformat()
    if isinstance(v, bool): return 'True' if v else 'False'
    if isinstance(v, str): return v.rstrip()
    if isinstance(v, float) and v == int(v): return str(int(v))
    return str(v)
for r in t:
    vals = [show(r[i]) for i in range(len(t.field_names))]
    print(('D|' if dbf.is_deleted(r) else '') + '|'.join(vals))
t.close()
)")
                               .arg(QStringLiteral("'") + file + QStringLiteral("'"));
    QString out = RunPython(folder, script);
    QStringList lines = out.split(QLatin1Char('\n'));
    // Each printed line ends in a newline, so the split leaves one empty item at the end; dropping
    // it makes an empty table give an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList QueryRows(TDatabase& db, const QString& sql)
{
    TQuery q;
    q.SetDatabaseName(db.DatabaseName());
    q.SQL()->SetText(sql);
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList values;
        for (int i = 0; i < q.FieldCount(); ++i) {
            TField* f = q.Fields(i);
            // Null is tested before the type, so a null of any type prints as <null>; text memos
            // fall through to AsString, while other blobs and bytes print as hex.
            const TFieldType t = f->DataType();
            if (f->IsNull())
                values << QStringLiteral("<null>");
            else if (IsDateTimeType(t))
                values << dbdt::toIso(f->AsDateTime(), t);
            else if (t == ftBoolean)
                values << (f->AsBoolean() ? QStringLiteral("True") : QStringLiteral("False"));
            else if (IsFloatType(t))
                values << QString::number(f->AsFloat());
            else if (IsBinaryType(t) || (IsBlobType(t) && !IsTextBlobType(t)))
                values << QString::fromLatin1(f->AsString().toLatin1().toHex());
            else
                values << f->AsString();
        }
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

void ExpectEachRefused(TDatabase& db, const std::vector<std::pair<QString, QString>>& cases)
{
    // Every statement is tried even after one was accepted, so one run reports each case that was
    // not refused.
    for (const auto& [sql, why] : cases) {
        try {
            db.Execute(sql);
            ADD_FAILURE() << "accepted: " << sql.toStdString();
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(why)) << sql.toStdString() << ": " << e.message().toStdString();
        }
    }
}

void LegacyFolder::SetUp()
{
    ASSERT_TRUE(dir.isValid());
}

// Drops the database before gtest destroys the fixture, so no connection is still open on the
// temporary folder when it is removed.
void LegacyFolder::TearDown() { db.reset(); }

void LegacyFolder::connect(bool readOnly)
{
    db.reset();
    db = std::make_unique<TDatabase>();
    // The counter gives each connection a new name, e.g. KQ_Legacy1 then KQ_Legacy2, so a
    // reconnect never reuses a name already taken.
    static int counter = 0;
    db->SetDatabaseName(QStringLiteral("KQ_Legacy%1").arg(++counter));
    db->SetDriverName(QStringLiteral("STANDARD"));
    db->SetLoginPrompt(false);
    db->Params()->Add(QStringLiteral("PATH=") + dir.path());
    db->Params()->Add(QStringLiteral("DEFAULT DRIVER=PARADOX"));
    if (readOnly)
        db->Params()->Add(QStringLiteral("OPEN MODE=READ ONLY"));
    db->Open();
}

QStringList LegacyFolder::folderEntries() const
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}
