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

#include <QString>
#include <QStringList>

class TEnhQuery;

class TReportDetailLink {
public:
    // `keys`: the master's DetailIndex (fields separated by ";" or ",").
    TReportDetailLink(TEnhQuery& master, TEnhQuery& detail, const QString& keys);

    // False when there is nothing to link by (no key, or a detail written
    // as free SQL): the detail then shows all its records for every master.
    bool Linked() const { return m_linked; }

    // Runs the detail for the master's current record. Raises the
    // database's error when the statement cannot be written or opened.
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
