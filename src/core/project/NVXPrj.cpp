/*
 * Keeps a project as a tree of nodes, each of which may carry a TNorvexObject with a description,
 * settings bytes and a layout, and mirrors that tree in a menu. Saving writes a header, the tree's
 * text as the own object's settings, then one record per stored node, packs the result, optionally
 * enciphers it and replaces the file in one step. Loading runs the same path backwards through a
 * size-limited unpacking reader: it rebuilds the tree from its text, reads the root's security
 * settings, asks for a password, and only then reads the remaining records. Layouts go to a
 * separate packed file whose records follow the same node order. forEachStoredNode fixes that
 * order for saving and counting, readRecords repeats it by hand, and a six-character Rights string
 * set by CheckPassword gates adding, deleting and saving.
 */
#include "core/project/NVXPrj.h"

#include "core/Crypter.h"
#include "core/MessRes.h"
#include "core/Util.h"
#include "core/project/ProjectSecurity.h"
#include "core/project/UnpackReader.h"
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>
#include <QTreeWidget>
#include <QtEndian>

#include <unistd.h>

namespace {

const QString& kTables = Msg::FolderTables;
const QString& kQueries = Msg::FolderQueries;
const QString& kScripts = Msg::FolderSQLScripts;
// Separates the stored password from the rights in a user line of the security settings, as in
// NAME=stored§11010; the last such sign in the line is the one used.
const QChar kSection(0x00A7);

// Writes the value as four little-endian bytes and throws EWriteError on a short write, so a
// record is never half-written silently.
void writeInt32(QIODevice& stream, qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    if (stream.write(bytes, 4) != 4)
        throw EWriteError(QStringLiteral("Stream write error"));
}

void writeBytes(QIODevice& stream, const QByteArray& bytes)
{
    if (stream.write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("Stream write error"));
}

// The most bytes a record may still claim: what the unpacking reader may
// still hand out, or what an in-memory stream still holds.
qint64 recordRoom(QIODevice& stream)
{
    // The unpacking reader cannot know how much unpacked data remains, so its own limit is used
    // instead of bytesAvailable.
    if (const auto* unpacking = dynamic_cast<const TUnpackReader*>(&stream))
        return unpacking->RemainingLimit();
    return stream.bytesAvailable();
}

// Reads `size` bytes in pieces, so that memory grows with the bytes that
// are really there rather than with the size a record claims.
QByteArray readRecordBytes(QIODevice& stream, qint32 size)
{
    // With pieces of 1 MiB, a record that claims 3 MiB while only 10 bytes remain stops after one
    // 10-byte read, because the next read returns empty; the caller then sees the size mismatch.
    constexpr qint64 kPiece = 1 << 20;
    QByteArray bytes;
    while (bytes.size() < size) {
        const qint64 want = std::min<qint64>(kPiece, size - bytes.size());
        const QByteArray piece = stream.read(want);
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    return bytes;
}

// Reads a 32-bit length and that many bytes, refusing a length that runs
// past the end of the data or past what a project may hold.
QByteArray readSizedBlock(QIODevice& stream)
{
    char bytes[4];
    if (stream.read(bytes, 4) != 4)
        throw EReadError(Msg::ProjectDamaged + QStringLiteral(" A record is cut short."));
    // A negative value here is a damaged length, since the four bytes are read as signed.
    const qint32 size = qFromLittleEndian<qint32>(bytes);
    if (size < 0 || size > recordRoom(stream))
        throw EReadError(Msg::ProjectDamaged + QStringLiteral(" A record is longer than the file can hold."));
    QByteArray data = readRecordBytes(stream, size);
    if (data.size() != size)
        throw EReadError(Msg::ProjectDamaged + QStringLiteral(" A record is cut short."));
    return data;
}

// Only the text after the last dot of the file name is replaced: "x/p.nvx" becomes "x/p.QVP", and
// a dot in the folder, as in "a.b/c", is left alone, giving "a.b/c.QVP".
QString changeExtension(const QString& path, const QString& extension)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString folder = path.left(path.size() - name.size());
    return folder + base + extension;
}

} // namespace

// ---------------------------------------------------------------------------
// TNorvexObject

void TNorvexObject::SaveObject(QIODevice& stream) const
{
    // A record is two length-prefixed blocks, description then settings; LoadObject reads them
    // back in the same order.
    const QByteArray description = cp1252::encodeChecked(Description);
    writeInt32(stream, qint32(description.size()));
    writeBytes(stream, description);
    writeInt32(stream, qint32(Settings.size()));
    writeBytes(stream, Settings);
}

// Throws EReadError for a length that is negative, larger than the remaining room, or cut short.
void TNorvexObject::LoadObject(QIODevice& stream)
{
    Description = cp1252::decode(readSizedBlock(stream));
    Settings = readSizedBlock(stream);
}

// An oversized layout is dropped from the object itself and written as an empty record, so the
// file never holds a layout the loader would discard.
void TNorvexObject::SaveObjectLayout(QIODevice& stream)
{
    if (Layout.size() > kMaxLayoutSize)
        Layout.clear();
    writeInt32(stream, qint32(Layout.size()));
    writeBytes(stream, Layout);
}

// Unlike LoadObject, this reports failure by returning false. A record larger than kMaxLayoutSize
// is still read in full so that the next record starts in step, but it leaves Layout empty and
// still counts as success.
bool TNorvexObject::LoadObjectLayout(QIODevice& stream)
{
    Layout.clear();
    char bytes[4];
    if (stream.read(bytes, 4) != 4)
        return false;
    const qint32 size = qFromLittleEndian<qint32>(bytes);
    if (size < 0 || size > recordRoom(stream))
        return false;
    const QByteArray data = readRecordBytes(stream, size);
    if (data.size() != size)
        return false;
    if (size <= kMaxLayoutSize)
        Layout = data;
    return true;
}

// ---------------------------------------------------------------------------
// TNorvexProject: construction and state

TNorvexProject::TNorvexProject(QTreeWidget* tree, MirrorClick mirrorClick, QWidget* mainWindow, QMenu* mirrorMenu)
    : m_tree(tree), m_mirrorClick(std::move(mirrorClick)), m_mainWindow(mainWindow), m_menu(mirrorMenu)
{
    // rootNode adds an empty top-level node when the tree has none, so Root exists whenever there
    // is a tree.
    Root = rootNode();
}

TNorvexProject::~TNorvexProject()
{
    // The objects belong to the tree's nodes; ClearProject frees them, so a
    // model destroyed with a project open must free them too.
    if (m_tree)
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
            freeObjects(asTreeNode(m_tree->topLevelItem(i)));
}

const QStringList& TNorvexProject::FolderTexts()
{
    // The seven folder texts in the same positions as folders() and assignFolders;
    // readPlainProject renames a loaded file's folders by this order.
    static const QStringList texts{Msg::FolderDataBases, Msg::FolderDataForms, Msg::FolderAnalysisModules,
                                   Msg::FolderReports,   Msg::FolderBatches,   Msg::FolderSchemes,
                                   Msg::FolderExternModules};
    return texts;
}

int TNorvexProject::ImageOfFolderText(const QString& folderText)
{
    static const QStringList order{Msg::FolderDataBases, kTables,       kQueries,
                                   kScripts,            Msg::FolderDataForms, Msg::FolderAnalysisModules,
                                   Msg::FolderReports,  Msg::FolderBatches,   Msg::FolderSchemes,
                                   Msg::FolderExternModules};
    // The image is the text's position after ImgDatabase: kTables gives ImgDatabase + 1 and
    // Msg::FolderReports gives ImgDatabase + 6; a text not in the list gives ImgOther.
    const int i = int(order.indexOf(folderText));
    return i < 0 ? ImgOther : ImgDatabase + i;
}

TTreeNode* TNorvexProject::rootNode() const
{
    if (!m_tree)
        return nullptr;
    // Reading the root can therefore change the tree by adding a node.
    if (m_tree->topLevelItemCount() == 0)
        m_tree->addTopLevelItem(new TTreeNode());
    return asTreeNode(m_tree->topLevelItem(0));
}

std::array<TTreeNode*, 7> TNorvexProject::folders() const
{
    return {DataBases, DataForms, AnalysisModules, Reports, Batches, Schemes, ExternalModules};
}

bool TNorvexProject::IsOpen() const
{
    // A project counts as open only once the root carries an object, which NewProject and
    // readRecords attach.
    return Root && Root->Data() != nullptr;
}

TNorvexObject* TNorvexProject::ObjectOfNode(const TTreeNode* node) const
{
    return node ? dynamic_cast<TNorvexObject*>(node->Data()) : nullptr;
}

TNorvexObject* TNorvexProject::attachObject(TTreeNode* node)
{
    // Any earlier object of the node is deleted, so a pointer to it held elsewhere no longer
    // points at an object.
    delete node->Data();
    auto* object = new TNorvexObject;
    node->SetData(object);
    return object;
}

void TNorvexProject::freeObjects(TTreeNode* node)
{
    if (!node)
        return;
    // The nodes themselves stay; only their objects are freed, all the way down.
    delete node->Data();
    node->SetData(nullptr);
    for (int i = 0; i < node->Count(); ++i)
        freeObjects(node->Item(i));
}

void TNorvexProject::ResetRights()
{
    CurrentUser.clear();
    EnteredPassword.clear();
    // With no user chosen every right is granted; CheckPassword narrows this when the project asks
    // for a password.
    Rights = QStringLiteral("111111");
}

bool TNorvexProject::HasRight(int n) const
{
    // Rights are numbered from 1: with "101", right 1 holds, right 2 does not, and right 4 does
    // not because the string is shorter.
    return n >= 1 && n <= 6 && n <= Rights.size() && Rights[n - 1] == QLatin1Char('1');
}

void TNorvexProject::ClearProject()
{
    Root = rootNode();
    if (m_tree) {
        // Objects are freed before the nodes go, since removing a node does not free its object.
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
            freeObjects(asTreeNode(m_tree->topLevelItem(i)));
        // Only the first node stays, as the empty root.
        while (m_tree->topLevelItemCount() > 1)
            delete m_tree->takeTopLevelItem(m_tree->topLevelItemCount() - 1);
    }
    if (Root) {
        // The root's children no longer carry objects at this point, so deleting them frees
        // nothing twice.
        qDeleteAll(Root->takeChildren());
        Root->SetText(QString());
    }
    DataBases = DataForms = AnalysisModules = Reports = Batches = Schemes = ExternalModules = nullptr;
    Modified = false;
    Name = Msg::ProjectNoName;
    FileName.clear();
    ClearMenu();
    SecuritySettings.Clear();
    OwnObject = TNorvexObject();
    ResetRights();
    LocalSave = false;
    LocalPath.clear();
    m_storedTreeText.clear();
}

bool TNorvexProject::NewProject(const QString& name)
{
    ClearProject();
    // A name that is empty or only spaces gives the default name.
    Name = name.trimmed().isEmpty() ? Msg::ProjectNoName : name;
    FileVersion = ProgramVersion;
    FileLanguage = ProgramLanguage;
    Header = TProjectHeader();
    // Fetched again because ClearProject may have left the tree empty of nodes.
    Root = rootNode();
    if (m_tree)
        m_tree->setUpdatesEnabled(false);
    qDeleteAll(Root->takeChildren());
    Root->SetText(Name);
    Root->SetImages(ImgRoot);
    for (const QString& text : FolderTexts())
        Root->AddChild(text)->SetImages(ImgFolder);
    // The seven folders must already be under the root, since the folder members are taken from
    // the root's children by position.
    assignFolders();
    // Attaching the root object is what makes IsOpen return true.
    attachObject(Root);
    Root->setExpanded(true);
    if (m_tree)
        m_tree->setUpdatesEnabled(true);
    // The mirror menu holds the folders, so that objects added later join it.
    BuildProjectMenu();
    return true;
}

void TNorvexProject::assignFolders()
{
    std::array<TTreeNode**, 7> targets{&DataBases, &DataForms, &AnalysisModules, &Reports,
                                     &Batches,   &Schemes,   &ExternalModules};
    for (int i = 0; i < 7; ++i)
        *targets[i] = i < Root->Count() ? Root->Item(i) : nullptr;
}

// ---------------------------------------------------------------------------
// Objects

bool TNorvexProject::ChildNameExists(const TTreeNode* node, const QString& text) const
{
    if (!node)
        return false;
    // Only direct children are compared, case-sensitively.
    for (int i = 0; i < node->Count(); ++i)
        if (node->Item(i)->Text() == text)
            return true;
    return false;
}

TNorvexObject* TNorvexProject::AddObject(TTreeNode* folder, const QString& name, TTreeNode** node)
{
    // Right 3 governs changes to the objects; the root itself and a name already used in the same
    // folder are refused.
    if (!HasRight(3) || !folder || folder == Root || ChildNameExists(folder, name))
        return nullptr;
    TTreeNode* child = folder->AddChild(name);
    child->SetImages(ImageOfFolderText(folder->Text()));
    // A database gets the three subfolders that forEachStoredNode and readRecords expect as its
    // first three children.
    if (folder->Text() == Msg::FolderDataBases)
        for (const QString& sub : {kTables, kQueries, kScripts})
            child->AddChild(sub)->SetImages(ImgFolder);
    TNorvexObject* object = attachObject(child);
    if (node)
        *node = child;
    // The menu item is added after the object exists, so AddMenuItem finds the parent's submenu.
    AddMenuItem(child);
    return object;
}

bool TNorvexProject::DeleteObject(TTreeNode* node)
{
    if (!HasRight(3) || !node)
        return false;
    // The menu item is removed while the node still exists, because menu actions find their node
    // by its address.
    RemoveMenuItem(node);
    freeObjects(node);
    delete node;
    return true;
}

void TNorvexProject::DeleteFolderObjects(TTreeNode* folder)
{
    if (!HasRight(3) || !folder)
        return;
    // Children go from the last one, and deleting each node removes it from the folder, so the
    // count shrinks until the loop ends.
    while (folder->Count() > 0) {
        TTreeNode* child = folder->Item(folder->Count() - 1);
        RemoveMenuItem(child);
        freeObjects(child);
        delete child;
    }
}

TNorvexObject* TNorvexProject::ObjectOfWindow(const TComponent* window) const
{
    if (!window || !m_tree)
        return nullptr;
    TNorvexObject* found = nullptr;
    // Depth-first search that stops at the first object whose Window matches.
    std::function<bool(TTreeNode*)> walk = [&](TTreeNode* node) {
        if (auto* object = ObjectOfNode(node); object && object->Window == window) {
            found = object;
            return true;
        }
        for (int i = 0; i < node->Count(); ++i)
            if (walk(node->Item(i)))
                return true;
        return false;
    };
    for (int i = 0; i < m_tree->topLevelItemCount() && !found; ++i)
        walk(asTreeNode(m_tree->topLevelItem(i)));
    return found;
}

// ---------------------------------------------------------------------------
// Security

void TNorvexProject::ReadLocalSaveSettings()
{
    // The settings lines are read by position: 0 is the check flag, 1 the master password, 2 the
    // local-save flag and 3 the local path; with three lines or fewer there is no path line.
    if (SecuritySettings.Count() <= 3)
        return;
    LocalSave = SecuritySettings.Strings(2) == QLatin1String("LOCALSAVE=1");
    const QString& line = SecuritySettings.Strings(3);
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Everything after the first '=' is the path, so "LOCALPATH=C:\x=y" gives "C:\x=y".
    LocalPath = eq < 0 ? QString() : line.mid(eq + 1);
}

bool TNorvexProject::CheckPassword()
{
    ResetRights();
    // Fewer than four lines means the project has no security, and all six rights granted by
    // ResetRights stay.
    if (SecuritySettings.Count() < 4)
        return true;
    ReadLocalSaveSettings();
    if (SecuritySettings.Strings(0) != QLatin1String("CHECKSEC=1"))
        return true;

    const QString masterPrefix = QStringLiteral("MASTERPASS=");
    // Asks repeatedly until a password is accepted; a missing AskPassword or an empty answer ends
    // the check with false.
    for (;;) {
        const std::optional<QString> answer = AskPassword ? AskPassword() : std::nullopt;
        if (!answer)
            return false;
        // The password is compared in upper case.
        EnteredPassword = answer->toUpper();

        const QString& masterLine = SecuritySettings.Strings(1);
        if (masterLine.startsWith(masterPrefix)
            && ProjectSecurity::VerifyPassword(EnteredPassword, masterLine.mid(masterPrefix.size()))) {
            CurrentUser = QStringLiteral("OWNER");
            Rights = QStringLiteral("111111");
            return true;
        }

        // Until a user line matches, no right is held, so a cancelled second attempt leaves all
        // rights refused.
        Rights = QStringLiteral("000000");
        for (int i = 4; i < SecuritySettings.Count(); ++i) {
            const QString& line = SecuritySettings.Strings(i);
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            const qsizetype section = line.lastIndexOf(kSection);
            // A line needs a non-empty name before '=' and a section sign after it; any other line
            // is skipped.
            if (eq < 1 || section <= eq)
                continue;
            const QString stored = line.mid(eq + 1, section - eq - 1);
            if (!ProjectSecurity::VerifyPassword(EnteredPassword, stored))
                continue;
            CurrentUser = line.left(eq);
            // A user holds rights 1 to 5 only: the owner's right never comes
            // from a user line.
            Rights = line.mid(section + 1, 5);
            return true;
        }
        if (ShowMessage)
            ShowMessage(Msg::PasswordWrong);
    }
}

// ---------------------------------------------------------------------------
// Files

void TNorvexProject::forEachStoredNode(const std::function<void(TTreeNode*)>& visit) const
{
    // Root first, then each database with the objects of its first three subfolders, then the
    // objects of the other six folders. The folders and subfolders themselves are not visited;
    // readRecords reads records in this same order.
    visit(Root);
    if (DataBases)
        for (int d = 0; d < DataBases->Count(); ++d) {
            TTreeNode* db = DataBases->Item(d);
            visit(db);
            for (int s = 0; s < std::min(3, db->Count()); ++s)
                for (int o = 0; o < db->Item(s)->Count(); ++o)
                    visit(db->Item(s)->Item(o));
        }
    for (TTreeNode* folder : {DataForms, AnalysisModules, Reports, Batches, Schemes, ExternalModules})
        if (folder)
            for (int o = 0; o < folder->Count(); ++o)
                visit(folder->Item(o));
}

QString TNorvexProject::treeText() const
{
    QString text;
    std::function<void(TTreeNode*, int)> walk = [&](TTreeNode* node, int level) {
        // One line per node with a tab per level and CRLF endings, for example
        // "P\r\n\tA\r\n\t\tB\r\n".
        text += QString(level, QLatin1Char('\t')) + node->Text() + QLatin1String("\r\n");
        for (int i = 0; i < node->Count(); ++i)
            walk(node->Item(i), level + 1);
    };
    if (m_tree)
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
            walk(asTreeNode(m_tree->topLevelItem(i)), 0);
    return text;
}

void TNorvexProject::loadTreeText(const QString& text)
{
    TStringList lines;
    lines.SetText(text);
    // The first line must be at level 0, or no node could become the root.
    if (lines.Count() == 0 || lines.Strings(0).startsWith(QLatin1Char('\t')))
        throw EReadError(QStringLiteral("The project file is damaged: its tree is missing."));
    m_tree->clear();
    std::vector<TTreeNode*> path; // the last node of each level
    for (int i = 0; i < lines.Count(); ++i) {
        const QString& line = lines.Strings(i);
        int level = 0;
        while (level < line.size() && line[level] == QLatin1Char('\t'))
            ++level;
        // A line may sit at most one level below the one before it; "P", "\t\tB" is refused
        // because level 2 has no parent.
        if (level > int(path.size()))
            throw EReadError(QStringLiteral("The project file is damaged: invalid tree level %1 for \"%2\".")
                                 .arg(level)
                                 .arg(line.mid(level)));
        auto* node = new TTreeNode(line.mid(level));
        if (level == 0)
            m_tree->addTopLevelItem(node);
        else
            path[std::size_t(level - 1)]->addChild(node);
        // After "P", "\tA", "\t\tB", a line "\tC" finds P in path[0], cuts path back to one entry
        // and becomes the last node of level 1.
        path.resize(std::size_t(level));
        path.push_back(node);
    }
}

QByteArray TNorvexProject::buildPlainProject()
{
    QBuffer plain;
    plain.open(QIODevice::WriteOnly);
    // The header always carries the running program's version and language, whatever version the
    // file was loaded from.
    writeInt32(plain, ProgramVersion);
    writeInt32(plain, ProgramLanguage);
    writeBytes(plain, QByteArray(Header.Reserved.data(), TProjectHeader::kReservedSize));

    // The tree goes into the own object's settings, which is the first record written after the
    // header.
    OwnObject.Settings = cp1252::encodeChecked(treeText());
    OwnObject.SaveObject(plain);
    if (TNorvexObject* rootObject = ObjectOfNode(Root))
        rootObject->Settings = SecuritySettings.SaveToBytes();
    // Every stored node gets a record; one without object an empty one, so
    // that reading stays in step with the tree.
    forEachStoredNode([&](TTreeNode* node) {
        if (TNorvexObject* object = ObjectOfNode(node))
            object->SaveObject(plain);
        else
            TNorvexObject().SaveObject(plain);
    });
    return plain.data();
}

bool TNorvexProject::writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the earlier file as it was.
    if (!file.open(QIODevice::WriteOnly)) {
        m_lastError = QStringLiteral("Unable to write the file \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    // Once the file is open, a write or a commit that fails means the bytes
    // did not all reach the disk: the system's own text for that is often
    // no more than "Unknown error".
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        m_lastError = Msg::WriteCutShort.arg(path);
        return false;
    }
    return true;
}

bool TNorvexProject::SaveProject(const QString& path, TCrypter* cipher)
{
    m_lastError.clear();
    // Right 4 governs saving.
    if (!HasRight(4)) {
        m_lastError = QStringLiteral("You have no right to save the project.");
        return false;
    }
    THourglassCursor busy;
    // An empty path saves to the current FileName.
    const QString target = path.isEmpty() ? FileName : path;
    QBuffer plain;
    plain.setData(buildPlainProject());
    if (plain.size() > kMaxPlainProjectSize) {
        // It could not be read back: refuse it now rather than write a file
        // that would be refused as damaged.
        m_lastError = QStringLiteral("The project is too large to be saved: it holds more than %1 MB.")
                          .arg(kMaxPlainProjectSize >> 20);
        return false;
    }
    plain.open(QIODevice::ReadOnly);
    QBuffer packed;
    packed.open(QIODevice::WriteOnly);
    // The plain bytes are packed first and then, with a cipher, enciphered; LoadProject undoes the
    // steps in the opposite order.
    if (m_compressor.CompressStream(plain, packed) < 0) {
        m_lastError = QStringLiteral("Unable to pack the project.");
        return false;
    }
    QByteArray bytes = packed.data();
    if (cipher) {
        QBuffer source(&bytes);
        source.open(QIODevice::ReadOnly);
        QBuffer enciphered;
        enciphered.open(QIODevice::WriteOnly);
        if (cipher->EncryptStream(source, enciphered) < 0) {
            m_lastError = QStringLiteral("Unable to encipher the project.");
            return false;
        }
        bytes = enciphered.data();
    }
    if (!writeFileAtomically(target, bytes))
        return false;
    // The file name, the modified flag and the stored tree text change only after the file has
    // been written.
    FileName = target;
    Modified = false;
    // The tree text as saved lets LayoutsMatchStoredProject tell whether the tree has changed
    // since.
    m_storedTreeText = treeText();
    return true;
}

bool TNorvexProject::SaveProjectAs(const QString& path, TCrypter* cipher)
{
    const bool saved = SaveProject(path, cipher);
    if (saved) {
        // Layouts are saved after the project, so LayoutFileFor works from the new FileName; the
        // result of saving them does not change the returned value.
        SaveLayouts();
        Modified = false;
    }
    return saved;
}

QString TNorvexProject::LocalLayoutFolder() const
{
    if (!LocalSave || LocalPath.isEmpty())
        return QString();
    QString folder = LocalPath;
    // A path written with backslashes is turned into forward slashes before it is checked.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The folder comes from the project file, which may come from anyone:
    // it is used only when it already exists, is named in full and belongs
    // to the user who runs the program. It is never created.
    const QFileInfo info(folder);
    if (!info.isAbsolute() || !info.isDir())
        return QString();
    // The canonical path resolves links, so the ownership check applies to the folder that is
    // really used.
    const QFileInfo real(info.canonicalFilePath());
    if (!real.isDir() || real.ownerId() != uint(geteuid()))
        return QString();
    // The ApproveLocalFolder callback, when set, can still turn down a folder that passed every
    // check.
    if (ApproveLocalFolder && !ApproveLocalFolder(FileName, real.absoluteFilePath()))
        return QString();
    return real.absoluteFilePath();
}

QString TNorvexProject::LayoutFileFor(const QString& projectPath, bool forWriting) const
{
    // For "/home/u/p.nvx" and a local folder "/data", writing uses "/data/p.QVP"; reading uses it
    // only if it exists and otherwise falls back to "/home/u/p.QVP".
    const QString fileName = changeExtension(QFileInfo(projectPath).fileName(), QStringLiteral(".QVP"));
    const QString beside = changeExtension(projectPath, QStringLiteral(".QVP"));
    const QString folder = LocalLayoutFolder();
    if (folder.isEmpty())
        return beside;
    const QString local = JoinPath(folder, fileName);
    if (!forWriting && !QFileInfo::exists(local))
        return beside;
    return local;
}

bool TNorvexProject::LayoutsMatchStoredProject() const
{
    // Layouts are written on close only for a saved, unchanged project whose file exists, whose
    // tree text is the one last saved or loaded, and that the user may save.
    return IsOpen() && !Modified && !FileName.isEmpty() && QFileInfo(FileName).isFile() && HasRight(4)
           && m_storedTreeText == treeText();
}

bool TNorvexProject::SaveLayoutsOnClose()
{
    // Returning true here lets a close go ahead when there is nothing to write.
    if (!LayoutsMatchStoredProject())
        return true; // nothing the project file could match
    return SaveLayouts();
}

bool TNorvexProject::SaveLayouts(const QString& path)
{
    THourglassCursor busy;
    const QString target = path.isEmpty() ? LayoutFileFor(FileName, true) : path;
    QBuffer plain;
    plain.open(QIODevice::WriteOnly);
    // The own object's layout comes first, then one record per stored node in the same walk as the
    // project's records; a node without an object still writes an empty record.
    OwnObject.SaveObjectLayout(plain);
    forEachStoredNode([&](TTreeNode* node) {
        if (TNorvexObject* object = ObjectOfNode(node))
            object->SaveObjectLayout(plain);
        else
            TNorvexObject().SaveObjectLayout(plain);
    });
    // Closing a QBuffer keeps its data, so reopening it for reading lets the compressor see what
    // was written.
    plain.close();
    plain.open(QIODevice::ReadOnly);
    QBuffer packed;
    packed.open(QIODevice::WriteOnly);
    if (m_compressor.CompressStream(plain, packed) < 0) {
        m_lastError = QStringLiteral("Unable to pack the layouts.");
        return false;
    }
    // The layouts file is packed but never enciphered.
    return writeFileAtomically(target, packed.data());
}

int TNorvexProject::StoredNodeCount() const
{
    int count = 0;
    forEachStoredNode([&](TTreeNode*) { ++count; });
    return count;
}

void TNorvexProject::readLayouts(const QString& layoutPath)
{
    QFile layoutFile(layoutPath);
    // A missing or unreadable layouts file is no error; the layouts simply stay empty.
    if (!layoutFile.open(QIODevice::ReadOnly))
        return;
    // Every record is a size and at most kMaxLayoutSize bytes: the file can
    // hold no more than that for the own object and each stored node.
    const qint64 limit = qint64(StoredNodeCount() + 1) * (4 + TNorvexObject::kMaxLayoutSize);
    // The packed size may exceed the limit by three bytes for each compression block.
    const qint64 packedLimit = limit + (limit / TFastCompress::kBlockSize + 1) * 3;
    bool refused = layoutFile.size() > packedLimit;
    if (!refused) {
        TUnpackReader layouts(layoutFile, limit);
        bool more = OwnObject.LoadObjectLayout(layouts);
        forEachStoredNode([&](TTreeNode* node) {
            // Once one record fails, no later node is read, so later layouts stay as they are.
            if (more)
                if (TNorvexObject* object = ObjectOfNode(node))
                    more = object->LoadObjectLayout(layouts);
        });
        // Records that simply run out leave the rest empty; a file that
        // is damaged or claims more than it can hold is said to be so.
        refused = layouts.Failed();
    }
    if (refused && ShowMessage)
        ShowMessage(Msg::LayoutDamaged.arg(layoutPath));
}

void TNorvexProject::readPlainProject(QIODevice& plain)
{
    // The header holds the version at byte 0, the language at byte 4 and the reserved bytes in the
    // rest.
    char header[TProjectHeader::kSize];
    if (plain.read(header, TProjectHeader::kSize) != TProjectHeader::kSize)
        throw EReadError(QStringLiteral("The project file is damaged: its header is cut short."));
    Header.Version = qFromLittleEndian<qint32>(header);
    Header.Language = qFromLittleEndian<qint32>(header + 4);
    std::copy(header + 8, header + TProjectHeader::kSize, Header.Reserved.begin());
    FileVersion = Header.Version;
    FileLanguage = Header.Language;

    OwnObject.LoadObject(plain);
    // The own object's settings hold the tree text written by buildPlainProject.
    loadTreeText(cp1252::decode(OwnObject.Settings));
    Root = rootNode();
    Name = Root->Text();
    Root->SetImages(ImgRoot);

    const QStringList& texts = FolderTexts();
    // A file with exactly six folders gets the seventh added, and fewer than six is refused.
    if (Root->Count() != 7) {
        if (Root->Count() < 6)
            throw EReadError(QStringLiteral("The project file is damaged: folders are missing."));
        Root->AddChild(texts[6]); // files of six folders predate external modules
    }
    for (int i = 0; i < 7; ++i) {
        Root->Item(i)->SetImages(ImgFolder);
        // Folder texts are reset by position to the running program's texts, whatever the file
        // stored.
        Root->Item(i)->SetText(texts[i]);
    }
    assignFolders();
}

bool TNorvexProject::LoadProject(const QString& path, TCrypter* cipher)
{
    THourglassCursor busy;
    ClearProject();
    // FileName is set even for a missing file, which leaves an empty project with an empty menu.
    FileName = path;
    if (!QFileInfo::exists(path) || !QFileInfo(path).isFile()) {
        BuildProjectMenu();
        return false;
    }
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw EReadError(QStringLiteral("Unable to open the file \"%1\": %2").arg(path, file.errorString()));
        // A packed file is never much larger than its plain form.
        if (file.size() > kMaxPlainProjectSize + (kMaxPlainProjectSize / TFastCompress::kBlockSize + 1) * 3)
            throw EReadError(Msg::ProjectDamaged + QStringLiteral(" It is larger than a project can be."));
        QByteArray bytes = file.readAll();
        if (cipher) {
            QBuffer source(&bytes);
            source.open(QIODevice::ReadOnly);
            QBuffer deciphered;
            deciphered.open(QIODevice::WriteOnly);
            cipher->DecryptStream(source, deciphered);
            bytes = deciphered.data();
        }
        QBuffer packed(&bytes);
        packed.open(QIODevice::ReadOnly);
        // Unpacked as the records are read, never beyond what a project holds.
        TUnpackReader plain(packed, kMaxPlainProjectSize);

        try {
            // The inner handler turns a short record into a clearer message when the unpacking
            // reader passed its limit or failed.
            readRecords(plain);
        } catch (const EReadError&) {
            // A record cut short by the unpacking is told as what it is.
            if (plain.LimitPassed())
                throw EReadError(Msg::ProjectDamaged + QStringLiteral(" It unpacks to more than a project can hold."));
            if (plain.Failed())
                throw EReadError(Msg::ProjectDamaged
                                 + QStringLiteral(" A packed block cannot be read (or the file was written with "
                                                  "another key)."));
            throw;
        }
        // A refused password is no error: the project is cleared and false is returned without
        // throwing.
        if (!m_passwordAccepted) {
            ClearProject();
            return false;
        }
        m_storedTreeText = treeText();
        // Layouts are read only after every project record was read and the password was accepted.
        readLayouts(LayoutFileFor(path, false));
    } catch (...) {
        ClearProject();
        throw;
    }
    Root->setExpanded(true);
    BuildProjectMenu();
    return true;
}

void TNorvexProject::readRecords(TUnpackReader& plain)
{
    // Stays false unless every record is read, so a refused password and a thrown error look the
    // same to LoadProject.
    m_passwordAccepted = false;
    readPlainProject(plain);
    TNorvexObject* rootObject = attachObject(Root);
    // The root's record is read before the password is asked, because it holds the security
    // settings.
    rootObject->LoadObject(plain);
    if (!rootObject->Settings.isEmpty())
        SecuritySettings.LoadFromBytes(rootObject->Settings);
    checkStoredPasswords();

    if (!CheckPassword())
        return;

    const int images[3] = {ImgTable, ImgQuery, ImgScript};
    const QString subTexts[3] = {kTables, kQueries, kScripts};
    // readPlainProject has already filled the seven folder members, so DataBases is not null here.
    for (int d = 0; d < DataBases->Count(); ++d) {
        TTreeNode* db = DataBases->Item(d);
        db->SetImages(ImgDatabase);
        attachObject(db)->LoadObject(plain);
        for (int s = 0; s < std::min(3, db->Count()); ++s) {
            TTreeNode* sub = db->Item(s);
            for (int o = 0; o < sub->Count(); ++o) {
                sub->Item(o)->SetImages(images[s]);
                attachObject(sub->Item(o))->LoadObject(plain);
            }
            sub->SetImages(ImgFolder);
            sub->SetText(subTexts[s]);
        }
    }
    const std::array<TTreeNode*, 7> all = folders();
    for (int f = 1; f < 7; ++f)
        for (int o = 0; o < all[std::size_t(f)]->Count(); ++o) {
            TTreeNode* node = all[std::size_t(f)]->Item(o);
            // Folder f, counted from 1 for the data forms, gives its objects image f + 5.
            node->SetImages(f + 5);
            attachObject(node)->LoadObject(plain);
        }

    // Catches an unpacking failure that did not show up as a short record.
    if (plain.Failed())
        throw EReadError(Msg::ProjectDamaged);
    m_passwordAccepted = true;
}

void TNorvexProject::checkStoredPasswords() const
{
    // A stored password value is either one this program's hashing wrote
    // (with its own iteration count) or a legacy clear value. Anything else
    // is refused before a password is asked, so that no file can set the
    // cost of checking one.
    if (SecuritySettings.Count() < 4)
        return;
    auto acceptable = [](const QString& stored) { return ProjectSecurity::IsAcceptableStoredValue(stored); };
    const QString& master = SecuritySettings.Strings(1);
    const qsizetype masterEq = master.indexOf(QLatin1Char('='));
    // A master line without '=' is not checked.
    bool ok = masterEq < 0 || acceptable(master.mid(masterEq + 1));
    for (int i = 4; ok && i < SecuritySettings.Count(); ++i) {
        const QString& line = SecuritySettings.Strings(i);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const qsizetype section = line.lastIndexOf(kSection);
        // User lines are taken apart the same way as in CheckPassword, and malformed lines are
        // skipped.
        if (eq >= 1 && section > eq)
            ok = acceptable(line.mid(eq + 1, section - eq - 1));
    }
    if (!ok)
        throw EReadError(Msg::ProjectDamaged
                         + QStringLiteral(" A stored password is not in a form this program writes."));
}

// ---------------------------------------------------------------------------
// Mirror menu

TTreeNode* TNorvexProject::NodeOfMenuItem(const QAction* action)
{
    // Each mirror action stores its node's address as its data; an action without data gives null.
    return action ? static_cast<TTreeNode*>(action->data().value<void*>()) : nullptr;
}

QAction* TNorvexProject::addMirrorAction(QMenu* menu, TTreeNode* node, bool withHint)
{
    QIcon icon;
    if (const auto* images = dynamic_cast<const TImageIndexSource*>(m_tree))
        icon = images->iconAt(node->ImageIndex());
    QAction* action = nullptr;
    // Folders and databases always get a submenu, even when empty, so AddMenuItem can later put
    // objects into them.
    const bool container = node->Count() > 0 || node->Parent() == Root || node->Parent() == DataBases;
    if (container) {
        QMenu* sub = menu->addMenu(icon, node->Text());
        action = sub->menuAction();
    } else {
        action = menu->addAction(icon, node->Text());
        if (m_mirrorClick)
            QObject::connect(action, &QAction::triggered, action, [this, action] { m_mirrorClick(action); });
    }
    action->setData(QVariant::fromValue<void*>(node));
    // Only items built from a full tree get the object's description as status tip; AddMenuItem
    // passes false.
    if (withHint) {
        if (const TNorvexObject* object = ObjectOfNode(node))
            action->setStatusTip(object->Description);
    }
    return action;
}

void TNorvexProject::BuildProjectMenu()
{
    if (!m_menu || !Root)
        return;
    ClearMenu();
    // The first pass adds each folder and its direct objects, which makes every database a
    // submenu.
    for (int f = 0; f < Root->Count(); ++f) {
        TTreeNode* folder = Root->Item(f);
        QMenu* folderMenu = addMirrorAction(m_menu, folder, false)->menu();
        for (int o = 0; o < folder->Count(); ++o)
            addMirrorAction(folderMenu, folder->Item(o), true);
    }
    if (!DataBases)
        return;
    for (int d = 0; d < DataBases->Count(); ++d) {
        TTreeNode* db = DataBases->Item(d);
        QAction* dbItem = FindMenuItem(db);
        if (!dbItem || !dbItem->menu())
            continue;
        // The second pass puts the first three subfolders of each database under its submenu,
        // tagged with their nodes so that FindMenuItem and AddMenuItem can reach them.
        for (int s = 0; s < std::min(3, db->Count()); ++s) {
            TTreeNode* sub = db->Item(s);
            QMenu* subMenu = dbItem->menu()->addMenu(sub->Text());
            subMenu->menuAction()->setData(QVariant::fromValue<void*>(sub));
            if (const auto* images = dynamic_cast<const TImageIndexSource*>(m_tree))
                subMenu->setIcon(images->iconAt(sub->ImageIndex()));
            for (int o = 0; o < sub->Count(); ++o)
                addMirrorAction(subMenu, sub->Item(o), true);
        }
    }
}

QAction* TNorvexProject::FindMenuItem(const TTreeNode* node) const
{
    if (!m_menu || !node)
        return nullptr;
    // Depth-first search through all submenus, returning the first action tagged with the node.
    std::function<QAction*(QMenu*)> search = [&](QMenu* menu) -> QAction* {
        for (QAction* action : menu->actions()) {
            if (NodeOfMenuItem(action) == node)
                return action;
            if (QMenu* sub = action->menu())
                if (QAction* found = search(sub))
                    return found;
        }
        return nullptr;
    };
    return search(m_menu);
}

void TNorvexProject::AddMenuItem(TTreeNode* node)
{
    // A node without a parent, or whose parent has no submenu, gets no menu item.
    if (!m_menu || !node || !node->Parent())
        return;
    QAction* parentItem = FindMenuItem(node->Parent());
    if (!parentItem || !parentItem->menu())
        return;
    addMirrorAction(parentItem->menu(), node, false);
}

void TNorvexProject::RemoveMenuItem(TTreeNode* node)
{
    QAction* item = FindMenuItem(node);
    if (!item)
        return;
    if (QMenu* sub = item->menu())
        delete sub; // deletes its own action and every item under it
    else
        delete item;
}

void TNorvexProject::ClearMenu()
{
    if (!m_menu)
        return;
    // Each folder's submenu goes with everything below it; clear then removes whatever actions
    // remain in the top menu.
    for (QAction* action : m_menu->actions()) {
        if (QMenu* sub = action->menu())
            delete sub;
        else
            delete action;
    }
    m_menu->clear();
}
