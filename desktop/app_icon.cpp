#include "app_icon.h"

#include <QPainter>
#include <QPixmap>

namespace telvorin {

QImage telvorinIconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2B, 0x4C, 0x7E));
    p.drawRoundedRect(QRectF(18, 2, 28, 60), 10, 10);
    p.setBrush(QColor(0xF3, 0xC5, 0x6D));
    p.drawEllipse(QPointF(32, 13), 6, 6);
    p.setBrush(QColor(0xE8, 0xEE, 0xF6));
    for (int row = 0; row < 3; ++row) {
        p.drawRoundedRect(QRectF(23, 25 + row * 11, 7, 7), 2, 2);
        p.drawRoundedRect(QRectF(34, 25 + row * 11, 7, 7), 2, 2);
    }
    return image;
}

QIcon telvorinIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(telvorinIconImage(size)));
    return icon;
}

} // namespace telvorin
