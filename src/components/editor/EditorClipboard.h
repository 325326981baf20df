#pragma once
// The clipboard as the text editor uses it: plain text, and beside it one
// byte that tells the kind of the copied block (the TSelBlockFormat
// ordinal) under a format of our own.

#include <QByteArray>
#include <QString>
#include <optional>

class TEditorClipboard {
public:
    // The format that carries the block kind.
    static const QString& blockTypeFormat();

    virtual ~TEditorClipboard() = default;
    // Replaces the clipboard's contents by the text and the block kind.
    virtual void setBlock(const QString& text, int blockKind) = 0;
    virtual bool hasText() const = 0;
    virtual QString text() const = 0;
    // The stored block-kind data, or nothing when the format is absent.
    virtual std::optional<QByteArray> blockKindData() const = 0;

    // The block kind to paste: 3 (a stream block that ends where the
    // selection ended) when the format is absent, empty or above 3.
    int blockKind() const;
};

// The application's clipboard.
class TSystemEditorClipboard : public TEditorClipboard {
public:
    static TSystemEditorClipboard& instance();
    void setBlock(const QString& text, int blockKind) override;
    bool hasText() const override;
    QString text() const override;
    std::optional<QByteArray> blockKindData() const override;
};
