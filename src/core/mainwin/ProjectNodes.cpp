/*
 * Works out what a project-tree node stands for from its chain of parents, compared with the
 * project's Root and DataBases nodes. From that it derives which tree commands apply and finds an
 * object's node. ObjectOfObjectNode and TreeCommandStates both classify first, so a node left as
 * None gets no object and no commands.
 */
#include "core/mainwin/ProjectNodes.h"

#include "components/trees/TreeNode.h"
#include "core/MessRes.h"
#include "core/project/NVXPrj.h"

TProjectNodeClass ClassifyProjectNode(const TNorvexProject& project, TTreeNode* node)
{
    TProjectNodeClass result;
    if (!node || !project.Root)
        return result;
    if (node == project.Root) {
        result.kind = TProjectNodeKind::Root;
        return result;
    }
    TTreeNode* parent = node->Parent();
    if (!parent)
        return result;
    if (parent == project.Root) {
        result.kind = TProjectNodeKind::Folder;
        result.folder = node->Text();
        result.position = node->Index();
        return result;
    }
    TTreeNode* grandParent = parent->Parent();
    // This is depth two, a folder's child. Under DataBases such a node is a database, so it is its
    // own database node.
    if (grandParent == project.Root) {
        result.kind = TProjectNodeKind::Object;
        result.folder = parent->Text();
        if (parent == project.DataBases)
            result.database = node;
        return result;
    }
    if (grandParent && grandParent->Parent() == project.DataBases) {
        // A child of a database's subfolder.
        result.kind = TProjectNodeKind::DatabaseObject;
        result.folder = parent->Text();
        result.database = grandParent;
        return result;
    }
    // This is depth three under DataBases: the parent is a database, so the node is one of its
    // subfolders.
    if (grandParent == project.DataBases) {
        result.kind = TProjectNodeKind::DatabaseFolder;
        result.folder = node->Text();
        result.position = node->Index();
        result.database = parent;
        return result;
    }
    // A deeper node, or one whose chain never reaches Root, stays None.
    return result;
}

TNorvexObject* ObjectOfObjectNode(const TNorvexProject& project, TTreeNode* node)
{
    const TProjectNodeKind kind = ClassifyProjectNode(project, node).kind;
    if (kind != TProjectNodeKind::Object && kind != TProjectNodeKind::DatabaseObject)
        return nullptr;
    return project.ObjectOfNode(node);
}

int ExtraRightOfFolder(const QString& folderText)
{
    return folderText == Msg::FolderBatches || folderText == Msg::FolderSQLScripts ? 2 : 0;
}

TTreeCommandStates TreeCommandStates(const TNorvexProject& project, TTreeNode* node)
{
    TTreeCommandStates s;
    const TProjectNodeClass c = ClassifyProjectNode(project, node);
    switch (c.kind) {
    case TProjectNodeKind::None:
        return s;
    case TProjectNodeKind::Root:
        s.rename = true;
        break;
    case TProjectNodeKind::Folder:
    case TProjectNodeKind::DatabaseFolder:
        s.newObject = true;
        break;
    case TProjectNodeKind::Object:
        s.rename = c.folder != Msg::FolderDataForms && c.folder != Msg::FolderAnalysisModules;
        break;
    case TProjectNodeKind::DatabaseObject:
        // Tables and queries take their names from their windows.
        s.rename = c.folder == Msg::FolderSQLScripts;
        break;
    }
    // Edit, copy and remove apply to anything that is not a folder. For example, a table
    // (DatabaseObject) gets edit, copy and remove, and rename only under SQL Scripts.
    s.edit = !s.newObject;
    // A database node's parent is DataBases, so databases cannot be copied; neither can the root.
    s.copy = !s.newObject && c.kind != TProjectNodeKind::Root && node->Parent() != project.DataBases;
    s.remove = !s.newObject && c.kind != TProjectNodeKind::Root;
    // Removing all objects is offered for folders and subfolders, except the DataBases folder
    // itself.
    s.removeAll = s.newObject && node != project.DataBases;
    // Only a database node (an Object directly under DataBases) can take tables.
    s.addTables = c.kind == TProjectNodeKind::Object && node->Parent() == project.DataBases;
    return s;
}

TTreeNode* NodeOfObject(const TNorvexProject& project, const TTreeNode* folder, const TNorvexObject* object)
{
    if (!folder || !object)
        return nullptr;
    for (int i = 0; i < folder->Count(); ++i)
        if (project.ObjectOfNode(folder->Item(i)) == object)
            return folder->Item(i);
    return nullptr;
}
