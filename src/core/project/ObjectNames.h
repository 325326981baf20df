#pragma once
// The rules for the names of project objects, and renaming a database with
// what refers to it. Every dialog and command that names an object asks
// here, before anything is created, connected or stored.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class TNorvexProject;
class TTreeNode;

namespace ProjectNames {

// The characters of `text` that code page 1252 cannot hold, once each.
QString UnstorableCharacters(const QString& text);

// Why `name` cannot be stored as any node's text ("" when it can): blank,
// tabs or line breaks, characters the project file cannot hold.
QString TextProblem(const QString& name);

// Why `name` cannot name a child of `folder` ("" when it can): the text
// rules above; a database's name holds no point (its tables and queries
// are named "<database>.<name>"); no sibling has it, letter case ignored.
// `self` (may be null) is the node being renamed, which keeps its name.
QString ObjectNameProblem(const TNorvexProject& project, const TTreeNode* folder, const QString& name,
                          const TTreeNode* self = nullptr);

// The objects whose stored settings name a table or query of the database
// by caption ("[Tab] <db>.", "[Qry] <db>."), besides each of its tables and
// queries naming itself, by their node text; and those of `openCaptions`
// (the open windows) that have such captions.
QStringList ObjectsReferringToDatabase(const TNorvexProject& project, const TTreeNode* databaseNode,
                                       const QStringList& openCaptions);

// Rewrites a table's (`table` true) or query's stored definition for the
// database text and object name given; raises when it cannot be read.
using RetitleDefinition =
    std::function<QByteArray(const QByteArray& definition, bool table, const QString& databaseText,
                             const QString& name)>;

// Gives a database node a new name, storing its tables and queries again
// under captions with that name. Refused, with the reason (nothing is
// changed then), when the name breaks a rule or while other objects or
// open windows name its objects by the old one. "" on success.
QString RenameDatabase(TNorvexProject& project, TTreeNode* databaseNode, const QString& name,
                       const QStringList& openCaptions, const RetitleDefinition& retitle);

} // namespace ProjectNames
