/*
 * Builds the windows' font from a list of sans-serif families at a pixel size, and makes it the
 * application's default font.
 */
#include "window_font.h"

#include <QApplication>

namespace torvan {

QFont window_font(int pixel_size, bool bold) {
    QFont f;
    f.setFamilies({"Liberation Sans", "Arimo", "DejaVu Sans Condensed"});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixel_size);
    f.setBold(bold);
    return f;
}

void install_window_font() { QApplication::setFont(window_font()); }

}  // namespace torvan
