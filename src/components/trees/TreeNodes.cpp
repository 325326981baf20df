/*
 * Presents a QTreeWidget's items as a persistent collection of TTreeNode objects. Counting,
 * indexing and forEach walk the widget with QTreeWidgetItemIterator, so positions follow
 * depth-first order and each lookup walks the tree. The add methods fire OnAdded once a node is in
 * place, and Delete and Clear fire OnDeletion for each node, children first, before Qt frees it.
 * SaveData and LoadData turn the whole tree into the stored record layout and back, and
 * DefineProperties hands both to the filer.
 */
#include "components/trees/TreeNodes.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Filer.h"

#include <QTreeWidget>
#include <QtEndian>

QV_DEFINE_CLASS_NOPROPS(TTreeNodes, TPersistent)

TTreeNodes::TTreeNodes(QTreeWidget* tree) : m_tree(tree) {}

int TTreeNodes::Count() const
{
    int n = 0;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        ++n;
    return n;
}

TTreeNode* TTreeNodes::Item(int index) const
{
    if (index < 0)
        return nullptr;
    // The index counts down during a walk in tree order: for a top node A with one child A1
    // followed by B, index 2 reaches B. An index past the end falls out of the loop and gives
    // nullptr.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if (index-- == 0)
            return asTreeNode(*it);
    return nullptr;
}

TTreeNode* TTreeNodes::GetFirstNode() const
{
    return asTreeNode(m_tree->topLevelItem(0));
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const QString& text)
{
    auto* node = new TTreeNode(text);
    if (parent)
        parent->addChild(node);
    else
        m_tree->addTopLevelItem(node);
    // OnAdded runs after the node is attached, so a handler already sees its parent and position.
    if (OnAdded)
        OnAdded(node);
    return node;
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const QString& text, TObject* data)
{
    auto* node = new TTreeNode(text);
    node->SetData(data);
    if (parent)
        parent->addChild(node);
    else
        m_tree->addTopLevelItem(node);
    if (OnAdded)
        OnAdded(node);
    return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const QString& text)
{
    return AddChild(sibling ? sibling->Parent() : nullptr, text);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const QString& text)
{
    if (!sibling)
        return AddChild(nullptr, text);
    auto* node = new TTreeNode(text);
    // Inserting at the sibling's own index pushes the sibling one place down: a sibling at index 2
    // moves to 3 and the new node takes 2.
    const int at = sibling->Index();
    if (QTreeWidgetItem* p = sibling->parent())
        p->insertChild(at, node);
    else
        m_tree->insertTopLevelItem(at, node);
    if (OnAdded)
        OnAdded(node);
    return node;
}

void TTreeNodes::notifyDeletion(TTreeNode* node)
{
    // Children go from the last to the first, each subtree before its parent, so OnDeletion
    // reaches the deepest nodes first and the node itself last.
    for (int i = node->childCount() - 1; i >= 0; --i)
        if (TTreeNode* child = node->Item(i))
            notifyDeletion(child);
    if (OnDeletion)
        OnDeletion(node);
}

void TTreeNodes::Delete(TTreeNode* node)
{
    if (!node)
        return;
    // Notification has to come before the delete, because the delete also frees the children.
    notifyDeletion(node);
    delete node; // QTreeWidgetItem leaves its parent and frees its children
}

void TTreeNodes::Clear()
{
    for (int i = m_tree->topLevelItemCount() - 1; i >= 0; --i)
        if (TTreeNode* node = asTreeNode(m_tree->topLevelItem(i)))
            notifyDeletion(node);
    m_tree->clear();
}

void TTreeNodes::forEach(const std::function<void(TTreeNode*)>& visit) const
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if (TTreeNode* node = asTreeNode(*it))
            visit(node);
}

namespace {
void copyNode(const TTreeNode& from, TTreeNode& to)
{
    to.SetText(from.Text());
    to.SetImageIndex(from.ImageIndex());
    to.SetSelectedIndex(from.SelectedIndex());
    to.SetStateIndex(from.StateIndex());
    to.SetOverlayIndex(from.OverlayIndex());
    to.SetData(from.Data());
    // Each child is first added empty under the copy and then filled recursively, which keeps the
    // children in their source order.
    for (int i = 0; i < from.Count(); ++i)
        if (const TTreeNode* child = from.Item(i))
            copyNode(*child, *to.AddChild(QString()));
}

void putInt(QByteArray& out, qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void saveNode(const TTreeNode& node, QByteArray& out)
{
    // Longer texts are cut to what a short string holds.
    const QByteArray text = cp1252::encodeChecked(node.Text()).left(255);
    // Six Int32 fields (24 bytes) plus the length byte make 25. The text "Root" gives a size of
    // 29, and the whole record takes 33 bytes once the size field is counted.
    putInt(out, qint32(25 + text.size()));
    putInt(out, node.ImageIndex());
    putInt(out, node.SelectedIndex());
    putInt(out, node.StateIndex());
    putInt(out, node.OverlayIndex());
    putInt(out, 0); // the data slot: objects live only while the program runs
    putInt(out, node.Count());
    out.append(char(text.size()));
    out.append(text);
}

void saveTree(const TTreeNode& node, QByteArray& out)
{
    saveNode(node, out);
    for (int i = 0; i < node.Count(); ++i)
        if (const TTreeNode* child = node.Item(i))
            saveTree(*child, out);
}

// Reads the stored layout forward and throws EReadError through fail at any failed check. It keeps
// a reference to the bytes, which must outlive it.
class NodeReader {
public:
    explicit NodeReader(const QByteArray& data) : m_data(data) {}

    qint32 readInt()
    {
        need(4);
        const qint32 v = qFromLittleEndian<qint32>(m_data.constData() + m_pos);
        m_pos += 4;
        return v;
    }
    // One node and its children, added under `parent` (top level for nullptr).
    void readNode(TTreeNodes& nodes, TTreeNode* parent, int depth)
    {
        // The depth limit bounds the recursion that a deeply nested stream would otherwise drive.
        if (depth > TTreeNodes::kMaxStoredDepth)
            fail();
        const qint32 size = readInt();
        if (size < 25 || size > 25 + 255)
            fail();
        // Once the whole record is known to be present, the field reads below cannot run past the
        // end.
        need(size);
        const qsizetype start = m_pos;
        const qint32 image = readInt();
        const qint32 selected = readInt();
        const qint32 state = readInt();
        const qint32 overlay = readInt();
        (void)readInt(); // data slot
        const qint32 count = readInt();
        const int length = static_cast<unsigned char>(m_data.at(m_pos++));
        if (25 + length != size)
            fail();
        const QString text = cp1252::decode(m_data.mid(m_pos, length));
        m_pos = start + size;
        // Every child needs at least a size and its fields.
        if (count < 0 || count > (m_data.size() - m_pos) / 29)
            fail();
        // Nodes are added through AddChild, so OnAdded fires for each loaded node before its
        // indexes are set. The data slot is never restored.
        TTreeNode* node = nodes.AddChild(parent, text);
        node->SetImageIndex(image);
        node->SetSelectedIndex(selected);
        node->SetStateIndex(state);
        node->SetOverlayIndex(overlay);
        for (qint32 i = 0; i < count; ++i)
            readNode(nodes, node, depth + 1);
    }
    bool atEnd() const { return m_pos == m_data.size(); }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    [[noreturn]] static void fail() { throw EReadError(QStringLiteral("Tree view node data is not valid")); }

private:
    void need(qsizetype n) const
    {
        if (n < 0 || n > m_data.size() - m_pos)
            fail();
    }
    const QByteArray& m_data;
    qsizetype m_pos = 0;
};
} // namespace

void TTreeNodes::Assign(const TPersistent& source)
{
    const auto* other = dynamic_cast<const TTreeNodes*>(&source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    Clear();
    for (int i = 0; i < other->m_tree->topLevelItemCount(); ++i)
        if (const TTreeNode* node = asTreeNode(other->m_tree->topLevelItem(i)))
            copyNode(*node, *AddChild(nullptr, QString()));
}

QByteArray TTreeNodes::SaveData() const
{
    QByteArray out;
    const int top = m_tree->topLevelItemCount();
    // The count written is the number of top-level items, which LoadData reads back to learn how
    // many subtrees follow.
    putInt(out, top);
    for (int i = 0; i < top; ++i)
        if (const TTreeNode* node = asTreeNode(m_tree->topLevelItem(i)))
            saveTree(*node, out);
    return out;
}

void TTreeNodes::LoadData(const QByteArray& data)
{
    Clear();
    NodeReader reader(data);
    try {
        const qint32 top = reader.readInt();
        if (top < 0 || top > reader.remaining() / 29)
            NodeReader::fail();
        for (qint32 i = 0; i < top; ++i)
            reader.readNode(*this, nullptr, 0);
        if (!reader.atEnd())
            NodeReader::fail();
    } catch (...) {
        Clear(); // nothing half-read stays
        throw;
    }
}

void TTreeNodes::DefineProperties(TFiler& filer)
{
    // Registers a binary property named Data that reads through LoadData and writes through
    // SaveData. The last argument is true only while the tree has top-level items.
    filer.DefineBinaryProperty(
        QStringLiteral("Data"), [this](const QByteArray& bytes) { LoadData(bytes); }, [this] { return SaveData(); },
        m_tree->topLevelItemCount() > 0);
}
