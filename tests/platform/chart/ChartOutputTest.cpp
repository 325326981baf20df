// The chart's picture as files: the bitmap, enhanced metafile and Windows
// metafile hold the picture, as players of those formats show it.
#include "components/pictures/WmfPlayer.h"
#include "platform/chart/ChartOutput.h"
#include "platform/chart/ChartSeries.h"
#include "platform/chart/DBChart.h"
#include "platform/classlib/Exceptions.h"
#include "platform/report/Metafile.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Red with a blue block in the top left quarter: a flipped or shifted
// picture shows at once.
QImage testPicture()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter p(&image);
    p.fillRect(0, 0, 20, 15, Qt::blue);
    return image;
}

QImage played(const std::function<void(QPainter&, const QRectF&)>& play)
{
    QImage out(40, 30, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    play(p, QRectF(0, 0, 40, 30));
    return out;
}

void expectTestPicture(const QImage& image)
{
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(Qt::blue));
    EXPECT_EQ(QColor(image.pixel(30, 5)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(5, 25)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(35, 25)), QColor(Qt::red));
}

TEST(ChartOutput, EnhancedMetafilePlaysBackThePicture)
{
    TMetafile metafile;
    metafile.SetData(chartout::EmfOf(testPicture()));
    EXPECT_EQ(metafile.Width(), 40);
    EXPECT_EQ(metafile.Height(), 30);
    expectTestPicture(played([&](QPainter& p, const QRectF& r) { metafile.Draw(p, r); }));
}

TEST(ChartOutput, WindowsMetafilePlaysBackThePicture)
{
    const QByteArray wmf = chartout::WmfOf(testPicture());
    QString error;
    const auto frame = TWmfPlayer::inspect(wmf, &error);
    ASSERT_TRUE(frame.has_value()) << error.toStdString();
    EXPECT_TRUE(frame->placeable);
    EXPECT_EQ(frame->pixels, QSize(40, 30));
    EXPECT_EQ(frame->damagedRecords, 0);
    expectTestPicture(played([&](QPainter& p, const QRectF& r) { TWmfPlayer::play(wmf, p, r); }));
}

TEST(ChartOutput, SavesTheChartInEachFormat)
{
    QTemporaryDir dir;
    TDBChart chart;
    chart.SetBounds(0, 0, 320, 200);
    auto* s = new TBarSeries(&chart);
    s->SetParentChart(&chart);
    for (int i = 0; i < 5; ++i)
        s->AddPoint({double(i), double(i * i), 0, QStringLiteral("p%1").arg(i)});

    const QString bmp = dir.filePath(QStringLiteral("c.bmp"));
    chartout::SaveToBitmapFile(chart, bmp);
    QImage image(bmp);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(320, 200));
    // Something was drawn: not one colour all over.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 3);

    const QString emf = dir.filePath(QStringLiteral("c.emf"));
    chartout::SaveToMetafileEnh(chart, emf);
    QFile emfFile(emf);
    ASSERT_TRUE(emfFile.open(QIODevice::ReadOnly));
    TMetafile metafile;
    metafile.SetData(emfFile.readAll());
    EXPECT_EQ(metafile.Width(), 320);

    const QString wmf = dir.filePath(QStringLiteral("c.wmf"));
    chartout::SaveToMetafile(chart, wmf);
    QFile wmfFile(wmf);
    ASSERT_TRUE(wmfFile.open(QIODevice::ReadOnly));
    const auto frame = TWmfPlayer::inspect(wmfFile.readAll());
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->pixels, QSize(320, 200));

    EXPECT_THROW(chartout::SaveToBitmapFile(chart, dir.filePath(QStringLiteral("no/such/folder/c.bmp"))),
                 EWriteError);
}

} // namespace
