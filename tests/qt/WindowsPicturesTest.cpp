// The Windows window's bitmaps (kept in resources/windows/, the cross build having no Qt to
// draw them) are the pictures this build draws, at every scale, pixel for pixel.
#include <QImage>
#include <QTest>

#include "resources/PictureSize.h"

class WindowsPicturesTest : public QObject {
    Q_OBJECT

  private slots:
    void bitmapsAreTheDrawnPictures() {
        for (const QString& id : QStringLiteral(ORVANTA_PICTURE_IDS).split(QLatin1Char(','))) {
            for (int scale : orvanta::kPictureScales) {
                const QString suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
                const QString name = id + suffix;
                const QImage drawn(QStringLiteral(ORVANTA_DRAWN_PICTURES "/%1.png").arg(name));
                const QImage kept(QStringLiteral(ORVANTA_WINDOWS_PICTURES "/%1.bmp").arg(name));
                QVERIFY2(!drawn.isNull() && !kept.isNull(), qPrintable(name));
                QCOMPARE(drawn.size(),
                         QSize(orvanta::kPictureWidthPx, orvanta::kPictureHeightPx) * scale);
                QVERIFY2(kept.convertToFormat(QImage::Format_RGB32) ==
                             drawn.convertToFormat(QImage::Format_RGB32),
                         qPrintable(name + ".bmp differs: run scripts/draw-windows-resources"));
            }
        }
    }
};

QTEST_MAIN(WindowsPicturesTest)
#include "WindowsPicturesTest.moc"
