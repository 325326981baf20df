/*
 * Converts tree nodes to and from tab-indented lines, and writes the lines to a file. LoadTreeText
 * keeps the last node seen at each level so that each line finds its parent. TreeText emits one
 * line per node in forEach order, with Level() tabs. SaveTreeText writes through QSaveFile, so the
 * file is replaced only when the whole text was written.
 */
#include "dbtools/explorer/TreeText.h"

#include "components/trees/TreeNodes.h"
#include "dbtools/explorer/RelationTree.h"
#include "platform/classlib/UiService.h"

#include <QSaveFile>
#include <vector>

void LoadTreeText(TTreeNodes& nodes, const QStringList& lines)
{
    nodes.Clear();
    std::vector<TTreeNode*> path; // the last node met at each level
    for (const QString& line : lines) {
        int level = 0;
        while (level < line.size() && line.at(level) == QLatin1Char('\t'))
            ++level;
        const QString text = line.mid(level);
        // A blank line leaves `path` untouched, so the line after it attaches as though the blank
        // line were absent.
        if (text.trimmed().isEmpty())
            continue;
        // Example: after a level-0 line and a level-1 line, path holds 2 nodes. A following line
        // with 3 tabs is clamped to level 2 and becomes a child of the level-1 node.
        level = std::min<int>(level, int(path.size()));
        TTreeNode* parent = level > 0 ? path[size_t(level - 1)] : nullptr;
        TTreeNode* node = nodes.AddChild(parent, text);
        node->SetImages(relation::ImageForParent(parent ? parent->Text() : QString()));
        // Dropping the deeper entries keeps a later shallower line from reusing nodes of a
        // finished branch.
        path.resize(size_t(level));
        path.push_back(node);
    }
}

QStringList TreeText(const TTreeNodes& nodes)
{
    QStringList lines;
    nodes.forEach([&](TTreeNode* node) { lines << QString(node->Level(), QLatin1Char('\t')) + node->Text(); });
    return lines;
}

bool SaveTreeText(const QString& path, const QStringList& lines)
{
    QSaveFile file(path);
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    // Without commit() QSaveFile discards its temporary file, so a failed or short write leaves
    // the existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        ShowError(QStringLiteral("The tree could not be saved to %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}
