#pragma once
// Fields of a dataset: TField and its typed kinds, which read and write the
// dataset's current record; the field and index definitions (TFieldDef,
// TIndexDef) kept as collections; the ordered field list TFields.

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Collection.h"
#include "platform/classlib/Component.h"
#include "platform/classlib/Event.h"
#include "platform/classlib/Variant.h"
#include "platform/dbengine/Driver.h"
#include "platform/dbengine/FieldTypes.h"

#include <QByteArray>
#include <QString>
#include <vector>

class TDataSet;

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

class TField : public TComponent {
    QV_CLASS(TField)
public:
    explicit TField(TComponent* owner = nullptr);
    ~TField() override;

    TDataSet* DataSet() const { return m_dataSet; }
    // Adds the field to the dataset's field list (removes it from the old one).
    void SetDataSet(TDataSet* dataSet);

    const QString& FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& name);
    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void SetDisplayLabel(const QString& label) { m_displayLabel = label; }
    QString StoredDisplayLabel() const { return m_displayLabel; }
    int DisplayWidth() const;
    void SetDisplayWidth(int width) { m_displayWidth = width; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool v) { m_visible = v; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v) { m_readOnly = v; }
    bool Required() const { return m_required; }
    void SetRequired(bool v) { m_required = v; }
    int Size() const { return m_size; }
    void SetSize(int size) { m_size = size; }
    TFieldKind FieldKind() const { return m_fieldKind; }
    void SetFieldKind(TFieldKind kind)
    {
        m_fieldKind = kind;
        noteRecordIndex();
    }
    bool Calculated() const { return m_fieldKind == fkCalculated || m_fieldKind == fkInternalCalc; }
    TFieldType DataType() const { return m_dataType; }
    // Position among the dataset's data fields from 1; 0 for calculated ones.
    int FieldNo() const { return m_fieldNo; }
    // Position in the dataset's field list.
    int Index() const;
    const QString& DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString& f) { m_displayFormat = f; }
    const QString& EditFormat() const { return m_editFormat; }
    void SetEditFormat(const QString& f) { m_editFormat = f; }

    // --- Value of the current record ---
    // Inline (defined in DataSet.h): callers read a field of every row.
    inline Variant Value() const;
    void SetValue(const Variant& value);
    void SetValue(Variant&& value); // a temporary is moved into the record
    Variant AsVariant() const { return Value(); }
    void SetAsVariant(const Variant& v) { SetValue(v); }
    bool IsNull() const;
    void Clear() { SetValue(Variant::Null()); }
    QString AsString() const;
    void SetAsString(const QString& text);
    int AsInteger() const;
    void SetAsInteger(int value) { SetValue(Variant(value)); }
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 value) { SetValue(Variant(value)); }
    double AsFloat() const;
    void SetAsFloat(double value) { SetValue(Variant(value)); }
    double AsCurrency() const { return AsFloat(); }
    void SetAsCurrency(double value) { SetValue(Variant(value)); }
    double AsDateTime() const;
    void SetAsDateTime(double value) { SetValue(Variant::fromDateTime(value)); }
    bool AsBoolean() const;
    void SetAsBoolean(bool value) { SetValue(Variant(value)); }
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray& bytes);
    // Text for editing, and the text shown (DisplayFormat applied).
    QString Text() const;
    void SetText(const QString& text) { SetAsString(text); }
    QString DisplayText() const;
    // The value the record had before editing started (current value in browse).
    Variant OldValue() const;

    // Bytes the value takes in a record buffer of the platform layout.
    int DataSize() const;
    bool IsBlob() const { return IsBlobType(m_dataType); }
    bool CanModify() const;
    // Formats a value of this field's kind as Text or DisplayText would.
    QString FormatValue(const Variant& value, bool display) const;
    // Converts a value to this field's kind; raises EDatabaseError with the
    // field's name when it has none.
    Variant ConvertValue(const Variant& value) const;
    // Whether ConvertValue answers `value` as it is: of the very kind the
    // field holds, needing no conversion and no check but a text's length.
    bool TakesAsIs(const Variant& value) const;

    TEvent<TField*> OnChange;
    TEvent<TField*> OnValidate;
    TEvent<TField*, QString&, bool> OnGetText; // field, text, display text?

    // Set by the dataset when it binds the field.
    void bind(int fieldNo, int valueIndex)
    {
        m_fieldNo = fieldNo;
        m_valueIndex = valueIndex;
        noteRecordIndex();
    }
    int valueIndex() const { return m_valueIndex; }
    // Where a data field's value sits in the dataset's current record; -1
    // for a calculated field (its value is kept apart) or one not bound.
    int recordIndex() const { return m_recordIndex; }

protected:
    explicit TField(TComponent* owner, TFieldType type);
    void setDataType(TFieldType t) { m_dataType = t; }

private:
    friend class TDataSet;
    friend class TFieldDef;
    [[noreturn, gnu::cold, gnu::noinline]] void throwNoDataSet() const;
    void noteRecordIndex() { m_recordIndex = Calculated() ? -1 : m_valueIndex; }
    TDataSet* m_dataSet = nullptr;
    QString m_fieldName;
    QString m_displayLabel;
    int m_displayWidth = 0;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_required = false;
    int m_size = 0;
    TFieldKind m_fieldKind = fkData;
    TFieldType m_dataType = ftUnknown;
    int m_fieldNo = 0;
    int m_valueIndex = -1;
    // m_valueIndex of a data field, -1 otherwise: reading a value of the
    // current record then asks one index, not the kind as well.
    int m_recordIndex = -1;
    QString m_displayFormat;
    QString m_editFormat;
};

// Inline: setting a field's value asks it for every value written.
[[gnu::always_inline]] inline bool TField::TakesAsIs(const Variant& value) const
{
    switch (value.type()) {
    case TVarType::Integer:
        return m_dataType == ftInteger || m_dataType == ftAutoInc;
    case TVarType::Double:
        return m_dataType == ftFloat;
    case TVarType::String:
        return IsTextBlobType(m_dataType) || (IsStringType(m_dataType) && (m_size <= 0 || value.textRef().size() <= m_size));
    default:
        return false;
    }
}

#define QV_FIELD_CLASS(Name, Base, Type)                                        \
    class Name : public Base {                                                  \
        QV_CLASS(Name)                                                          \
    public:                                                                     \
        explicit Name(TComponent* owner = nullptr) : Base(owner, Type) {}       \
    protected:                                                                  \
        Name(TComponent* owner, TFieldType t) : Base(owner, t) {}               \
    }

class TFieldTyped : public TField {
public:
    TFieldTyped(TComponent* owner, TFieldType t) : TField(owner, t) {}
};
QV_FIELD_CLASS(TStringField, TFieldTyped, ftString);
QV_FIELD_CLASS(TWideStringField, TStringField, ftWideString);
QV_FIELD_CLASS(TSmallintField, TFieldTyped, ftSmallint);
QV_FIELD_CLASS(TIntegerField, TFieldTyped, ftInteger);
QV_FIELD_CLASS(TWordField, TIntegerField, ftWord);
QV_FIELD_CLASS(TAutoIncField, TIntegerField, ftAutoInc);
QV_FIELD_CLASS(TLargeintField, TFieldTyped, ftLargeint);
QV_FIELD_CLASS(TBooleanField, TFieldTyped, ftBoolean);
QV_FIELD_CLASS(TFloatField, TFieldTyped, ftFloat);
QV_FIELD_CLASS(TCurrencyField, TFloatField, ftCurrency);
QV_FIELD_CLASS(TBCDField, TFieldTyped, ftBCD);
QV_FIELD_CLASS(TDateTimeField, TFieldTyped, ftDateTime);
QV_FIELD_CLASS(TDateField, TDateTimeField, ftDate);
QV_FIELD_CLASS(TTimeField, TDateTimeField, ftTime);
QV_FIELD_CLASS(TBytesField, TFieldTyped, ftBytes);
QV_FIELD_CLASS(TVarBytesField, TBytesField, ftVarBytes);
QV_FIELD_CLASS(TBlobField, TFieldTyped, ftBlob);
QV_FIELD_CLASS(TMemoField, TBlobField, ftMemo);
QV_FIELD_CLASS(TGraphicField, TBlobField, ftGraphic);

// A new field of the class that holds `type` (TStringField for ftString ...).
TField* CreateFieldOfType(TFieldType type, TComponent* owner);
// Registers the field classes for component streams.
void registerFieldClasses();

// --- Field definitions ---

class TFieldDef : public TCollectionItem {
    QV_CLASS(TFieldDef)
public:
    TFieldDef() = default;
    explicit TFieldDef(TCollection* collection) : TCollectionItem(collection) {}

    const QString& Name() const { return m_name; }
    void SetName(const QString& n) { m_name = n; }
    TFieldType DataType() const { return m_dataType; }
    void SetDataType(TFieldType t) { m_dataType = t; }
    int DataTypeOrdinal() const { return int(m_dataType); }
    void SetDataTypeOrdinal(int t) { m_dataType = TFieldType(t); }
    int Size() const { return m_size; }
    void SetSize(int s) { m_size = s; }
    bool Required() const { return m_required; }
    void SetRequired(bool r) { m_required = r; }
    int Precision() const { return m_precision; }
    void SetPrecision(int p) { m_precision = p; }
    int FieldNo() const { return Index() + 1; }
    QString DisplayName() const override { return m_name; }
    // A field of this definition's class, added to `dataSet`.
    TField* CreateField(TComponent* owner, TDataSet* dataSet) const;

private:
    QString m_name;
    TFieldType m_dataType = ftUnknown;
    int m_size = 0;
    bool m_required = false;
    int m_precision = 0;
};

class TFieldDefs : public TCollection {
public:
    explicit TFieldDefs(TPersistent* owner = nullptr);
    TFieldDef* operator[](int i) const { return ItemAs<TFieldDef>(i); }
    TFieldDef* AddFieldDef() { return static_cast<TFieldDef*>(Add()); }
    TFieldDef* Add(const QString& name, TFieldType type, int size = 0, bool required = false);
    using TCollection::Add;
    int IndexOf(const QString& name) const; // case ignored; -1
    TFieldDef* Find(const QString& name) const; // raises EDatabaseError
    // Filled again from the table by the owning dataset (TTable).
    std::function<void()> OnUpdate;
    void Update() { if (OnUpdate) OnUpdate(); }
};

// --- Index definitions ---

class TIndexDef : public TCollectionItem {
    QV_CLASS(TIndexDef)
public:
    TIndexDef() = default;
    explicit TIndexDef(TCollection* collection) : TCollectionItem(collection) {}

    const QString& Name() const { return m_name; }
    void SetName(const QString& n) { m_name = n; }
    // Field names separated by ";".
    const QString& Fields() const { return m_fields; }
    void SetFields(const QString& f) { m_fields = f; }
    // Expression indexes: the expression ("CITY+STATE").
    const QString& Expression() const { return m_expression; }
    void SetExpression(const QString& e) { m_expression = e; }
    unsigned Options() const { return m_options; }
    void SetOptions(unsigned o) { m_options = o; }
    quint32 OptionsSet() const { return m_options; }
    void SetOptionsSet(quint32 o) { m_options = o; }
    QString DisplayName() const override { return m_name; }

private:
    QString m_name;
    QString m_fields;
    QString m_expression;
    unsigned m_options = 0;
};

class TIndexDefs : public TCollection {
public:
    explicit TIndexDefs(TPersistent* owner = nullptr);
    TIndexDef* operator[](int i) const { return ItemAs<TIndexDef>(i); }
    TIndexDef* Add(const QString& name, const QString& fields, unsigned options);
    using TCollection::Add;
    int IndexOf(const QString& name) const;
    // The index whose fields are `fields` (case ignored), or nullptr.
    TIndexDef* GetIndexForFields(const QString& fields, bool caseInsensitive) const;
    std::function<void()> OnUpdate;
    void Update() { if (OnUpdate) OnUpdate(); }
};

// The names of the index options, in bit order (for streams).
const TEnumInfo& IndexOptionNames();
const TEnumInfo& FieldTypeNames();

// TField::Value is defined with the dataset.
#include "platform/dbengine/DataSet.h"
