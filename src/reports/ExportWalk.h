#pragma once
// TExportWalk: what every export does around walking a dataset. While it
// lives, the dataset's controls are disabled, a closed dataset is opened
// and the current record is remembered; when it ends, the dataset goes
// back to that record, its controls are enabled again and a dataset it
// opened is closed again, also when the export stopped with an error.

#include <QString>
#include <QStringList>
#include <QByteArray>

class TDataSet;

class TExportWalk {
public:
    explicit TExportWalk(TDataSet* dataSet);
    ~TExportWalk();
    TExportWalk(const TExportWalk&) = delete;
    TExportWalk& operator=(const TExportWalk&) = delete;

    // False when the dataset could not be opened: nothing is to be done.
    bool ready() const { return m_ready; }
    // Why the dataset could not be opened ("" when it is ready or absent).
    const QString& error() const { return m_error; }
    // A copy of `names`, or all the dataset's field names when null.
    QStringList fieldNames(const QStringList* names) const;

private:
    TDataSet* m_dataSet;
    bool m_ready = false;
    bool m_openedHere = false;
    QString m_error;
    QByteArray m_bookmark;
};
