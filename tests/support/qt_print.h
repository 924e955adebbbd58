#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <ostream>

// Readable Qt strings in test failures.
inline std::ostream& operator<<(std::ostream& out, const QString& text) {
    return out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << text;
}

inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *out << (i ? ", " : "") << list[i];
    *out << '}';
}

// A rectangle as X geometries are written: 120x40+1085+909.
inline std::ostream& operator<<(std::ostream& out, const QRect& rect) {
    return out << rect.width() << 'x' << rect.height() << '+' << rect.x() << '+' << rect.y();
}

inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect;
}
