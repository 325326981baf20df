#pragma once
// TReportDetailLink: a level of a custom report below its master, run once
// for every master record. The detail's statement is written once, on the
// first master record, with the key fields of the master's DetailIndex as
// bound parameters; every further record only sets the parameter values
// and runs the same statement again.
//
// A key field without a value links the detail records whose field is
// empty (FIELD IS NULL): that form is written for such a record, and the
// bound form again for the next record with every key set.
//
// Every key must be a field of the master: a key left out would link the
// detail by fewer fields, or by none, and print records under masters they
// do not belong to. The report checks the keys before it runs
// (DetailKeysProblem); the link refuses a key the master lacks.

#include <QString>
#include <QStringList>

class TEnhQuery;

// The keys of a DetailIndex: its pieces between ";", trimmed, empty ones
// left out.
QStringList DetailKeys(const QString& detailIndex);

// Why the keys of `detailIndex` cannot link the level `detailLevel` to the
// level above it, whose field names are `fieldsAbove` ("" when they can):
// a piece that is not a field name, or a field the level above lacks.
QString DetailKeysProblem(const QString& detailIndex, const QString& detailLevel, const QString& levelAbove,
                          const QStringList& fieldsAbove);

class TReportDetailLink {
public:
    // `keys`: the master's DetailIndex (fields separated by ";").
    TReportDetailLink(TEnhQuery& master, TEnhQuery& detail, const QString& keys);

    // False when there is nothing to link by (no key): the detail then
    // shows all its records for every master.
    bool Linked() const { return m_linked; }

    // Runs the detail for the master's current record. Raises the
    // database's error when the statement cannot be written or opened, and
    // an error naming the key when the master lacks one.
    void Rerun();

    // How often the detail's statement was written (for the run's checks).
    int Builds() const { return m_builds; }

private:
    void build(bool nullForm);
    void resolveKeys();

    TEnhQuery& m_master;
    TEnhQuery& m_detail;
    QStringList m_keys;
    bool m_linked = false;
    bool m_keysResolved = false;
    // The statement in force binds every key (no IS NULL form).
    bool m_boundForm = false;
    int m_builds = 0;
};
