#include "StandInWindows.h"

#include "datasets/EnhQuery.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Exceptions.h"

#include <QIODevice>
#include <QtEndian>

QV_DEFINE_CLASS_NOPROPS(TFormNVXChildDataSet, TFormNVXChildVoid)
QV_DEFINE_CLASS_NOPROPS(TFormNVXChildTable, TFormNVXChildDataSet)
QV_DEFINE_CLASS_NOPROPS(TFormNVXChildQuery, TFormNVXChildDataSet)
QV_DEFINE_CLASS_NOPROPS(TFormNVXChildMixer, TFormNVXChildVoid)
QV_DEFINE_CLASS_NOPROPS(TFormNVXChildCustom, TFormNVXChildDataSet)

QString TFormNVXChildDataSet::FailLoadFor;

void registerStandInWindows()
{
    TClassRegistry::registerClass<TFormNVXChildDataSet>();
    TClassRegistry::registerClass<TFormNVXChildTable>();
    TClassRegistry::registerClass<TFormNVXChildQuery>();
    TClassRegistry::registerClass<TFormNVXChildMixer>();
    TClassRegistry::registerClass<TFormNVXChildCustom>();
}

TFormNVXChildDataSet::TFormNVXChildDataSet(TComponent* owner) : TFormNVXChildVoid(owner)
{
    QueryMaster = new TEnhQuery(this);
    QueryMaster->SetName(QStringLiteral("QueryMaster"));
    QueryMaster->SetCaption(QStringLiteral("Master"));
    MemoResults = new TMemoTable(this);
    MemoResults->SetName(QStringLiteral("MemoResults"));
    MemoResults->SetCaption(QStringLiteral("Results"));
}

void TFormNVXChildDataSet::SaveState(QIODevice& stream)
{
    const QByteArray bytes = State.toUtf8();
    char count[4];
    qToLittleEndian<qint32>(qint32(bytes.size()), count);
    stream.write(count, 4);
    stream.write(bytes);
}

void TFormNVXChildDataSet::LoadState(QIODevice& stream)
{
    // Loading is recorded before any failure check, so LoadingWhileRead is set even when reading
    // throws.
    LoadingWhileRead = Loading;
    if (Caption() == FailLoadFor)
        throw EReadError(QStringLiteral("The record cannot be read"));
    char count[4];
    if (stream.read(count, 4) != 4)
        throw EReadError(QStringLiteral("The record is cut short"));
    // read returns what the stream holds, so a count larger than the bytes present yields a
    // shorter State and no error.
    State = QString::fromUtf8(stream.read(qFromLittleEndian<qint32>(count)));
}

QByteArray TFormNVXChildDataSet::WriteDefinition()
{
    // Writing throws only for this exact definition text; any other definition is returned as its
    // UTF-8 bytes.
    if (Definition == QLatin1String("unwritable"))
        throw Exception(QStringLiteral("too many components to store"));
    return Definition.toUtf8();
}

void TFormNVXChildDataSet::ReadDefinition(const QByteArray& definition)
{
    if (definition == "broken")
        throw EReadError(QStringLiteral("The definition is damaged"));
    // The definition names the window's caption before a bar, as a stored
    // window carries its caption.
    Definition = QString::fromUtf8(definition);
    // For "Sales|rest" the caption becomes "Sales"; text without a bar becomes the whole caption.
    SetCaption(Definition.section(QLatin1Char('|'), 0, 0));
}

TFormNVXChildMixer::TFormNVXChildMixer(TComponent* owner) : TFormNVXChildVoid(owner)
{
    SetCaption(QStringLiteral("Data Mixer"));
}
