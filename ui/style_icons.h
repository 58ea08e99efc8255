// The style's standard icons of buttons, read only when a button first shows: the windows
// made at start and shown later (or never) load no image at start.
#pragma once
#include <QStyle>

class QAbstractButton;

namespace torvan {

void set_icon_when_shown(QAbstractButton* button, QStyle::StandardPixmap icon);

}  // namespace torvan
