// Draws the kinds' device-button pictures and the program icon at build time, so that no
// picture file has to be kept in the repository. Usage: orvanta-draw-pictures OUTDIR
// writes OUTDIR/pictures/<pictureId>.png (100 x 75, 24-bit), the same drawn at twice and three
// times the pixels as <pictureId>@2x.png and <pictureId>@3x.png (for screens at 200 % and
// 300 %), OUTDIR/icon/<size>.png and the same icon as a drawing, OUTDIR/icon/scalable.svg.
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSvgGenerator>
#include <cmath>
#include <cstdio>

#include "devices/KnownKinds.h"
#include "resources/PictureSize.h"

namespace {

using orvanta::KindIndex;
using orvanta::kPictureHeightPx;
using orvanta::kPictureScales;
using orvanta::kPictureWidthPx;

constexpr int kIconSizesPx[] = {16, 24, 32, 48, 64, 128, 256};
constexpr int kIconGrid = 256;
constexpr double kPi = 3.14159265358979323846;

void drawBackground(QPainter& p, QColor top, QColor bottom) {
    QLinearGradient gradient(0, 0, 0, kPictureHeightPx);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.fillRect(0, 0, kPictureWidthPx, kPictureHeightPx, gradient);
}

void drawBody(QPainter& p, const QRectF& r, QColor colour, double radius = 3) {
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(colour);
    p.drawRoundedRect(r, radius, radius);
}

// A keyboard of whiteKeys white keys with the usual two-and-three black-key pattern.
void drawKeys(QPainter& p, const QRectF& r, int whiteKeys) {
    const double w = r.width() / whiteKeys;
    p.setPen(QPen(QColor(90, 90, 90), 0.6));
    p.setBrush(Qt::white);
    for (int k = 0; k < whiteKeys; ++k) {
        p.drawRect(QRectF(r.left() + k * w, r.top(), w, r.height()));
    }
    p.setBrush(QColor(25, 25, 25));
    p.setPen(Qt::NoPen);
    for (int k = 0; k + 1 < whiteKeys; ++k) {
        const int inOctave = k % 7;
        if (inOctave == 2 || inOctave == 6) {
            continue;
        }
        p.drawRect(QRectF(r.left() + (k + 0.68) * w, r.top(), w * 0.64, r.height() * 0.6));
    }
}

void drawKnob(QPainter& p, QPointF centre, double radius, double turn) {
    p.setPen(QPen(QColor(20, 20, 20), 1));
    p.setBrush(QColor(60, 60, 64));
    p.drawEllipse(centre, radius, radius);
    const double angle = (0.75 - 1.5 * turn) * kPi;
    p.setPen(QPen(QColor(240, 240, 240), std::max(1.0, radius / 5)));
    p.drawLine(centre, centre + QPointF(std::cos(angle), -std::sin(angle)) * radius * 0.8);
}

void drawSlider(QPainter& p, double x, double top, double bottom, double position) {
    p.setPen(QPen(QColor(20, 20, 20), 1.5));
    p.drawLine(QPointF(x, top), QPointF(x, bottom));
    p.setPen(QPen(QColor(20, 20, 20), 0.6));
    p.setBrush(QColor(230, 230, 230));
    const double y = bottom - position * (bottom - top);
    p.drawRect(QRectF(x - 3, y - 1.5, 6, 3));
}

void drawLed(QPainter& p, QPointF centre, QColor colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(centre, 1.8, 1.8);
}

void drawBrio(QPainter& p) {
    drawBackground(p, QColor(250, 170, 80), QColor(205, 105, 40));
    drawBody(p, QRectF(8, 8, 84, 44), QColor(55, 65, 85));
    for (int k = 0; k < 4; ++k) {
        drawKnob(p, QPointF(20 + k * 12, 17), 4, 0.2 + 0.2 * k);
    }
    drawLed(p, QPointF(80, 14), QColor(255, 80, 60));
    drawKeys(p, QRectF(11, 27, 78, 22), 14);
}

void drawDyad(QPainter& p, bool second) {
    if (second) {
        drawBackground(p, QColor(120, 200, 140), QColor(40, 120, 80));
    } else {
        drawBackground(p, QColor(90, 200, 200), QColor(30, 110, 130));
    }
    drawBody(p, QRectF(10, 8, 80, 44), QColor(225, 225, 215), 5);
    const double knobX = second ? 26 : 32;
    drawKnob(p, QPointF(knobX, 30), 11, 0.3);
    drawKnob(p, QPointF(knobX + (second ? 26 : 36), 30), 11, 0.7);
    drawLed(p, QPointF(50, 13), QColor(40, 200, 60));
    if (second) {
        for (int k = 0; k < 4; ++k) {
            drawSlider(p, 70 + k * 5.5, 16, 46, 0.25 * k + 0.1);
        }
    }
}

void drawKite(QPainter& p) {
    drawBackground(p, QColor(150, 205, 250), QColor(70, 140, 220));
    const QPolygonF kite({QPointF(50, 4), QPointF(76, 24), QPointF(50, 54), QPointF(24, 24)});
    p.setPen(QPen(QColor(110, 30, 30), 1.2));
    p.setBrush(QColor(230, 60, 60));
    p.drawPolygon(kite);
    p.setPen(QPen(QColor(250, 235, 200), 1));
    p.drawLine(QPointF(50, 4), QPointF(50, 54));
    p.drawLine(QPointF(24, 24), QPointF(76, 24));
    for (int k = 0; k < 4; ++k) {
        p.setPen(QPen(QColor(40, 40, 40), 0.6));
        p.setBrush(QColor(255, 220, 60));
        p.drawEllipse(
            QPointF(k < 2 ? 38 + 6 * k : 56 + 6 * (k - 2), k < 2 ? 17 + 6 * k : 29 - 6 * (k - 2)),
            2.5, 2.5);
    }
    QPainterPath tail(QPointF(50, 54));
    tail.cubicTo(QPointF(60, 58), QPointF(40, 60), QPointF(62, 57));
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tail);
}

void drawNimbus(QPainter& p) {
    drawBackground(p, QColor(185, 160, 230), QColor(90, 65, 150));
    drawBody(p, QRectF(3, 6, 94, 48), QColor(40, 40, 48));
    p.setPen(QPen(QColor(10, 60, 30), 1));
    p.setBrush(QColor(120, 230, 160));
    p.drawRect(QRectF(8, 10, 24, 12));
    p.setPen(QPen(QColor(10, 60, 30), 1));
    p.drawLine(QPointF(10, 19), QPointF(14, 13));
    p.drawLine(QPointF(14, 13), QPointF(19, 19));
    p.drawLine(QPointF(19, 19), QPointF(24, 13));
    p.drawLine(QPointF(24, 13), QPointF(30, 19));
    for (int k = 0; k < 6; ++k) {
        drawKnob(p, QPointF(39 + k * 10, 16), 3.6, 0.15 * k);
    }
    drawKeys(p, QRectF(6, 26, 88, 25), 21);
}

void drawQuill(QPainter& p) {
    drawBackground(p, QColor(250, 240, 210), QColor(215, 195, 150));
    drawBody(p, QRectF(8, 40, 84, 12), QColor(70, 50, 40), 6);
    QLinearGradient ribbon(12, 0, 88, 0);
    ribbon.setColorAt(0, QColor(80, 200, 255));
    ribbon.setColorAt(1, QColor(255, 80, 200));
    p.setPen(Qt::NoPen);
    p.setBrush(ribbon);
    p.drawRoundedRect(QRectF(12, 43, 76, 6), 3, 3);
    QPainterPath feather(QPointF(58, 44));
    feather.cubicTo(QPointF(62, 28), QPointF(74, 12), QPointF(90, 4));
    feather.cubicTo(QPointF(82, 18), QPointF(72, 32), QPointF(58, 44));
    p.setPen(QPen(QColor(60, 60, 90), 1));
    p.setBrush(QColor(245, 245, 255));
    p.drawPath(feather);
    p.drawLine(QPointF(58, 44), QPointF(88, 6));
}

void drawLoom(QPainter& p) {
    drawBackground(p, QColor(200, 70, 70), QColor(110, 25, 35));
    drawBody(p, QRectF(18, 4, 64, 52), QColor(35, 30, 30));
    const QColor lit[] = {QColor(255, 200, 60), QColor(80, 220, 255), QColor(255, 90, 160)};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            const bool on = (row * 5 + col * 3) % 4 == 0;
            p.setPen(QPen(QColor(15, 15, 15), 0.6));
            p.setBrush(on ? lit[(row + col) % 3] : QColor(90, 85, 85));
            p.drawRoundedRect(QRectF(22 + col * 15, 8 + row * 12, 12, 9), 1.5, 1.5);
        }
    }
}

void drawPike(QPainter& p) {
    drawBackground(p, QColor(190, 200, 210), QColor(100, 115, 130));
    drawBody(p, QRectF(34, 2, 32, 54), QColor(215, 215, 220), 1);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    for (int k = 0; k < 2; ++k) {
        p.setBrush(QColor(150, 150, 150));
        p.drawEllipse(QPointF(38, k == 0 ? 5 : 53), 1.2, 1.2);
    }
    drawKnob(p, QPointF(50, 14), 6, 0.6);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 2; ++col) {
            p.setPen(QPen(QColor(30, 30, 30), 1));
            p.setBrush(QColor(60, 60, 60));
            p.drawEllipse(QPointF(43 + col * 14, 28 + row * 9), 3, 3);
            p.setBrush(QColor(10, 10, 10));
            p.drawEllipse(QPointF(43 + col * 14, 28 + row * 9), 1.2, 1.2);
        }
    }
    QPainterPath cable(QPointF(43, 28));
    cable.cubicTo(QPointF(20, 40), QPointF(12, 10), QPointF(4, 30));
    QPainterPath cable2(QPointF(57, 46));
    cable2.cubicTo(QPointF(80, 58), QPointF(92, 20), QPointF(97, 34));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(240, 200, 30), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cable);
    p.setPen(QPen(QColor(230, 50, 50), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cable2);
}

// White on a dark band of its own: the name reads the same on every picture, light or dark
// (a contrast of about 17:1, well above the 4.5:1 that WCAG asks of text).
void drawName(QPainter& p, const char* name) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    const QRect band(0, 57, kPictureWidthPx, kPictureHeightPx - 57);
    p.fillRect(band, QColor(25, 25, 30));
    p.setPen(Qt::white);
    p.drawText(band.adjusted(0, 0, 0, -1), Qt::AlignCenter, QString::fromUtf8(name));
}

// The drawing is made on the 100 x 75 grid; at a scale above 1 every stroke and the name are
// drawn again at the finer pixels, never enlarged from the small picture.
QImage drawPicture(uint32_t kindIndex, const char* name, int scale) {
    QImage image(kPictureWidthPx * scale, kPictureHeightPx * scale, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    switch (kindIndex) {
        case orvanta::kBrio:
            drawBrio(p);
            break;
        case orvanta::kDyad1:
            drawDyad(p, false);
            break;
        case orvanta::kKite:
            drawKite(p);
            break;
        case orvanta::kNimbus:
            drawNimbus(p);
            break;
        case orvanta::kDyad2:
            drawDyad(p, true);
            break;
        case orvanta::kQuill:
            drawQuill(p);
            break;
        case orvanta::kLoom:
            drawLoom(p);
            break;
        case orvanta::kPike:
            drawPike(p);
            break;
        default:
            drawBackground(p, Qt::lightGray, Qt::gray);
            break;
    }
    drawName(p, name);
    return image;
}

// A ring with a wave through it, on a grid of kIconGrid units.
void paintIcon(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, kIconGrid);
    gradient.setColorAt(0, QColor(250, 150, 60));
    gradient.setColorAt(1, QColor(170, 60, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 48, 48);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 26));
    p.drawEllipse(QPointF(128, 128), 82, 82);
    QPainterPath wave(QPointF(34, 128));
    for (int x = 34; x <= 222; x += 2) {
        wave.lineTo(x, 128 - 46 * std::sin((x - 34) / 188.0 * 2 * kPi));
    }
    p.setPen(QPen(QColor(40, 30, 70), 18, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(wave);
}

QImage drawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(size / static_cast<double>(kIconGrid), size / static_cast<double>(kIconGrid));
    paintIcon(p);
    return image;
}

// The icon as a drawing, for panels and software centres that scale it.
bool saveScalableIcon(const QString& path) {
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(kIconGrid, kIconGrid));
    svg.setViewBox(QRect(0, 0, kIconGrid, kIconGrid));
    svg.setTitle(QStringLiteral("Orvanta Tool"));
    QPainter p;
    if (!p.begin(&svg)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    paintIcon(p);
    return p.end();
}

bool save(const QImage& image, const QString& path) {
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("pictures")) || !out.mkpath(QStringLiteral("icon"))) {
        std::fprintf(stderr, "cannot create the folders in %s\n", argv[1]);
        return 1;
    }
    orvanta::KnownKinds kinds;
    const orvanta::DeviceCatalogue& catalogue = kinds.catalogue;
    for (uint32_t i = 0; i < catalogue.size(); ++i) {
        for (int scale : kPictureScales) {
            const QString suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
            const QString path = out.filePath(
                QStringLiteral("pictures/%1%2.png").arg(catalogue.pictureIdOf(i)).arg(suffix));
            if (!save(drawPicture(i, catalogue.kindAt(i).displayName, scale), path)) {
                return 1;
            }
        }
    }
    for (int size : kIconSizesPx) {
        if (!save(drawIcon(size), out.filePath(QStringLiteral("icon/%1.png").arg(size)))) {
            return 1;
        }
    }
    return saveScalableIcon(out.filePath(QStringLiteral("icon/scalable.svg"))) ? 0 : 1;
}
