/*
 * Brackets an export's record walk. The constructor disables the dataset's controls, opens it when
 * closed and saves the current bookmark. The destructor undoes this.
 */
#include "reports/ExportWalk.h"

#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/DataSet.h"

TExportWalk::TExportWalk(TDataSet* dataSet) : m_dataSet(dataSet)
{
    if (m_dataSet == nullptr)
        return;
    m_dataSet->DisableControls();
    if (!m_dataSet->Active()) {
        try {
            m_dataSet->Open();
        } catch (const Exception& e) {
            m_error = e.message();
            m_dataSet->EnableControls();
            // Clearing the pointer makes the destructor do nothing, since controls are already
            // enabled and ready() stays false.
            m_dataSet = nullptr;
            return;
        }
        m_openedHere = true;
    }
    m_bookmark = m_dataSet->GetBookmark();
    m_ready = true;
}

TExportWalk::~TExportWalk()
{
    if (m_dataSet == nullptr)
        return;
    try {
        // A dataset opened here is closed, not repositioned. Otherwise it returns to the saved
        // record only if that bookmark is still valid.
        if (m_openedHere)
            m_dataSet->Close();
        else if (!m_bookmark.isEmpty() && m_dataSet->BookmarkValid(m_bookmark))
            m_dataSet->GotoBookmark(m_bookmark);
    } catch (const Exception&) {
        // The export's own result stands; the position is only a courtesy.
    }
    // This is outside the try, so controls come back even when Close or GotoBookmark throws.
    m_dataSet->EnableControls();
}

QStringList TExportWalk::fieldNames(const QStringList* names) const
{
    if (names != nullptr)
        return *names;
    return m_dataSet != nullptr ? m_dataSet->FieldNames() : QStringList();
}
