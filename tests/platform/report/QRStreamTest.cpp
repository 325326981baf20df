// The page store: memory up to its limit, a private "QRP" temporary file
// beyond it, deleted when the store is freed.
#include "platform/classlib/Exceptions.h"
#include "platform/report/QRStream.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>

TEST(QRStream, SpillsToAPrivateTempFileOneBytePastTheLimit)
{
    auto store = TQRStream::CreateInMemory(100000);
    const QByteArray block(1000, 'x');
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(store->Write(block.constData(), block.size()), block.size());
    EXPECT_EQ(store->Size(), 100000);
    EXPECT_TRUE(store->InMemory()); // exactly the limit stays in memory
    EXPECT_TRUE(store->TempFileName().isEmpty());

    EXPECT_EQ(store->Write("y", 1), 1);
    EXPECT_FALSE(store->InMemory());
    const QString name = store->TempFileName();
    const QFileInfo info(name);
    EXPECT_TRUE(info.fileName().startsWith("QRP")) << name.toStdString();
    EXPECT_EQ(QDir(info.absolutePath()).canonicalPath(), QDir(QDir::tempPath()).canonicalPath());
    EXPECT_TRUE(info.exists());
    EXPECT_EQ(info.size(), 100001);
    EXPECT_EQ(QFile::permissions(name) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    EXPECT_EQ(store->Position(), 100001);

    // Data written before and after the move reads back whole.
    store->Write("z", 1);
    store->Seek(99999, TSeekOrigin::Beginning);
    char tail[3];
    store->ReadBuffer(tail, 3);
    EXPECT_EQ(QByteArray(tail, 3), QByteArray("xyz"));

    store.reset();
    EXPECT_FALSE(QFile::exists(name));
}

TEST(QRStream, CopiesWholeStoreAndFileStoreIsReadOnly)
{
    auto store = TQRStream::CreateInMemory(10);
    QByteArray data;
    for (int i = 0; i < 25000; ++i)
        data.append(char(i * 7));
    store->WriteBuffer(data.constData(), data.size());
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    store->CopyToFileStream(target);
    EXPECT_EQ(target.data(), data);
    EXPECT_EQ(store->Position(), store->Size());

    QTemporaryDir dir;
    const QString path = dir.filePath("saved.qvr");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    auto onFile = TQRStream::CreateOnFile(path);
    EXPECT_FALSE(onFile->InMemory());
    EXPECT_EQ(onFile->Size(), data.size());
    EXPECT_THROW(onFile->WriteInt32(1), EWriteError);
    onFile.reset();
    EXPECT_TRUE(QFile::exists(path)); // a file opened as a store stays

    EXPECT_THROW(TQRStream::CreateOnFile(dir.filePath("missing.qvr")), EReadError);
}

namespace {

QByteArray pattern(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 131) ^ (i >> 8));
    return data;
}

QString writtenFile(const QTemporaryDir& dir, const QByteArray& data)
{
    const QString path = dir.filePath("store.qvr");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
    return path;
}

} // namespace

// The head of a file store is served from memory and the rest from the
// file: reads on either side of that border, across it, at the end and
// past it must all give the file's bytes or fail.
TEST(QRStream, FileStoreReadsTheFileExactlyAroundItsHead)
{
    QTemporaryDir dir;
    for (int size : {0, 3, 511, 512, 513, 5000}) {
        SCOPED_TRACE("file of " + std::to_string(size) + " bytes");
        const QByteArray data = pattern(size);
        auto store = TQRStream::CreateOnFile(writtenFile(dir, data));
        ASSERT_EQ(store->Size(), size);
        const struct {
            qint64 offset, count;
        } reads[] = {{0, 1}, {0, 128}, {173, 4}, {508, 4}, {510, 4}, {511, 1}, {512, 1}, {500, 100},
                     {0, size}, {size - 4, 4}, {size - 1, 1}};
        for (const auto& r : reads) {
            const bool fits = r.offset >= 0 && r.count > 0 && r.offset + r.count <= size;
            QByteArray got(int(qMax<qint64>(r.count, 1)), '\0');
            if (fits) {
                store->ReadAt(r.offset, got.data(), r.count);
                EXPECT_EQ(got, data.mid(int(r.offset), int(r.count))) << r.offset << "+" << r.count;
            } else if (r.count > 0) {
                EXPECT_THROW(store->ReadAt(r.offset, got.data(), r.count), EReadError) << r.offset << "+" << r.count;
            }
        }
        // Sequential reads keep their own position and stop at the end.
        store->Seek(qMax(0, size - 600), TSeekOrigin::Beginning);
        QByteArray rest(700, '\0');
        const qint64 n = store->Read(rest.data(), rest.size());
        EXPECT_EQ(n, qMin(size, 600));
        EXPECT_EQ(rest.left(int(n)), data.right(int(n)));
        EXPECT_EQ(store->Position(), size);
        EXPECT_EQ(store->Read(rest.data(), 1), 0);
    }
}

TEST(QRStream, OnlyARegularFileOpensAsAStoreAndTheMessageNamesIt)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.QVR");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A pipe would block the opening until a writer came; a folder is not
    // a file at all.
    for (const QString& path : {fifo, dir.path(), dir.filePath("missing.QVR")}) {
        try {
            TQRStream::CreateOnFile(path);
            ADD_FAILURE() << path.toStdString() << " was opened";
        } catch (const EReadError& e) {
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(path))) << e.message().toStdString();
        }
    }
}
