#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

namespace telvorin::test {

// The smallest rectangle that holds every pixel of `screen` for which `wanted` holds; empty
// when there is none.
template <typename Wanted> QRect pixelsWhere(const QImage& screen, Wanted wanted) {
    QRect found;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            if (wanted(screen.pixelColor(x, y)))
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

} // namespace telvorin::test
