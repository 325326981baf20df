#pragma once
// Small child windows that stand in for the table, query and mixer windows
// of the higher layers: registered by their class names, as those layers
// register theirs, so that the main window opens them by name. A dataset
// stand-in keeps a text definition and a text scheme record and owns a
// query captioned "Master" and a memory table captioned "Results".

#include "core/childwin/FChlVoid.h"
#include "datasets/EnhQuery.h"
#include "datasets/memotab/MemoTab.h"

#include <QString>


class TFormNVXChildDataSet : public TFormNVXChildVoid {
    QV_CLASS(TFormNVXChildDataSet)
public:
    explicit TFormNVXChildDataSet(TComponent* owner = nullptr);

    // Record: a 32-bit byte count and the state's UTF-8 bytes.
    void SaveState(QIODevice& stream) override;
    void LoadState(QIODevice& stream) override;
    QByteArray WriteDefinition() override;
    // "broken" cannot be read, "unwritable" cannot be written.
    void ReadDefinition(const QByteArray& definition) override;

    QString State;
    QString Definition;
    // Whether Loading was set while the record was read.
    bool LoadingWhileRead = false;
    // A window of this caption fails to read its record.
    static QString FailLoadFor;

    TEnhQuery* QueryMaster = nullptr;
    TMemoTable* MemoResults = nullptr;
};

class TFormNVXChildTable : public TFormNVXChildDataSet {
    QV_CLASS(TFormNVXChildTable)
public:
    explicit TFormNVXChildTable(TComponent* owner = nullptr) : TFormNVXChildDataSet(owner) {}
};

class TFormNVXChildQuery : public TFormNVXChildDataSet {
    QV_CLASS(TFormNVXChildQuery)
public:
    explicit TFormNVXChildQuery(TComponent* owner = nullptr) : TFormNVXChildDataSet(owner) {}
};

// An analysis window with the base's 4-byte record.
class TFormNVXChildMixer : public TFormNVXChildVoid {
    QV_CLASS(TFormNVXChildMixer)
public:
    explicit TFormNVXChildMixer(TComponent* owner = nullptr);
};

// An analysis module stand-in: designed through LayerServices().Designers.
class TFormNVXChildCustom : public TFormNVXChildDataSet {
    QV_CLASS(TFormNVXChildCustom)
public:
    explicit TFormNVXChildCustom(TComponent* owner = nullptr) : TFormNVXChildDataSet(owner) {}
};

void registerStandInWindows();
