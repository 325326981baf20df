/*
 * Codes bytes with an adaptive prefix code held as a tree in three arrays. Nodes 0 to 255 are
 * internal, node 256 + b is the leaf of byte b, and node 512 is a leaf with no byte. EncodeSymbol
 * sends a leaf's path bit by bit, and DecodeSymbol follows bits from the root to a leaf. Both then
 * call SplayFromLeaf with the same byte, so an encoder and a decoder that start from ResetTree
 * keep identical trees.
 */
#include "platform/report/QRCompress.h"

#include "platform/classlib/Exceptions.h"
#include "platform/report/QRStream.h"

#include <QCoreApplication>

namespace {
QString tr(const char* text) { return QCoreApplication::translate("TQRCompress", text); }
const quint8 kMask[8] = {1, 2, 4, 8, 16, 32, 64, 128};
} // namespace

TQRCompress::TQRCompress(TQRStream* stream, bool encoding, qint64 readLimit)
    : m_bitPosition(encoding ? 0 : 7), m_encoding(encoding), m_stream(stream), m_readLimit(readLimit)
{
    ResetTree();
}

TQRCompress::~TQRCompress()
{
    try {
        Flush();
    } catch (...) {
        // A failed last write surfaces through the stream's own state.
    }
}

void TQRCompress::Flush()
{
    // Resetting the position makes a later Flush, including the destructor's, write nothing more.
    if (m_encoding && m_bitPosition != 0) {
        const quint8 b = quint8(m_outputByte);
        m_stream->WriteBuffer(&b, 1);
        m_bitPosition = 0;
        m_outputByte = 0;
    }
}

void TQRCompress::ResetTree()
{
    m_parent[0] = 0;
    // Heap layout: node i has children 2i+1 and 2i+2, so byte 0's leaf 256 hangs under node 127.
    for (int i = 1; i <= 512; ++i)
        m_parent[i] = quint8((i - 1) / 2);
    for (int j = 0; j <= 255; ++j) {
        m_left[j] = quint16(2 * j + 1);
        m_right[j] = quint16(2 * j + 2);
    }
}

void TQRCompress::sendBit(bool bit)
{
    if (bit)
        m_outputByte |= kMask[m_bitPosition];
    if (m_bitPosition == 7) {
        const quint8 b = quint8(m_outputByte);
        m_stream->WriteBuffer(&b, 1);
        m_bitPosition = 0;
        m_outputByte = 0;
    } else {
        ++m_bitPosition;
    }
}

void TQRCompress::EncodeSymbol(quint8 byte)
{
    // The path from the leaf up to the root, then sent root first. A path
    // is never longer than the number of internal nodes.
    bool bits[257];
    int depth = 0;
    int a = byte + kLeafBase;
    while (a != kRoot && depth < 257) {
        const int parent = m_parent[a];
        // A bit is 1 when the node is its parent's right child.
        bits[depth++] = m_right[parent] == a;
        a = parent;
    }
    while (depth > 0)
        sendBit(bits[--depth]);
    SplayFromLeaf(byte);
}

quint8 TQRCompress::ReadCodeByte()
{
    if (m_readLimit >= 0 && m_stream->Position() >= m_readLimit)
        throw EReadError(tr("The compressed page is damaged: its code runs past its end."));
    quint8 b;
    m_stream->ReadBuffer(&b, 1);
    return b;
}

quint8 TQRCompress::DecodeSymbol()
{
    int a = kRoot;
    do {
        if (m_bitPosition == 7) {
            m_inputByte = ReadCodeByte();
            m_bitPosition = 0;
        } else {
            ++m_bitPosition;
        }
        a = (m_inputByte & kMask[m_bitPosition]) ? m_right[a] : m_left[a];
    } while (a < kLeafBase);
    // Only node 512, the leaf without a byte, lies above 511.
    if (a > kLeafBase + 255)
        throw EReadError(tr("The compressed page is damaged: its code names no byte."));
    const quint8 byte = quint8(a - kLeafBase);
    SplayFromLeaf(byte);
    return byte;
}

void TQRCompress::SplayFromLeaf(quint8 byte)
{
    int a = byte + kLeafBase;
    // Each step swaps a with its parent's sibling. From the reset tree, byte 0 (leaf 256, parent
    // 127, grandparent 63) trades places with node 128 and becomes the right child of 63; the walk
    // then continues from 63.
    do {
        const int c = m_parent[a];
        if (c != kRoot) {
            const int d = m_parent[c];
            int e = m_left[d];
            if (e == c) {
                e = m_right[d];
                m_right[d] = quint16(a);
            } else {
                m_left[d] = quint16(a);
            }
            if (a == m_left[c])
                m_left[c] = quint16(e);
            else
                m_right[c] = quint16(e);
            m_parent[a] = quint8(d);
            m_parent[e] = quint8(c);
            a = d;
        } else {
            a = c;
        }
    } while (a != kRoot);
}
