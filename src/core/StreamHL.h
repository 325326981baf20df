#pragma once
// TStreamHolder: a non-visual component that carries a block of bytes (an
// owned memory stream) inside a form's component stream. Dialogs put a
// definition into the stream and store the whole holder.
//
// Stored form: the published DataSize (always written, also 0), then the defined binary property
// "StreamHLData" whose data is a 32-bit little-endian byte count followed by
// that many bytes (count 0 and no bytes when empty; a count of 0 or less
// reads as no bytes). Reading refuses a count larger than the bytes that
// follow (EReadError); a DataSize read from a stream never grows the
// buffer (the data's own count sizes it).

#include "platform/classlib/Component.h"

#include <QBuffer>
#include <QByteArray>

class TStreamHolder : public TComponent {
    QV_CLASS(TStreamHolder)
public:
    explicit TStreamHolder(TComponent* owner = nullptr);

    // The owned memory stream, open for reading and writing.
    virtual QBuffer* GetStream();
    // The stream's size; setting it cuts the stream or extends it with zero
    // bytes (the position stays within the data), except that while a
    // stream is read it only cuts.
    virtual int GetDataSize() const;
    virtual void SetDataSize(int size);

    // The bytes of the stream.
    const QByteArray& Data() const { return m_stream.data(); }

    void DefineProperties(TFiler& filer) override;

private:
    QByteArray savedData() const;
    void loadData(const QByteArray& data);

    QBuffer m_stream;
};
