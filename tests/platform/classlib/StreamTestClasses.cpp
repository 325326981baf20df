/*
 * Sets up the classes that the component stream tests write and read. Name tables and an
 * identifier map feed set, enumeration and identifier properties, and each QV_DEFINE_CLASS builder
 * lists a class's published properties with their getters, setters and defaults. TTestAll drops
 * its Buddy pointer when that component is freed, through free notifications, and records when
 * Loaded runs. TTestHolder streams its bytes as a defined binary property with a length prefix.
 * TTestPanel and TTestForm keep parent and child lists, which GetChildren and SetChildOrder hand
 * to the streaming code, and registerStreamTestClasses registers the class library before the four
 * test classes.
 */
#include "StreamTestClasses.h"

#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/Filer.h"
#include "platform/classlib/Reader.h"
#include "platform/classlib/Writer.h"

#include <QtEndian>
#include <algorithm>

// The names are listed in the same order as the TTestAlign enumerators declared in the header.
const TEnumInfo kTestAlignNames{QStringLiteral("TAlign"),
                                {QStringLiteral("alNone"), QStringLiteral("alTop"), QStringLiteral("alBottom"),
                                 QStringLiteral("alClient")}};
const TEnumInfo kTestStyleNames{QStringLiteral("TFontStyle"),
                                {QStringLiteral("fsBold"), QStringLiteral("fsItalic"), QStringLiteral("fsUnderline"),
                                 QStringLiteral("fsStrikeOut")}};
// Converts both ways between colour numbers and names: only 0 and 0xFF have names, and any other
// number gives no name, so it has to be handled as a plain integer.
const TIdentMap kTestColorMap{
    [](int v) -> std::optional<QString> {
        if (v == 0)
            return QStringLiteral("clBlack");
        if (v == 0xFF)
            return QStringLiteral("clRed");
        return std::nullopt;
    },
    [](const QString& s) -> std::optional<int> {
        // Name lookup ignores case, so "CLRED" and "clred" both give 0xFF; an unknown name gives
        // no value.
        if (s.compare(QLatin1String("clBlack"), Qt::CaseInsensitive) == 0)
            return 0;
        if (s.compare(QLatin1String("clRed"), Qt::CaseInsensitive) == 0)
            return 0xFF;
        return std::nullopt;
    }};

// Each default given here is the same as the member initializer in the header, so a new font
// starts out at its declared defaults.
QV_DEFINE_CLASS(TTestFont, TPersistent, [](TClassBuilder<TTestFont>& b) {
    b.string(QStringLiteral("Name"), &TTestFont::Name, &TTestFont::SetName, QStringLiteral("Arial"));
    b.integer(QStringLiteral("Size"), &TTestFont::Size, &TTestFont::SetSize, 8);
    b.set(QStringLiteral("Style"), kTestStyleNames, &TTestFont::Style, &TTestFont::SetStyle, 0u);
    b.intIdent(QStringLiteral("Color"), kTestColorMap, &TTestFont::Color, &TTestFont::SetColor, 0);
})

QV_DEFINE_CLASS(TTestItem, TCollectionItem, [](TClassBuilder<TTestItem>& b) {
    // Caption is given no default; Width's default of 64 is the same as the member initializer.
    b.string(QStringLiteral("Caption"), &TTestItem::Caption, &TTestItem::SetCaption);
    b.integer(QStringLiteral("Width"), &TTestItem::Width, &TTestItem::SetWidth, 64);
    b.component(QStringLiteral("Partner"), &TTestItem::Partner, &TTestItem::SetPartner);
})

QV_DEFINE_CLASS(TTestAll, TComponent, [](TClassBuilder<TTestAll>& b) {
    // Registers one property of each builder kind, each with its name, getter, setter and default;
    // the Scale default of 1.0 and the Enabled default of true are the same as the member
    // initializers.
    b.integer(QStringLiteral("Count"), &TTestAll::Count, &TTestAll::SetCount, 0);
    b.int64(QStringLiteral("Big"), &TTestAll::Big, &TTestAll::SetBig, 0);
    b.floating(QStringLiteral("Ratio"), &TTestAll::Ratio, &TTestAll::SetRatio, 0.0);
    b.single(QStringLiteral("Scale"), &TTestAll::Scale, &TTestAll::SetScale, 1.0);
    b.currency(QStringLiteral("Price"), &TTestAll::Price, &TTestAll::SetPrice, 0);
    b.date(QStringLiteral("Stamp"), &TTestAll::Stamp, &TTestAll::SetStamp, 0.0);
    b.string(QStringLiteral("Caption"), &TTestAll::Caption, &TTestAll::SetCaption);
    b.wideString(QStringLiteral("Wide"), &TTestAll::Wide, &TTestAll::SetWide);
    b.boolean(QStringLiteral("Enabled"), &TTestAll::Enabled, &TTestAll::SetEnabled, true);
    b.enumeration<TTestAlign>(QStringLiteral("Align"), kTestAlignNames, &TTestAll::Align, &TTestAll::SetAlign,
                              TTestAlign::None);
    b.set(QStringLiteral("Styles"), kTestStyleNames, &TTestAll::Styles, &TTestAll::SetStyles, 0u);
    b.intIdent(QStringLiteral("Color"), kTestColorMap, &TTestAll::Color, &TTestAll::SetColor, 0);
    // Font, Lines and Items have only a getter, which returns a pointer to an object owned by the
    // component.
    b.object(QStringLiteral("Font"), &TTestAll::Font);
    b.strings(QStringLiteral("Lines"), &TTestAll::Lines);
    b.collection(QStringLiteral("Items"), &TTestAll::Items);
    b.component(QStringLiteral("Buddy"), &TTestAll::Buddy, &TTestAll::SetBuddy);
    b.event(QStringLiteral("OnChange"), &TTestAll::OnChange);
    b.variant(QStringLiteral("Value"), &TTestAll::Value, &TTestAll::SetValue);
    // Hidden's stored predicate always returns false.
    b.integer(QStringLiteral("Hidden"), &TTestAll::Hidden, &TTestAll::SetHidden, 0)
        .storedWhen([](const TTestAll&) { return false; });
})

int TTestAll::s_loadedCounter = 0;

TTestAll::TTestAll(TComponent* owner) : TComponent(owner) {}

// Stops watching the old buddy before watching the new one, so only the current buddy's
// destruction reaches Notification; passing null just clears the reference.
void TTestAll::SetBuddy(TComponent* c)
{
    if (m_buddy)
        m_buddy->RemoveFreeNotification(this);
    m_buddy = c;
    if (c)
        c->FreeNotification(this);
}

// s_loadedCounter is shared by every instance, so the first component to finish loading gets order
// 0, the next 1, and so on; tests compare these values to see the order in which Loaded ran.
void TTestAll::Loaded()
{
    TComponent::Loaded();
    ++loadedCalls;
    loadedOrder = s_loadedCounter++;
}

void TTestAll::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Clears the reference only when the freed component is the current buddy, so m_buddy never
    // points at a freed object.
    if (operation == TOperation::Remove && component == m_buddy)
        m_buddy = nullptr;
}

QV_DEFINE_CLASS_NOPROPS(TTestHolder, TComponent)

void TTestHolder::DefineProperties(TFiler& filer)
{
    TComponent::DefineProperties(filer);
    // The first lambda reads the stored bytes and the second produces them; they use the same
    // layout: a little-endian 32-bit count, then the data.
    filer.DefineBinaryProperty(
        QStringLiteral("StreamHLData"),
        [this](const QByteArray& bytes) {
            // Fewer than four bytes cannot hold the count, so reading fails with EReadError.
            if (bytes.size() < 4)
                throw EReadError(QStringLiteral("Holder data too short"));
            const qint32 count = qFromLittleEndian<qint32>(bytes.constData());
            // mid takes at most the bytes that are present, so a count larger than the payload is
            // cut to what follows; a count of zero or less gives empty data. For example, 03 00 00
            // 00 'a' 'b' 'c' gives "abc".
            data = count > 0 ? bytes.mid(4, count) : QByteArray();
        },
        [this] {
            QByteArray out(4, '\0');
            // Empty data is written as four zero bytes.
            qToLittleEndian<qint32>(qint32(data.size()), out.data());
            return out + data;
        },
        true);
}

QV_DEFINE_CLASS(TTestPanel, TComponent, [](TClassBuilder<TTestPanel>& b) {
    b.integer(QStringLiteral("Value"), &TTestPanel::Value, &TTestPanel::SetValue, 0);
})

TTestPanel::~TTestPanel()
{
    // Children lose their parent pointer first, so they never try to take themselves out of this
    // panel's list once it is gone.
    for (TTestPanel* child : m_controls)
        child->m_parent = nullptr;
    SetParentComponent(nullptr);
}

void TTestPanel::SetParentComponent(TComponent* parent)
{
    // Leaving the old parent first means setting the same parent again moves the panel to the end
    // of that parent's list and never adds it twice.
    if (m_parent) {
        auto& siblings = m_parent->m_controls;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    // A parent that is not a TTestPanel becomes null, so the panel ends up with no parent.
    m_parent = dynamic_cast<TTestPanel*>(parent);
    if (m_parent)
        m_parent->m_controls.push_back(this);
}

void TTestPanel::GetChildren(const std::function<void(TComponent*)>& proc, TComponent*)
{
    // Children are reported in list order; the root argument is not used.
    for (TTestPanel* child : m_controls)
        proc(child);
}

void TTestPanel::SetChildOrder(TComponent* child, int order)
{
    // A component that is not one of this panel's children is ignored.
    auto it = std::find(m_controls.begin(), m_controls.end(), child);
    if (it == m_controls.end())
        return;
    TTestPanel* panel = *it;
    m_controls.erase(it);
    // order is clamped after the erase. For example, with children [a, b, c], SetChildOrder(a, 5)
    // erases a, clamps 5 to 2 and gives [b, c, a]; a negative order moves the child to the front.
    m_controls.insert(m_controls.begin() + std::clamp<int>(order, 0, int(m_controls.size())), panel);
}

QV_DEFINE_CLASS(TTestForm, TTestPanel, [](TClassBuilder<TTestForm>& b) { b.window(); })

TTestForm::TTestForm(TComponent* owner) : TTestPanel(owner)
{
    // Each "AllChange" call adds the sender's Name to changes.
    registerHandler<TComponent*>(QStringLiteral("AllChange"),
                                 [this](TComponent* sender) { changes.append(sender->Name()); });
}

void TTestForm::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root)
{
    // Child panels come first, then owned components with no parent, such as a TTestAll, in
    // ownership order.
    TTestPanel::GetChildren(proc, root);
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components(i);
        if (!c->HasParent())
            proc(c);
    }
}

void registerStreamTestClasses()
{
    // The class library's classes are registered before the test classes.
    registerClasslibClasses();
    TClassRegistry::registerClass<TTestAll>();
    TClassRegistry::registerClass<TTestHolder>();
    TClassRegistry::registerClass<TTestPanel>();
    TClassRegistry::registerClass<TTestForm>();
}
