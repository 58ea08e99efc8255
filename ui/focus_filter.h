// Entry and exit handlers of edit boxes fire only when the user moves the focus (mouse,
// Tab, Backtab, a shortcut): not when a window is activated, a message box closes, or code
// moves the focus, which would otherwise wipe data behind the user's back.
#pragma once
#include <QObject>
#include <functional>

class QWidget;

namespace torvan {

void on_user_focus_enter(QWidget* widget, std::function<void()> handler);
void on_user_focus_exit(QWidget* widget, std::function<void()> handler);

}  // namespace torvan
