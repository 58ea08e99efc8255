// The windows' geometry was laid out for a sans-serif of 11 pixels. With the desktop's larger
// default font, captions, grid headers and numbers would be cut at the widths given, so every
// window uses this font unless a control names its own.
#pragma once
#include <QFont>

namespace torvan {

// A sans-serif of `pixel_size` pixels: Liberation Sans (metric twin of the classic
// 11-pixel Windows face), DejaVu Sans Condensed where it is missing.
QFont window_font(int pixel_size = 11, bool bold = false);

// Makes window_font() the application's font; call before the windows are created.
void install_window_font();

}  // namespace torvan
