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
