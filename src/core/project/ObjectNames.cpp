/*
 * Checks the names proposed for project objects and renames database nodes. TextProblem rejects
 * text that is blank, holds tabs or line breaks, or holds characters outside code page 1252.
 * ObjectNameProblem adds two rules: no point in a database name, and no sibling with the same
 * name, letter case ignored. RenameDatabase first runs that check, then refuses while
 * ObjectsReferringToDatabase finds stored settings or open window captions that name the
 * database's tables or queries. Otherwise it rewrites every table and query definition through the
 * caller's retitle function before storing any of them, and sets the node's text last.
 */
#include "core/project/ObjectNames.h"

#include "core/MessRes.h"
#include "core/project/NVXPrj.h"
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"

#include <optional>

namespace ProjectNames {

namespace {

// At most this many names are listed in a refusal.
constexpr int kListedNames = 15;

QString listOfNames(const QStringList& names)
{
    // Takes at most the first 15 names, each indented two spaces. For example, 20 names give 15
    // lines followed by "... and 5 more".
    const QStringList shown = names.mid(0, kListedNames);
    QString text = QStringLiteral("  ") + shown.join(QStringLiteral("\n  "));
    if (names.size() > kListedNames)
        text += QStringLiteral("\n  ... and %1 more").arg(names.size() - kListedNames);
    return text;
}

// Builds the lower-cased code page 1252 bytes of "[Tab] <db>." and "[Qry] <db>.". A prefix that
// cannot be encoded is left out, so the list can be short or empty, and an empty list matches
// nothing.
QList<QByteArray> captionPrefixesOf(const QString& databaseText)
{
    QList<QByteArray> needles;
    for (const char* prefix : {"[Tab] ", "[Qry] "})
        if (const std::optional<QByteArray> bytes =
                cp1252::encode(QString::fromLatin1(prefix) + databaseText + QLatin1Char('.')))
            needles << bytes->toLower();
    return needles;
}

} // namespace

// Tests each character on its own and keeps the first occurrence of each bad one, in order. For
// example, "ĀbĀ" gives "Ā".
QString UnstorableCharacters(const QString& text)
{
    QString bad;
    for (QChar c : text)
        if (!cp1252::canEncode(QString(c)) && !bad.contains(c))
            bad += c;
    return bad;
}

QString TextProblem(const QString& name)
{
    // A name of spaces only, such as "   ", is refused here.
    if (name.trimmed().isEmpty())
        return Msg::InvalidName;
    if (name.contains(QLatin1Char('\t')) || name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n')))
        return QStringLiteral("The name can not hold tabs or line breaks.");
    const QString bad = UnstorableCharacters(name);
    if (!bad.isEmpty())
        return QStringLiteral("The name holds characters that can not be stored: %1").arg(bad);
    return QString();
}

QString ObjectNameProblem(const TNorvexProject& project, const TTreeNode* folder, const QString& name,
                          const TTreeNode* self)
{
    const QString problem = TextProblem(name);
    if (!problem.isEmpty())
        return problem;
    // A table's window is named "<database>.<table>": the first point must
    // end the database's name.
    if (folder && folder == project.DataBases && name.contains(QLatin1Char('.')))
        return QStringLiteral("A database name cannot hold a point: its tables and queries are named "
                              "\"<database>.<name>\".");
    // A null folder skips both the point rule and this loop, so only the text rules apply. Each
    // sibling's text is compared as stored, against the trimmed name.
    for (int i = 0; folder && i < folder->Count(); ++i) {
        const TTreeNode* sibling = folder->Item(i);
        // Skipping `self` lets a node keep its own name or change only its letter case, such as
        // "sales" to "Sales".
        if (sibling != self && sibling->Text().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return Msg::ObjectNameExists
                   + QStringLiteral("\n\"%1\" is already in \"%2\".").arg(sibling->Text(), folder->Text());
    }
    return QString();
}

QStringList ObjectsReferringToDatabase(const TNorvexProject& project, const TTreeNode* databaseNode,
                                       const QStringList& openCaptions)
{
    QStringList found;
    if (!databaseNode)
        return found;
    const QList<QByteArray> needles = captionPrefixesOf(databaseNode->Text());
    // Walks every node below Root, at any depth. It counts each prefix's occurrences in the
    // object's lower-cased settings, so matching ignores letter case.
    std::function<void(const TTreeNode*)> walk = [&](const TTreeNode* node) {
        for (int i = 0; i < node->Count(); ++i) {
            const TTreeNode* child = node->Item(i);
            if (const TNorvexObject* object = project.ObjectOfNode(child)) {
                const QByteArray settings = object->Settings.toLower();
                qsizetype uses = 0;
                for (const QByteArray& needle : needles)
                    uses += settings.count(needle);
                // A table or query of the database names itself once; that
                // caption is renamed with the database.
                if (uses > 0 && node->Parent() == databaseNode
                    && (node->Text() == Msg::FolderTables || node->Text() == Msg::FolderQueries))
                    --uses;
                if (uses > 0)
                    found << child->Text();
            }
            walk(child);
        }
    };
    if (project.Root)
        walk(project.Root);
    // Open windows keep their captions too, and links name them.
    for (const QString& caption : openCaptions) {
        const std::optional<QByteArray> bytes = cp1252::encode(caption);
        for (const QByteArray& needle : needles)
            if (bytes && bytes->toLower().startsWith(needle) && !found.contains(caption)) {
                found << caption;
                break;
            }
    }
    return found;
}

QString RenameDatabase(TNorvexProject& project, TTreeNode* databaseNode, const QString& name,
                       const QStringList& openCaptions, const RetitleDefinition& retitle)
{
    if (!databaseNode)
        return Msg::InvalidName;
    // The check runs against the Databases folder with the node as `self`, so keeping the current
    // name passes and the point rule applies.
    const QString problem = ObjectNameProblem(project, project.DataBases, name, databaseNode);
    if (!problem.isEmpty())
        return problem;
    const QStringList users = ObjectsReferringToDatabase(project, databaseNode, openCaptions);
    if (!users.isEmpty())
        return QStringLiteral("These objects and windows name the database's tables and queries by its name, and "
                              "would no longer find them (close the windows and remove those links first):\n")
               + listOfNames(users);
    // Every definition is rewritten before any is stored: one that cannot
    // be read leaves the whole database as it was.
    QList<std::pair<TNorvexObject*, QByteArray>> rewritten;
    // Only direct subfolders titled Tables or Queries are rewritten. Nodes without an object are
    // skipped.
    for (int s = 0; s < databaseNode->Count(); ++s) {
        TTreeNode* subfolder = databaseNode->Item(s);
        const bool tables = subfolder->Text() == Msg::FolderTables;
        if (!tables && subfolder->Text() != Msg::FolderQueries)
            continue;
        for (int i = 0; i < subfolder->Count(); ++i) {
            TNorvexObject* object = project.ObjectOfNode(subfolder->Item(i));
            if (!object)
                continue;
            // The retitle function gets the old definition, whether it is a table, the new
            // database name and the object's node text. Only Exception is caught, and any throw
            // leaves every object untouched because nothing is stored yet.
            try {
                rewritten.append({object, retitle(object->Settings, tables, name, subfolder->Item(i)->Text())});
            } catch (const Exception& e) {
                return QStringLiteral("the definition of \"%1\" cannot be read: ").arg(subfolder->Item(i)->Text())
                       + e.message();
            }
        }
    }
    // Runs only after every definition was rewritten. The node text is set last.
    for (const auto& [object, settings] : rewritten)
        object->Settings = settings;
    databaseNode->SetText(name);
    return QString();
}

} // namespace ProjectNames
