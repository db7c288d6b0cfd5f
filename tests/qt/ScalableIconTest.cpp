// The scalable icon is the same drawing as the PNG icons: rendered at 256 pixels it matches
// the 256-pixel PNG up to the rasteriser's antialiasing.
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>
#include <cstdlib>

class ScalableIconTest : public QObject {
    Q_OBJECT

  private slots:
    void svgMatchesThePngIcon() {
        QSvgRenderer svg(QStringLiteral(ORVANTA_DRAWN_ICONS "/scalable.svg"));
        QVERIFY(svg.isValid());
        QCOMPARE(svg.viewBox(), QRect(0, 0, 256, 256));
        const QImage png = QImage(QStringLiteral(ORVANTA_DRAWN_ICONS "/256.png"))
                               .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(png.size(), QSize(256, 256));
        QImage drawn(256, 256, QImage::Format_ARGB32);
        drawn.fill(Qt::transparent);
        QPainter p(&drawn);
        svg.render(&p);
        p.end();
        long long difference = 0;
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                const QRgb a = png.pixel(x, y);
                const QRgb b = drawn.pixel(x, y);
                difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                              std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b));
            }
        }
        // Mean difference per channel below 2 of 255.
        QVERIFY2(difference < 2LL * 4 * 256 * 256, qPrintable(QString::number(difference)));
    }
};

QTEST_MAIN(ScalableIconTest)
#include "ScalableIconTest.moc"
