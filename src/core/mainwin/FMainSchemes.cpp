// Window schemes: which child windows are open, where, and in which state,
// kept in a project object and reopened from it.
//
// Stored form (StreamHolder's stream): a 32-bit little-endian byte count,
// that many code-page-1252 bytes of lines (one per window, in window order,
// each ended by CR LF, see SchemeLine.h), then each window's record written
// by its SaveState, in the same order. Records carry no length: a window
// that cannot be opened again leaves its record unread, and the windows
// after it are given no record rather than another window's.
#include "core/mainwin/FMain.h"

#include "core/MessRes.h"
#include "core/StreamHL.h"
#include "core/childwin/FChlVoid.h"
#include "core/childwin/LayerServices.h"
#include "core/mainwin/SchemeLine.h"
#include "core/project/NVXPrj.h"
#include "core/mainwin/FRenObj.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/StringList.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/DataSet.h"

#include <QBuffer>
#include <QtEndian>

namespace {

const QStringList& specialClasses()
{
    static const QStringList names{QStringLiteral("TFormNVXChildMixer"), QStringLiteral("TFormNVXChildGraphic"),
                                   QStringLiteral("TFormNVXChildCalcFields"),
                                   QStringLiteral("TFormNVXChildStatistics"), QStringLiteral("TFormNVXChildRecGroup")};
    return names;
}

const QStringList& objectClasses()
{
    static const QStringList names{QStringLiteral("TFormNVXChildTable"), QStringLiteral("TFormNVXChildQuery"),
                                   QStringLiteral("TFormNVXChildCustom"), QStringLiteral("TFormNVXChildDataForm")};
    return names;
}

// Sets Loading on the restored windows for its lifetime, whatever happens
// while they read their records.
class TLoadingGuard {
public:
    explicit TLoadingGuard(const QList<QPointer<TFormNVXChildVoid>>& windows) : m_windows(windows)
    {
        for (const auto& w : m_windows)
            if (w)
                w->Loading = true;
    }
    ~TLoadingGuard()
    {
        for (const auto& w : m_windows)
            if (w)
                w->Loading = false;
    }
    TLoadingGuard(const TLoadingGuard&) = delete;
    TLoadingGuard& operator=(const TLoadingGuard&) = delete;

private:
    QList<QPointer<TFormNVXChildVoid>> m_windows;
};

// The first query of a table or query window is reopened before the
// windows read their records.
void reopenFirstQuery(TFormNVXChildVoid* window)
{
    for (int i = 0; i < window->ComponentCount(); ++i) {
        auto* dataSet = dynamic_cast<TDataSet*>(window->Components(i));
        if (!dataSet)
            continue;
        try {
            if (LayerServices().ReopenQuery)
                LayerServices().ReopenQuery(dataSet);
            else
                dataSet->Open();
        } catch (...) {
            // The window shows its query's failure itself.
        }
        return;
    }
}

// Calls a handler that a window of a higher layer publishes by name.
void callPublished(TFormNVXChildVoid* window, const QString& handler)
{
    const std::any* found = window->findHandler(handler);
    if (const auto* call = found ? std::any_cast<std::function<void(TObject*)>>(found) : nullptr)
        (*call)(window);
}

} // namespace

TStreamHolder* TFormNorvexMain::EditSchemeObject(QString& name, QString& description, bool existing)
{
    m_streamHolder->SetDataSize(0);
    const QString title = existing ? Msg::TitleNewObject + QStringLiteral(" - ") + name : Msg::TitleNewObject;
    const auto edit = EditNameAndDescription ? EditNameAndDescription : &TFormRenObject::Execute;
    if (!edit(title, name, description))
        return nullptr;
    SaveScheme();
    return m_streamHolder;
}

void TFormNorvexMain::SaveScheme()
{
    THourglassCursor busy;
    // Built apart first: a window that fails to write its record leaves the
    // holder as it was.
    m_schemeLines->Clear();
    const QList<TFormNVXChildVoid*> children = MDIChildren();
    for (TFormNVXChildVoid* child : children)
        m_schemeLines->Add(SchemeLineText(
            {child->ClassName(), child->Caption(), child->Left(), child->Top(), child->Width(), child->Height()}));
    qsizetype bad = -1;
    const std::optional<QByteArray> text = cp1252::encode(m_schemeLines->Text(), &bad);
    if (!text)
        throw EWriteError(QStringLiteral("A window caption holds a character that a scheme cannot store."));
    QBuffer& work = *m_schemeStream;
    work.buffer().clear();
    work.seek(0);
    char count[4];
    qToLittleEndian<qint32>(qint32(text->size()), count);
    work.write(count, 4);
    work.write(*text);
    for (TFormNVXChildVoid* child : children)
        child->SaveState(work);
    QBuffer* holder = m_streamHolder->GetStream();
    if (holder->write(work.data()) != work.data().size())
        throw EWriteError(QStringLiteral("Stream write error"));
    work.buffer().clear();
    work.seek(0);
    ShowMessage(Msg::SchemeSaved);
}

void TFormNorvexMain::OpenSchemeObject(TNorvexObject* object)
{
    if (!object)
        return;
    if (!loadStoredHolder(object))
        return;
    RestoreScheme();
}

void TFormNorvexMain::RestoreScheme()
{
    QIODevice& stream = *m_streamHolder->GetStream();
    char count[4];
    if (stream.read(count, 4) != 4)
        throw EReadError(QStringLiteral("The window scheme is damaged: its list of windows is missing."));
    const qint32 size = qFromLittleEndian<qint32>(count);
    if (size < 0 || size > stream.bytesAvailable())
        throw EReadError(QStringLiteral("The window scheme is damaged: its list of windows runs past its end."));
    m_schemeLines->SetText(cp1252::decode(stream.read(size)));
    // Every line is read before anything changes: the open windows go only
    // once the whole scheme is known to be readable.
    const int lineCount = m_schemeLines->Count();
    QList<std::optional<TSchemeLine>> lines(lineCount);
    for (int i = 0; i < lineCount; ++i) {
        lines[i] = ParseSchemeLine(m_schemeLines->Strings(i));
        if (!lines[i])
            throw EReadError(QStringLiteral("The window scheme is damaged: its line %1 (\"%2\") names no window.")
                                 .arg(i + 1)
                                 .arg(m_schemeLines->Strings(i).left(80)));
    }
    // The open windows go only now (and all of them: changes a window
    // could not store keep it open, and then nothing is restored).
    if (!CloseAllChildren())
        return;

    // Opened from the last line to the first, so that the window of the
    // first line ends first in window order again.
    QList<QPointer<TFormNVXChildVoid>> windows(lineCount);
    for (int i = lineCount - 1; i >= 0; --i) {
        TFormNVXChildVoid* window = nullptr;
        try {
            window = RestoreSchemeWindow(lines[i]->className, lines[i]->caption, lines[i]->left, lines[i]->top,
                                         lines[i]->width, lines[i]->height);
        } catch (const Exception&) {
            window = nullptr;
        }
        // Two lines naming one object would read two records into one window.
        if (window && !windows.contains(QPointer<TFormNVXChildVoid>(window)))
            windows[i] = window;
    }

    TLoadingGuard loading(windows);
    for (const auto& window : windows)
        if (window && window->IsKindOf(QStringLiteral("TFormNVXChildDataSet")))
            reopenFirstQuery(window);
    // Records are read in line order; they stop at the first window that did
    // not open, whose record cannot be told apart from the next one's.
    for (int i = 0; i < lineCount; ++i) {
        if (!windows[i]) {
            ShowMessage(QStringLiteral("The window \"%1\" of the scheme cannot be opened: the windows after it "
                                       "keep their first state.")
                            .arg(lines[i]->caption));
            break;
        }
        windows[i]->LoadState(stream);
    }
    // Analysis modules read their data again once every window is back.
    for (const auto& window : windows)
        if (window && window->IsKindOf(QStringLiteral("TFormNVXChildCustom")))
            try {
                callPublished(window, QStringLiteral("RefreshAll"));
            } catch (const Exception& e) {
                ShowWarning(window->Caption() + QStringLiteral(": ") + e.message());
            }
}

TFormNVXChildVoid* TFormNorvexMain::RestoreSchemeWindow(const QString& className, const QString& caption, int left,
                                                        int top, int width, int height)
{
    TFormNVXChildVoid* window = nullptr;
    if (specialClasses().contains(className))
        window = NewSpecialChild(className);
    else if (objectClasses().contains(className))
        window = OpenObjectByCaption(this, caption, false);
    if (!window)
        return nullptr;
    window->SetCaption(caption);
    window->SetBounds(left, top, width, height);
    return window;
}
