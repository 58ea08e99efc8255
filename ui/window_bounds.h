// Window bounds as the windows give them: outer bounds, frame and title bar included. Qt
// sizes a window's inside; the frame is known only once the window manager has decorated
// the window, so the bounds are set again, once, when the frame shows up or changes.
#pragma once
#include <QRect>

class QWidget;

namespace torvan {

void set_outer_bounds(QWidget* window, const QRect& outer);

}  // namespace torvan
