#pragma once
// What a node of the project tree stands for, told by its place: the
// root's children are the seven folders, a folder's children are objects
// of its kind, and under each database the subfolders "Tables", "Queries"
// and "SQL Scripts" hold its tables, queries and scripts.

#include <QString>

class TNorvexObject;
class TNorvexProject;
class TTreeNode;

enum class TProjectNodeKind {
    None,            // no node, or one outside the project
    Root,            // the project
    Folder,          // one of the seven folders
    Object,          // an object of a folder (a database included)
    DatabaseFolder,  // "Tables", "Queries" or "SQL Scripts" of a database
    DatabaseObject,  // a table, query or SQL script
};

struct TProjectNodeClass {
    TProjectNodeKind kind = TProjectNodeKind::None;
    // Folder and Object: the folder's text; DatabaseFolder: its own text;
    // DatabaseObject: its subfolder's text.
    QString folder;
    // Folder: its place among the folders; DatabaseFolder: its place under
    // the database; -1 otherwise.
    int position = -1;
    // Object of "DataBases", DatabaseFolder and DatabaseObject: the database's node.
    TTreeNode* database = nullptr;
};

TProjectNodeClass ClassifyProjectNode(const TNorvexProject& project, TTreeNode* node);
// The object of an object node (a database, table, report ...); nullptr for
// the root, folders, subfolders and nodes without object.
TNorvexObject* ObjectOfObjectNode(const TNorvexProject& project, TTreeNode* node);
// The child node of `folder` that carries `object`, or nullptr.
TTreeNode* NodeOfObject(const TNorvexProject& project, const TTreeNode* folder, const TNorvexObject* object);

// The commands the tree allows on a node, before the user's rights.
struct TTreeCommandStates {
    bool newObject = false;
    bool rename = false;
    bool edit = false;
    bool copy = false;
    bool remove = false;
    bool removeAll = false;
    bool addTables = false;
};

TTreeCommandStates TreeCommandStates(const TNorvexProject& project, TTreeNode* node);

// The right a node's objects need beyond right 3 (2 for batches and SQL
// scripts), 0 when none.
int ExtraRightOfFolder(const QString& folderText);
