#pragma once
// TQRCompress: the adaptive splay-tree prefix code of one page (Jones'
// semi-splaying code). Each page is coded with a fresh tree; the first bit
// of a code byte is its least significant one. An encoding coder writes
// its last, partly filled byte when it is freed.

#include "platform/classlib/TObject.h"

#include <QtGlobal>

class TQRStream;

class TQRCompress : public TObject {
public:
    // A decoding coder reads no further than `readLimit` (an offset of the
    // stream; -1: no limit), so that damaged code cannot run into what
    // follows it.
    TQRCompress(TQRStream* stream, bool encoding, qint64 readLimit = -1);
    ~TQRCompress() override;
    TQRCompress(const TQRCompress&) = delete;
    TQRCompress& operator=(const TQRCompress&) = delete;

    void EncodeSymbol(quint8 byte);
    // Raises EReadError when the code runs past its limit or leads to the
    // tree's spare leaf (damaged code).
    quint8 DecodeSymbol();
    void SplayFromLeaf(quint8 byte);
    quint8 ReadCodeByte();
    void ResetTree();
    // Writes the partly filled last byte now (freeing does it too, but
    // cannot report a failed write).
    void Flush();

private:
    void sendBit(bool bit);

    static constexpr int kRoot = 0;
    static constexpr int kLeafBase = 256;

    quint8 m_bitPosition;
    bool m_encoding;
    quint16 m_inputByte = 0;
    quint16 m_left[256];
    quint16 m_right[256];
    quint16 m_outputByte = 0;
    TQRStream* m_stream;
    quint8 m_parent[513];
    qint64 m_readLimit;
};
