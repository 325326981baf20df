#pragma once
// Small component classes for the component stream tests: one property of
// every kind, a nested object, a string list, a collection, a reference,
// an event, a defined binary property, and containers with children.

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Collection.h"
#include "platform/classlib/Component.h"
#include "platform/classlib/Event.h"
#include "platform/classlib/StringList.h"
#include "platform/classlib/Variant.h"

#include <QByteArray>
#include <QStringList>
#include <vector>

enum class TTestAlign { None, Top, Bottom, Client };

extern const TEnumInfo kTestAlignNames;  // alNone, alTop, alBottom, alClient
extern const TEnumInfo kTestStyleNames;  // fsBold, fsItalic, fsUnderline, fsStrikeOut
extern const TIdentMap kTestColorMap;    // clBlack = 0, clRed = 0xFF

// A nested persistent object ("Font.Name").
class TTestFont : public TPersistent {
    QV_CLASS(TTestFont)
public:
    QString Name() const { return m_name; }
    void SetName(const QString& v) { m_name = v; }
    int Size() const { return m_size; }
    void SetSize(int v) { m_size = v; }
    quint32 Style() const { return m_style; }
    void SetStyle(quint32 v) { m_style = v; }
    int Color() const { return m_color; }
    void SetColor(int v) { m_color = v; }

private:
    QString m_name = QStringLiteral("Arial");
    int m_size = 8;
    quint32 m_style = 0;
    int m_color = 0;
};

class TTestItem : public TCollectionItem {
    QV_CLASS(TTestItem)
public:
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& v) { m_caption = v; }
    int Width() const { return m_width; }
    void SetWidth(int v) { m_width = v; }
    TComponent* Partner() const { return m_partner; }
    void SetPartner(TComponent* c) { m_partner = c; }

private:
    QString m_caption;
    int m_width = 64;
    TComponent* m_partner = nullptr;
};

// A non-visual component with a property of every kind.
class TTestAll : public TComponent {
    QV_CLASS(TTestAll)
public:
    explicit TTestAll(TComponent* owner = nullptr);

    int Count() const { return m_count; }
    void SetCount(int v) { m_count = v; m_loadingSeen = m_loadingSeen || isLoading(); }
    qint64 Big() const { return m_big; }
    void SetBig(qint64 v) { m_big = v; }
    double Ratio() const { return m_ratio; }
    void SetRatio(double v) { m_ratio = v; }
    double Scale() const { return m_scale; }
    void SetScale(double v) { m_scale = float(v); }
    qint64 Price() const { return m_price; }
    void SetPrice(qint64 v) { m_price = v; }
    double Stamp() const { return m_stamp; }
    void SetStamp(double v) { m_stamp = v; }
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& v) { m_caption = v; }
    QString Wide() const { return m_wide; }
    void SetWide(const QString& v) { m_wide = v; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v) { m_enabled = v; }
    TTestAlign Align() const { return m_align; }
    void SetAlign(TTestAlign v) { m_align = v; }
    quint32 Styles() const { return m_styles; }
    void SetStyles(quint32 v) { m_styles = v; }
    int Color() const { return m_color; }
    void SetColor(int v) { m_color = v; }
    TTestFont* Font() { return &m_font; }
    TStringList* Lines() { return &m_lines; }
    TCollection* Items() { return &m_items; }
    TComponent* Buddy() const { return m_buddy; }
    void SetBuddy(TComponent* c);
    Variant Value() const { return m_value; }
    void SetValue(const Variant& v) { m_value = v; }
    int Hidden() const { return m_hidden; }
    void SetHidden(int v) { m_hidden = v; }

    TEvent<TComponent*> OnChange;

    // Observations for the tests.
    int loadedCalls = 0;
    int loadedOrder = -1;
    bool m_loadingSeen = false;
    static int s_loadedCounter;

    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    int m_count = 0;
    qint64 m_big = 0;
    double m_ratio = 0;
    float m_scale = 1.0f;
    qint64 m_price = 0;
    double m_stamp = 0;
    QString m_caption;
    QString m_wide;
    bool m_enabled = true;
    TTestAlign m_align = TTestAlign::None;
    quint32 m_styles = 0;
    int m_color = 0;
    TTestFont m_font;
    TStringList m_lines;
    TCollection m_items{TTestItem::staticClassInfo(), this};
    TComponent* m_buddy = nullptr;
    Variant m_value;
    int m_hidden = 0;
};

// A component that stores bytes of its own as "StreamHLData": a 32-bit
// count, then the bytes.
class TTestHolder : public TComponent {
    QV_CLASS(TTestHolder)
public:
    using TComponent::TComponent;
    QByteArray data;
    void DefineProperties(TFiler& filer) override;
};

// A container: its children are the panels placed in it.
class TTestPanel : public TComponent {
    QV_CLASS(TTestPanel)
public:
    explicit TTestPanel(TComponent* owner = nullptr) : TComponent(owner) {}
    ~TTestPanel() override;

    int Value() const { return m_value; }
    void SetValue(int v) { m_value = v; }

    TComponent* GetParentComponent() const override { return m_parent; }
    void SetParentComponent(TComponent* parent) override;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    void SetChildOrder(TComponent* child, int order) override;
    const std::vector<TTestPanel*>& controls() const { return m_controls; }
    TTestPanel* parentPanel() const { return m_parent; }

private:
    int m_value = 0;
    TTestPanel* m_parent = nullptr;
    std::vector<TTestPanel*> m_controls;
};

// A form: children are its panels, then its owned components that have no
// parent. Its handler table holds "AllChange".
class TTestForm : public TTestPanel {
    QV_CLASS(TTestForm)
public:
    explicit TTestForm(TComponent* owner = nullptr);
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    QStringList changes; // names of components whose OnChange reached the form
};

// Registers the test classes (and the class library's own) once.
void registerStreamTestClasses();
