// Colours are written $BBGGRR in the window definitions: blue in the high byte.
#pragma once
#include <QColor>
#include <cstdint>

class QWidget;

namespace torvan {

inline QColor bgr(uint32_t v) {
    return QColor::fromRgb(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                           static_cast<int>((v >> 16) & 0xFF));
}

// Background of a panel, memo, button or radio group.
void set_colour(QWidget* w, QColor c);
QColor colour_of(const QWidget* w);

// Colour of a label's or panel's text.
void set_text_colour(QWidget* w, QColor c);

}  // namespace torvan
