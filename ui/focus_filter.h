// Entry and exit handlers of edit boxes fire only when the user moves the focus (mouse,
// Tab, Backtab, a shortcut): not when a window is activated, a message box closes, or code
// moves the focus, which would otherwise wipe data behind the user's back.
#pragma once
#include <QObject>
#include <functional>

class QTabWidget;
class QWidget;

namespace torvan {

void on_user_focus_enter(QWidget* widget, std::function<void()> handler);
void on_user_focus_exit(QWidget* widget, std::function<void()> handler);

// A page switched by the user (a click on a tab, Ctrl+Tab) first takes the focus to the tab
// bar, by the user's own reason: the box left on the old page runs its exit handler, and no
// box of the new page is entered behind the user's back.
void take_focus_on_user_page_switch(QTabWidget* pages);

}  // namespace torvan
