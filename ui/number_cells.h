// Numbers as the windows' boxes and grid cells show them: the core's fixed-width text.
#pragma once
#include <QString>

#include "number_text.h"

namespace torvan {

// format_fixed as a QString: right-aligned in `width`, `decimals` places, never the locale's.
inline QString fixed(double v, int width, int decimals) {
    return QString::fromStdString(format_fixed(v, width, decimals));
}

}  // namespace torvan
