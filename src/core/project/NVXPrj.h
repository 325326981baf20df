#pragma once
// The project model: a project's objects kept as the nodes of the main
// window's project tree, each object node carrying a TNorvexObject; the
// project file (".qvb": packed and enciphered) and its layout file (".QVP":
// packed), the password check and the user's rights, and the popup menu
// that mirrors the tree.

#include "components/trees/TreeNode.h"
#include "core/FastCompress.h"
#include "platform/classlib/StringList.h"
#include "platform/classlib/TObject.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class QAction;
class QIODevice;
class QMenu;
class QTreeWidget;
class QWidget;
class TComponent;
class TCrypter;
class TUnpackReader;

// One object of the project: its stored definition, its window's layout
// text, its description and, while open, its window (not owned).
class TNorvexObject : public TObject {
public:
    static constexpr int kMaxLayoutSize = 2048;

    QByteArray Settings;
    QByteArray Layout;
    QString Description;
    TComponent* Window = nullptr;

    // Record: 32-bit description length, description (code page 1252),
    // 32-bit settings size, settings. Reading raises EReadError on a record
    // that runs past the end of the data.
    void SaveObject(QIODevice& stream) const;
    void LoadObject(QIODevice& stream);
    // Layout record: 32-bit size and the bytes; a layout above 2048 bytes is
    // stored (and kept on reading) as empty. Reading returns false when the
    // data ended before the record, leaving the layout empty.
    void SaveObjectLayout(QIODevice& stream);
    bool LoadObjectLayout(QIODevice& stream);
};

struct TProjectHeader {
    static constexpr int kReservedSize = 132;
    static constexpr int kSize = 8 + kReservedSize;
    qint32 Version = 0;
    qint32 Language = 0;
    std::array<char, kReservedSize> Reserved{};
};

class TNorvexProject {
public:
    // Image indexes of the project tree.
    enum Image { ImgRoot = 0, ImgFolder = 1, ImgDatabase = 2, ImgTable = 3, ImgQuery = 4, ImgScript = 5,
                 ImgDataForm = 6, ImgAnalysis = 7, ImgReport = 8, ImgBatch = 9, ImgScheme = 10,
                 ImgExternal = 11, ImgOther = 255 };

    using MirrorClick = std::function<void(QAction*)>;
    // Asks for the project password; nothing when the user cancelled.
    using PasswordPrompt = std::function<std::optional<QString>()>;
    using MessageSink = std::function<void(const QString&)>;

    TNorvexProject(QTreeWidget* tree, MirrorClick mirrorClick, QWidget* mainWindow, QMenu* mirrorMenu);
    TNorvexProject(const TNorvexProject&) = delete;
    TNorvexProject& operator=(const TNorvexProject&) = delete;
    ~TNorvexProject();

    // --- Project life ---
    bool IsOpen() const;
    bool NewProject(const QString& name);
    // False when the file does not exist or the password was refused (the
    // project is then cleared). A damaged file raises an error, and the
    // project is left cleared.
    bool LoadProject(const QString& path, TCrypter* cipher);
    // False without right 4, or when the file could not be written; the old
    // file is then left whole and LastError() says why.
    bool SaveProject(const QString& path, TCrypter* cipher);
    bool SaveProjectAs(const QString& path, TCrypter* cipher);
    // Writes the layout file; false (LastError says why) when it could not
    // be written.
    bool SaveLayouts(const QString& path = QString());
    // What closing a project calls instead of SaveLayouts: the layouts are
    // written only while they describe the project file as stored (layouts
    // are matched to objects by position): the project is not modified,
    // its file exists, the user may save, and the tree is the one last
    // loaded or saved (also when a change forgot to set Modified). Otherwise nothing
    // is written and the result is true; false only when a write failed.
    bool SaveLayoutsOnClose();
    bool LayoutsMatchStoredProject() const;
    void ClearProject();
    const QString& LastError() const { return m_lastError; }

    // --- Objects ---
    TNorvexObject* AddObject(TTreeNode* folder, const QString& name, TTreeNode** node = nullptr);
    bool DeleteObject(TTreeNode* node);
    void DeleteFolderObjects(TTreeNode* folder);
    bool ChildNameExists(const TTreeNode* node, const QString& text) const;
    TNorvexObject* ObjectOfNode(const TTreeNode* node) const;
    TNorvexObject* ObjectOfWindow(const TComponent* window) const;
    // Image index for an object node under a folder of that text.
    static int ImageOfFolderText(const QString& folderText);

    // --- Security ---
    bool HasRight(int n) const;
    void ResetRights();
    bool CheckPassword();
    void ReadLocalSaveSettings();

    // --- Mirror menu ---
    void BuildProjectMenu();
    void AddMenuItem(TTreeNode* node);
    void RemoveMenuItem(TTreeNode* node);
    void ClearMenu();
    QAction* FindMenuItem(const TTreeNode* node) const;
    // The node a mirror item stands for.
    static TTreeNode* NodeOfMenuItem(const QAction* action);

    // --- Files ---
    // The layout file that belongs to the project file `projectPath`:
    // in the local-save folder when it is usable, else beside the project.
    QString LayoutFileFor(const QString& projectPath, bool forWriting) const;
    // The local-save folder when LocalSave is set and LocalPath names an
    // existing folder, in full, that belongs to the user, and
    // ApproveLocalFolder (when set) allows it; else empty. The folder is
    // never created.
    QString LocalLayoutFolder() const;
    // Asked before the folder a project file names is used for its layouts
    // (the project file's path, the folder): whoever wrote the project
    // chose the folder, so the user says once whether it may be written.
    std::function<bool(const QString& projectPath, const QString& folder)> ApproveLocalFolder;
    // Number of stored nodes (records after the own object's).
    int StoredNodeCount() const;

    // What a project may unpack to; a larger project is neither read nor
    // written.
    static constexpr qint64 kMaxPlainProjectSize = qint64(64) << 20;

    // --- State ---
    bool Modified = false;
    QString Name = QStringLiteral("NoName");
    QString FileName;
    TNorvexObject OwnObject;
    TStringList SecuritySettings;
    TTreeNode* Root = nullptr;
    TTreeNode* DataBases = nullptr;
    TTreeNode* DataForms = nullptr;
    TTreeNode* AnalysisModules = nullptr;
    TTreeNode* Reports = nullptr;
    TTreeNode* Batches = nullptr;
    TTreeNode* Schemes = nullptr;
    TTreeNode* ExternalModules = nullptr;
    QString CurrentUser;
    QString EnteredPassword;
    QString Rights = QStringLiteral("111111");
    bool LocalSave = false;
    QString LocalPath;
    TProjectHeader Header;
    qint32 ProgramVersion = 100;
    qint32 ProgramLanguage = 0;
    qint32 FileVersion = 100;
    qint32 FileLanguage = 0;

    PasswordPrompt AskPassword;
    MessageSink ShowMessage;

    // Folder texts of the tree, in order.
    static const QStringList& FolderTexts();

private:
    TTreeNode* rootNode() const;
    std::array<TTreeNode*, 7> folders() const;
    QString treeText() const;
    void loadTreeText(const QString& text);
    void assignFolders();
    void freeObjects(TTreeNode* node);
    TNorvexObject* attachObject(TTreeNode* node);
    // Nodes whose objects are stored, in file order (the own object first).
    void forEachStoredNode(const std::function<void(TTreeNode*)>& visit) const;
    QByteArray buildPlainProject();
    void readPlainProject(QIODevice& plain);
    // The records after the header; leaves m_passwordAccepted false when
    // the password check was refused.
    void readRecords(TUnpackReader& plain);
    void checkStoredPasswords() const;
    void readLayouts(const QString& layoutPath);
    bool writeFileAtomically(const QString& path, const QByteArray& bytes);
    QAction* addMirrorAction(QMenu* menu, TTreeNode* node, bool withHint);

    QTreeWidget* m_tree;
    MirrorClick m_mirrorClick;
    QWidget* m_mainWindow;
    QMenu* m_menu;
    TFastCompress m_compressor;
    QString m_lastError;
    // The tree text of the project file as last loaded or saved.
    QString m_storedTreeText;
    bool m_passwordAccepted = false;
};
