/*
 * Draws tool bar icons in code. A helper renders a drawing given on a 16-unit square into 16- and
 * 32-pixel antialiased pixmaps on a transparent ground and puts both into one QIcon, and each
 * public function supplies only the drawing.
 */
#include "tool_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>
#include <numbers>

namespace telvorin {
namespace {

// One drawing on a 16-unit square, at the tool bar's size and at twice that.
QIcon drawnIcon(const std::function<void(QPainter&)>& draw) {
    QIcon icon;
    for (const int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The scale maps the 16-unit coordinates onto the pixmap, so the 32-pixel version is the
        // same drawing at twice the scale.
        painter.scale(size / 16.0, size / 16.0);
        draw(painter);
        // The painter is ended before the pixmap is added, so the icon gets the finished drawing.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon deleteEventIcon() {
    return drawnIcon([](QPainter& p) {
        p.setPen(QPen(QColor(0x9E, 0x1B, 0x12), 1));
        p.setBrush(QColor(0xE0, 0x3A, 0x2B));
        // The half-unit offsets put the one-unit outline on pixel boundaries at 16 pixels, which
        // keeps it sharp.
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.4, 5.4), QPointF(10.6, 10.6));
        p.drawLine(QPointF(10.6, 5.4), QPointF(5.4, 10.6));
    });
}

QIcon newTableIcon() {
    return drawnIcon([](QPainter& p) {
        QPainterPath page;
        page.moveTo(3.5, 1.5);
        page.lineTo(10, 1.5);
        page.lineTo(13.5, 5);
        page.lineTo(13.5, 14.5);
        page.lineTo(3.5, 14.5);
        page.closeSubpath();
        p.setPen(QPen(QColor(0x2F, 0x5D, 0x9A), 1));
        p.setBrush(Qt::white);
        p.drawPath(page);
        p.setBrush(QColor(0xC9, 0xDB, 0xF2));
        p.drawPolygon(QPolygonF({QPointF(10, 1.5), QPointF(10, 5), QPointF(13.5, 5)}));

        // A four-pointed star at the lower left: something new.
        QPolygonF star;
        const QPointF centre(5, 11);
        // Eight points alternate between an outer radius of 4.5 and an inner radius of 1.6 at 45°
        // steps, starting straight up at −90°, which gives long points at the top, right, bottom
        // and left.
        for (int i = 0; i < 8; ++i) {
            const double radius = i % 2 == 0 ? 4.5 : 1.6;
            const double angle = i * std::numbers::pi / 4 - std::numbers::pi / 2;
            star << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        }
        p.setPen(QPen(QColor(0xC2, 0x7C, 0x00), 0.8));
        p.setBrush(QColor(0xFF, 0xC1, 0x07));
        p.drawPolygon(star);
    });
}

} // namespace telvorin
