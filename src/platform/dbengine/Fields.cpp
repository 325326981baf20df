/*
 * Implements the field objects a dataset exposes. A TField keeps its type, size and display
 * settings but reads and writes its value through the dataset it is attached to. ConvertValue
 * turns incoming values (typed text, numbers, dates) into the field's type and checks integer
 * ranges and string lengths. The As... getters map null to zero, false or empty, and rewrap
 * conversion failures as EDatabaseError naming the field. TFieldDefs and TIndexDefs describe
 * fields and indexes by name; TFieldDef::CreateField builds the matching TField subclass and
 * attaches it to a dataset.
 */
#include "platform/dbengine/Fields.h"

#include "platform/classlib/DateTime.h"
#include "platform/classlib/NumberFormat.h"
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/DbDateTime.h"
#include "platform/dbengine/RowStore.h"

#include <QLocale>
#include <cmath>

namespace {
// A function-local static, built once on first call and returned by reference, so every
// registration shares one table.
const TEnumInfo& fieldKindNames()
{
    static const TEnumInfo info{QStringLiteral("TFieldKind"),
                                {QStringLiteral("fkData"), QStringLiteral("fkCalculated"), QStringLiteral("fkLookup"),
                                 QStringLiteral("fkInternalCalc")}};
    return info;
}
} // namespace

const TEnumInfo& FieldTypeNames()
{
    // The names come from FieldTypeIdent in ordinal order, so this list stays in step with the
    // enum and FieldTypeCount without a second copy of the names.
    static const TEnumInfo info = [] {
        TEnumInfo i;
        i.typeName = QStringLiteral("TFieldType");
        for (int t = 0; t < FieldTypeCount; ++t)
            i.names << FieldTypeIdent(t);
        return i;
    }();
    return info;
}

const TEnumInfo& IndexOptionNames()
{
    // The names follow the bit order of TIndexOption, from ixPrimary (bit 0) to ixExpression (bit
    // 4).
    static const TEnumInfo info{QStringLiteral("TIndexOption"),
                                {QStringLiteral("ixPrimary"), QStringLiteral("ixUnique"), QStringLiteral("ixDescending"),
                                 QStringLiteral("ixCaseInsensitive"), QStringLiteral("ixExpression")}};
    return info;
}

QV_DEFINE_CLASS(TField, TComponent, [](TClassBuilder<TField>& b) {
    b.string(QStringLiteral("FieldName"), &TField::FieldName, &TField::SetFieldName);
    b.string(QStringLiteral("DisplayLabel"), &TField::StoredDisplayLabel, &TField::SetDisplayLabel);
    b.integer(QStringLiteral("DisplayWidth"), &TField::DisplayWidth, &TField::SetDisplayWidth, std::nullopt);
    b.enumeration<TFieldKind>(QStringLiteral("FieldKind"), fieldKindNames(), &TField::FieldKind, &TField::SetFieldKind, fkData);
    b.boolean(QStringLiteral("ReadOnly"), &TField::ReadOnly, &TField::SetReadOnly, false);
    b.boolean(QStringLiteral("Required"), &TField::Required, &TField::SetRequired, false);
    b.boolean(QStringLiteral("Visible"), &TField::Visible, &TField::SetVisible, true);
    b.integer(QStringLiteral("Size"), &TField::Size, &TField::SetSize, 0);
    b.string(QStringLiteral("DisplayFormat"), &TField::DisplayFormat, &TField::SetDisplayFormat);
    b.string(QStringLiteral("EditFormat"), &TField::EditFormat, &TField::SetEditFormat);
    b.event(QStringLiteral("OnChange"), &TField::OnChange);
    b.event(QStringLiteral("OnValidate"), &TField::OnValidate);
})
QV_DEFINE_CLASS_NOPROPS(TStringField, TField)
QV_DEFINE_CLASS_NOPROPS(TWideStringField, TStringField)
QV_DEFINE_CLASS_NOPROPS(TSmallintField, TField)
QV_DEFINE_CLASS_NOPROPS(TIntegerField, TField)
QV_DEFINE_CLASS_NOPROPS(TWordField, TIntegerField)
QV_DEFINE_CLASS_NOPROPS(TAutoIncField, TIntegerField)
QV_DEFINE_CLASS_NOPROPS(TLargeintField, TField)
QV_DEFINE_CLASS_NOPROPS(TBooleanField, TField)
QV_DEFINE_CLASS_NOPROPS(TFloatField, TField)
QV_DEFINE_CLASS_NOPROPS(TCurrencyField, TFloatField)
QV_DEFINE_CLASS_NOPROPS(TBCDField, TField)
QV_DEFINE_CLASS_NOPROPS(TDateTimeField, TField)
QV_DEFINE_CLASS_NOPROPS(TDateField, TDateTimeField)
QV_DEFINE_CLASS_NOPROPS(TTimeField, TDateTimeField)
QV_DEFINE_CLASS_NOPROPS(TBytesField, TField)
QV_DEFINE_CLASS_NOPROPS(TVarBytesField, TBytesField)
QV_DEFINE_CLASS_NOPROPS(TBlobField, TField)
QV_DEFINE_CLASS_NOPROPS(TMemoField, TBlobField)
QV_DEFINE_CLASS_NOPROPS(TGraphicField, TBlobField)

TField::TField(TComponent* owner) : TComponent(owner) {}
TField::TField(TComponent* owner, TFieldType type) : TComponent(owner), m_dataType(type) {}

// A field that is still attached removes itself from its dataset, so the dataset's field list
// keeps no pointer to a destroyed field.
TField::~TField()
{
    if (m_dataSet)
        m_dataSet->removeField(this);
}

// Leaves the old dataset and joins the new one. Each step raises EDatabaseError while that dataset
// is open. Setting the dataset the field already has does nothing.
void TField::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet) {
        if (m_dataSet->Active())
            throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
        m_dataSet->removeField(this);
    }
    m_dataSet = dataSet;
    if (dataSet) {
        if (dataSet->Active())
            throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
        dataSet->addField(this);
    }
}

// The name can change only while the field has no dataset or its dataset is closed.
void TField::SetFieldName(const QString& name)
{
    if (m_dataSet && m_dataSet->Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_fieldName = name;
}

// Linear search through the dataset's fields. The result is -1 when the field is detached or is
// not in the list.
int TField::Index() const
{
    if (!m_dataSet)
        return -1;
    for (int i = 0; i < m_dataSet->FieldCount(); ++i)
        if (m_dataSet->Fields(i) == this)
            return i;
    return -1;
}

// An explicit width above zero wins. Otherwise the width in characters follows the type. A string
// of size 0 still gets 1, and a Smallint gets 6, room for "-32768". Types not listed, such as
// blobs and bytes, get 10.
int TField::DisplayWidth() const
{
    if (m_displayWidth > 0)
        return m_displayWidth;
    switch (m_dataType) {
    case ftString: case ftFixedChar: case ftWideString: return std::max(m_size, 1);
    case ftSmallint: return 6;
    case ftInteger: case ftAutoInc: case ftWord: return 11;
    case ftLargeint: return 15;
    case ftBoolean: return 5;
    case ftDate: case ftTime: return 10;
    case ftDateTime: return 18;
    // A float shows up to 15 significant digits: with a sign and "0." that
    // is 18 characters, which the column is made wide enough for at first.
    case ftFloat: case ftCurrency: case ftBCD: return 18;
    default: return 10;
    }
}

// TField::Value is defined inline in DataSet.h, beside the dataset's fieldValue.

[[gnu::hot]] void TField::SetValue(const Variant& value)
{
    // Without a dataset there is nowhere to keep the value, so the call fails through
    // throwNoDataSet. Otherwise the dataset does the conversion and storing.
    if (!m_dataSet)
        throwNoDataSet();
    m_dataSet->setFieldValue(this, value);
}

// The same as the overload above, but the value is moved into the dataset instead of copied.
[[gnu::hot]] void TField::SetValue(Variant&& value)
{
    if (!m_dataSet)
        throwNoDataSet();
    m_dataSet->setFieldValue(this, std::move(value));
}

// Both an empty and a null value count as null.
bool TField::IsNull() const { return Value().isEmptyOrNull(); }

// A detached field has no old value and answers Null.
Variant TField::OldValue() const { return m_dataSet ? m_dataSet->fieldOldValue(this) : Variant::Null(); }

// Null or empty input becomes Null. Values TakesAsIs accepts come back unchanged. Text for a field
// that is not a string, blob or binary type is trimmed and parsed, and blank text gives Null.
// Everything else goes through VariantForType. The result is then checked or adjusted for the
// type: integer ranges, currency rounding, the date or time part, and string length.
Variant TField::ConvertValue(const Variant& value) const
{
    if (value.isEmptyOrNull())
        return Variant::Null();
    if (TakesAsIs(value))
        return value;
    Variant v;
    try {
        if (value.isText() && !IsStringType(m_dataType) && !IsBlobType(m_dataType) && !IsBinaryType(m_dataType)) {
            // Texts typed by users: blank means null; dates in the locale's
            // form or ISO 8601.
            QString text = value.toString().trimmed();
            if (text.isEmpty())
                return Variant::Null();
            if (IsDateTimeType(m_dataType)) {
                TDateTime dt = 0;
                bool ok = false;
                // ISO 8601 is tried first for every date-time type. Only then is the locale form
                // for the exact type (time, date or date-time) tried.
                if (auto iso = dbdt::parseIso(text)) {
                    dt = *iso;
                    ok = true;
                } else if (m_dataType == ftTime) {
                    ok = TryStrToTime(text, dt);
                } else if (m_dataType == ftDate) {
                    ok = TryStrToDate(text, dt);
                } else {
                    ok = TryStrToDateTime(text, dt);
                }
                if (!ok)
                    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
                v = Variant::fromDateTime(dt);
            } else if (m_dataType == ftBoolean) {
                // Boolean text is left to Variant::toBool. Any failure there lands in the catch
                // below.
                v = Variant(value.toBool());
            } else {
                v = VariantForType(Variant(text), m_dataType);
            }
        } else {
            v = VariantForType(value, m_dataType);
        }
    } catch (const Exception& e) {
        // Every library Exception raised while converting, including the EConvertError above, is
        // rewrapped so that the message names the field's label.
        throw EDatabaseError(QStringLiteral("Invalid value for field '%1': %2").arg(DisplayLabel(), e.message()));
    }
    // ftLargeint has no check beyond qint64 itself. For example, 40000 is refused for a Smallint
    // (at most 32767) but accepted for a Word (0 to 65535).
    if (IsIntegerType(m_dataType)) {
        qint64 i = v.toInt64();
        bool fits = true;
        if (m_dataType == ftSmallint)
            fits = i >= -32768 && i <= 32767;
        else if (m_dataType == ftWord)
            fits = i >= 0 && i <= 65535;
        else if (m_dataType == ftInteger || m_dataType == ftAutoInc)
            fits = i >= INT32_MIN && i <= INT32_MAX;
        if (!fits)
            throw EDatabaseError(QStringLiteral("%1 is not a valid value for field '%2'").arg(i).arg(DisplayLabel()));
    }
    if (m_dataType == ftCurrency && v.type() == TVarType::Double) {
        // A currency holds four decimal places: a sum's binary rounding
        // error (x.27000001) is not kept as if it were money.
        const double d = v.toDouble();
        // NaN, infinities and magnitudes of 9e14 or more are left unrounded. For example,
        // 12.27000001 becomes round(122700.0001)/10000 = 12.27.
        if (std::isfinite(d) && std::fabs(d) < 9.0e14)
            v = Variant(std::round(d * 10000.0) / 10000.0);
    }
    // A date keeps only the whole part of the serial value: 45000.75 becomes 45000.
    if (m_dataType == ftDate && v.isDate())
        v = Variant::fromDateTime(std::trunc(v.toDateTime()));
    if (m_dataType == ftTime && v.isDate()) {
        double d = v.toDateTime();
        // A time keeps only the fraction, made positive. For example, -1.25 gives trunc -1, a
        // difference of -0.25, and after fabs 0.25.
        v = Variant::fromDateTime(std::fabs(d - std::trunc(d)));
    }
    // The length check runs only when Size is above zero, and it refuses rather than truncates.
    // With Size 5, "abcdef" (6 characters) raises.
    if ((m_dataType == ftString || m_dataType == ftFixedChar || m_dataType == ftWideString) && m_size > 0
        && v.toString().size() > m_size)
        throw EDatabaseError(QStringLiteral("The value for field '%1' is too long (at most %2 characters)")
                                 .arg(DisplayLabel())
                                 .arg(m_size));
    return v;
}

// With display true, DisplayFormat applies; otherwise EditFormat applies. An empty format uses the
// library's default date, time or date-time text. Null gives an empty string.
QString TField::FormatValue(const Variant& value, bool display) const
{
    if (value.isEmptyOrNull())
        return QString();
    try {
        const QString& format = display ? m_displayFormat : (m_editFormat.isEmpty() ? QString() : m_editFormat);
        switch (m_dataType) {
        case ftDate:
            return format.isEmpty() ? DateToStr(value.toDateTime()) : FormatDateTime(format, value.toDateTime());
        case ftTime:
            return format.isEmpty() ? TimeToStr(value.toDateTime()) : FormatDateTime(format, value.toDateTime());
        case ftDateTime:
            return format.isEmpty() ? DateTimeToStr(value.toDateTime()) : FormatDateTime(format, value.toDateTime());
        // Binary blob kinds show as their type name in parentheses, such as "(Graphic)", while the
        // edit text is the raw value. Memo kinds fall to the default case and show their text.
        case ftBlob: case ftGraphic: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary: case ftOraBlob:
            return display ? QStringLiteral("(%1)").arg(FieldTypeDisplayName(m_dataType)) : value.toString();
        case ftBCD:
            // A NUMERIC(p,s) column shows its s decimals ("28.50").
            if (display && m_size > 0 && format.isEmpty())
                return FloatToStrF(value.toDouble(), TFloatFormat::Fixed, 15, m_size);
            return value.toString();
        default:
            return value.toString();
        }
    } catch (const Exception&) {
        return value.toString();
    }
}

QString TField::AsString() const { return FormatValue(Value(), false); }

void TField::SetAsString(const QString& text)
{
    // Empty text means Null for non-text fields. String and memo fields keep an empty string
    // instead.
    if (text.isEmpty() && !IsStringType(m_dataType) && !IsTextBlobType(m_dataType))
        SetValue(Variant::Null());
    else
        SetValue(Variant(text));
}

int TField::AsInteger() const
{
    // Null gives 0. A value that cannot convert raises EDatabaseError naming both the value and
    // the field. The other As getters below follow the same pattern.
    Variant v = Value();
    if (v.isEmptyOrNull())
        return 0;
    try {
        return v.toInt();
    } catch (const Exception&) {
        throw EDatabaseError(QStringLiteral("'%1' is not a valid integer value for field '%2'").arg(v.toString(), DisplayLabel()));
    }
}

qint64 TField::AsLargeInt() const
{
    Variant v = Value();
    if (v.isEmptyOrNull())
        return 0;
    try {
        return v.toInt64();
    } catch (const Exception&) {
        throw EDatabaseError(QStringLiteral("'%1' is not a valid integer value for field '%2'").arg(v.toString(), DisplayLabel()));
    }
}

double TField::AsFloat() const
{
    Variant v = Value();
    if (v.isEmptyOrNull())
        return 0;
    try {
        return v.toDouble();
    } catch (const Exception&) {
        throw EDatabaseError(QStringLiteral("'%1' is not a valid floating point value for field '%2'").arg(v.toString(), DisplayLabel()));
    }
}

double TField::AsDateTime() const
{
    Variant v = Value();
    if (v.isEmptyOrNull())
        return 0;
    try {
        return v.toDateTime();
    } catch (const Exception&) {
        throw EDatabaseError(QStringLiteral("'%1' is not a valid date and time for field '%2'").arg(v.toString(), DisplayLabel()));
    }
}

bool TField::AsBoolean() const
{
    Variant v = Value();
    if (v.isEmptyOrNull())
        return false;
    try {
        return v.toBool();
    } catch (const Exception&) {
        throw EDatabaseError(QStringLiteral("'%1' is not a valid boolean value for field '%2'").arg(v.toString(), DisplayLabel()));
    }
}

QByteArray TField::AsBytes() const
{
    Variant v = Value();
    if (v.isEmptyOrNull())
        return QByteArray();
    // Binary types carry bytes as Latin-1 text, one character per byte; other types use UTF-8.
    // SetAsBytes decodes the same way, so bytes survive a round trip through a binary field.
    if (IsBinaryType(m_dataType))
        return v.toString().toLatin1();
    return v.toString().toUtf8();
}

void TField::SetAsBytes(const QByteArray& bytes)
{
    if (IsBinaryType(m_dataType))
        SetValue(Variant(QString::fromLatin1(bytes)));
    else
        SetValue(Variant(QString::fromUtf8(bytes)));
}

QString TField::Text() const
{
    // The edit form of the value, not the display form. OnGetText gets false as its display flag
    // and may rewrite the text.
    QString text = FormatValue(Value(), false);
    if (OnGetText.assigned())
        OnGetText(const_cast<TField*>(this), text, false);
    return text;
}

QString TField::DisplayText() const
{
    Variant v = Value();
    QString text;
    // Numeric DisplayFormats are read only for two things: the count of characters after the first
    // '.' and whether a ',' appears. Any other character is ignored, and the default QLocale does
    // the formatting.
    if (!m_displayFormat.isEmpty() && IsNumericType(m_dataType) && !v.isEmptyOrNull()) {
        // A small subset of numeric display formats: "0.00", "#,##0.00".
        int dot = m_displayFormat.indexOf(QLatin1Char('.'));
        // For example, "#,##0.00" has size 8 and '.' at position 5, so 8 - 5 - 1 = 2 decimals,
        // with grouping on. For "0", the missing '.' gives 0 decimals.
        int decimals = dot < 0 ? 0 : int(m_displayFormat.size() - dot - 1);
        bool group = m_displayFormat.contains(QLatin1Char(','));
        QLocale loc;
        if (!group)
            loc.setNumberOptions(QLocale::OmitGroupSeparator);
        try {
            text = loc.toString(v.toDouble(), 'f', decimals);
        } catch (const Exception&) {
            text = v.toString();
        }
    } else {
        text = FormatValue(v, true);
    }
    if (OnGetText.assigned())
        OnGetText(const_cast<TField*>(this), text, true);
    return text;
}

// Size in bytes of a value of the type. Strings take one more than Size; blob kinds and bytes take
// 4; BCD takes 34. Unlisted types give 0.
int TField::DataSize() const
{
    switch (m_dataType) {
    case ftString: case ftFixedChar: case ftWideString: return m_size + 1;
    case ftSmallint: case ftWord: case ftBoolean: return 2;
    case ftInteger: case ftAutoInc: case ftBytes: case ftVarBytes: case ftBlob: case ftMemo: case ftGraphic:
    case ftFmtMemo: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary:
        return 4;
    case ftBCD: return 34;
    case ftFloat: case ftCurrency: case ftDate: case ftTime: case ftDateTime: case ftLargeint: return 8;
    default: return 0;
    }
}

bool TField::CanModify() const
{
    // All four conditions must hold, so calculated, lookup and internal-calc fields are never
    // modifiable, whatever ReadOnly says.
    return !m_readOnly && m_dataSet && m_dataSet->CanModify() && m_fieldKind == fkData;
}

TField* CreateFieldOfType(TFieldType type, TComponent* owner)
{
    // Several types share one class: ftFixedChar uses TStringField, memo kinds use TMemoField, and
    // OLE and typed-binary kinds use TBlobField. The exact type is therefore set afterwards by the
    // caller (see CreateField). Types with no class, such as ftUnknown, ftCursor and ftADT, raise
    // EDatabaseError.
    switch (type) {
    case ftString: case ftFixedChar: return new TStringField(owner);
    case ftWideString: return new TWideStringField(owner);
    case ftSmallint: return new TSmallintField(owner);
    case ftInteger: return new TIntegerField(owner);
    case ftWord: return new TWordField(owner);
    case ftAutoInc: return new TAutoIncField(owner);
    case ftLargeint: return new TLargeintField(owner);
    case ftBoolean: return new TBooleanField(owner);
    case ftFloat: return new TFloatField(owner);
    case ftCurrency: return new TCurrencyField(owner);
    case ftBCD: return new TBCDField(owner);
    case ftDate: return new TDateField(owner);
    case ftTime: return new TTimeField(owner);
    case ftDateTime: return new TDateTimeField(owner);
    case ftBytes: return new TBytesField(owner);
    case ftVarBytes: return new TVarBytesField(owner);
    case ftMemo: case ftFmtMemo: case ftOraClob: return new TMemoField(owner);
    case ftGraphic: return new TGraphicField(owner);
    case ftBlob: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary: case ftOraBlob:
        return new TBlobField(owner);
    default:
        throw EDatabaseError(QStringLiteral("Fields of type %1 are not supported").arg(FieldTypeDisplayName(type)));
    }
}

// Registers the 19 concrete field classes with TClassRegistry; TField itself is not among them.
void registerFieldClasses()
{
    TClassRegistry::registerClass<TStringField>();
    TClassRegistry::registerClass<TWideStringField>();
    TClassRegistry::registerClass<TSmallintField>();
    TClassRegistry::registerClass<TIntegerField>();
    TClassRegistry::registerClass<TWordField>();
    TClassRegistry::registerClass<TAutoIncField>();
    TClassRegistry::registerClass<TLargeintField>();
    TClassRegistry::registerClass<TBooleanField>();
    TClassRegistry::registerClass<TFloatField>();
    TClassRegistry::registerClass<TCurrencyField>();
    TClassRegistry::registerClass<TBCDField>();
    TClassRegistry::registerClass<TDateTimeField>();
    TClassRegistry::registerClass<TDateField>();
    TClassRegistry::registerClass<TTimeField>();
    TClassRegistry::registerClass<TBytesField>();
    TClassRegistry::registerClass<TVarBytesField>();
    TClassRegistry::registerClass<TBlobField>();
    TClassRegistry::registerClass<TMemoField>();
    TClassRegistry::registerClass<TGraphicField>();
}

// --- Definitions ---------------------------------------------------------

QV_DEFINE_CLASS(TFieldDef, TCollectionItem, [](TClassBuilder<TFieldDef>& b) {
    b.string(QStringLiteral("Name"), &TFieldDef::Name, &TFieldDef::SetName);
    b.enumeration<TFieldType>(QStringLiteral("DataType"), FieldTypeNames(), &TFieldDef::DataType, &TFieldDef::SetDataType, ftUnknown);
    b.integer(QStringLiteral("Precision"), &TFieldDef::Precision, &TFieldDef::SetPrecision, 0);
    b.boolean(QStringLiteral("Required"), &TFieldDef::Required, &TFieldDef::SetRequired, false);
    b.integer(QStringLiteral("Size"), &TFieldDef::Size, &TFieldDef::SetSize, 0);
})

TField* TFieldDef::CreateField(TComponent* owner, TDataSet* dataSet) const
{
    TField* f = CreateFieldOfType(m_dataType, owner);
    // Sets the exact type after construction, since the class alone cannot tell, for example,
    // ftFixedChar from ftString.
    f->setDataType(m_dataType);
    f->SetFieldName(m_name);
    f->SetSize(m_size);
    f->SetRequired(m_required);
    // Attaches by calling addField and setting m_dataSet directly, so SetDataSet's check for an
    // open dataset does not run here.
    if (dataSet) {
        dataSet->addField(f);
        f->m_dataSet = dataSet;
    }
    return f;
}

TFieldDefs::TFieldDefs(TPersistent* owner) : TCollection(TFieldDef::staticClassInfo(), owner) {}

TFieldDef* TFieldDefs::Add(const QString& name, TFieldType type, int size, bool required)
{
    // Names are compared without regard to case, so "Name" and "NAME" count as duplicates.
    if (IndexOf(name) >= 0)
        throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(name));
    auto* d = AddFieldDef();
    d->SetName(name);
    d->SetDataType(type);
    d->SetSize(size);
    d->SetRequired(required);
    return d;
}

int TFieldDefs::IndexOf(const QString& name) const
{
    // Names of other lengths never match (case is folded unit by unit).
    for (int i = 0; i < Count(); ++i) {
        const QString& n = (*this)[i]->Name();
        if (n.size() == name.size() && n.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Like IndexOf, but a missing name raises EDatabaseError instead of giving -1.
TFieldDef* TFieldDefs::Find(const QString& name) const
{
    int i = IndexOf(name);
    if (i < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return (*this)[i];
}

QV_DEFINE_CLASS(TIndexDef, TCollectionItem, [](TClassBuilder<TIndexDef>& b) {
    b.string(QStringLiteral("Name"), &TIndexDef::Name, &TIndexDef::SetName);
    b.string(QStringLiteral("Fields"), &TIndexDef::Fields, &TIndexDef::SetFields);
    b.string(QStringLiteral("Expression"), &TIndexDef::Expression, &TIndexDef::SetExpression);
    b.set(QStringLiteral("Options"), IndexOptionNames(), &TIndexDef::OptionsSet, &TIndexDef::SetOptionsSet, 0u);
})

TIndexDefs::TIndexDefs(TPersistent* owner) : TCollection(TIndexDef::staticClassInfo(), owner) {}

TIndexDef* TIndexDefs::Add(const QString& name, const QString& fields, unsigned options)
{
    auto* d = static_cast<TIndexDef*>(TCollection::Add());
    d->SetName(name);
    // With ixExpression the text is stored as the Expression, and Fields stays empty. Unlike
    // TFieldDefs::Add, a duplicate name is not refused.
    if (options & ixExpression)
        d->SetExpression(fields);
    else
        d->SetFields(fields);
    d->SetOptions(options);
    return d;
}

int TIndexDefs::IndexOf(const QString& name) const
{
    // The first index whose name matches without regard to case; -1 when none does.
    for (int i = 0; i < Count(); ++i)
        if ((*this)[i]->Name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TIndexDef* TIndexDefs::GetIndexForFields(const QString& fields, bool caseInsensitive) const
{
    // Both lists are normalised through SplitFieldNames and compared without regard to case, with
    // field order kept. So "a ; b" matches an index on "A;b" but not one on "b;a". With
    // caseInsensitive set, only indexes carrying ixCaseInsensitive are considered. The first match
    // wins, and nullptr means none.
    QString wanted = SplitFieldNames(fields).join(QLatin1Char(';'));
    for (int i = 0; i < Count(); ++i) {
        TIndexDef* d = (*this)[i];
        if (caseInsensitive && !(d->Options() & ixCaseInsensitive))
            continue;
        if (SplitFieldNames(d->Fields()).join(QLatin1Char(';')).compare(wanted, Qt::CaseInsensitive) == 0)
            return d;
    }
    return nullptr;
}
