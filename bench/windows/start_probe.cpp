// One cold start for the window benchmark, in a process of its own: "torvan" does what the
// program's main does up to its main window shown; "bare" shows a bare window of the main
// window's outer size. Either writes "shown" once the window is exposed and painted, then
// ends at once; the benchmark times the process from its launch to that line.
#include <QApplication>
#include <QMainWindow>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "main_window.h"
#include "services.h"
#include "window_bounds.h"
#include "window_font.h"
#include "windows.h"

namespace {

// Events are taken until the window system shows the window, then its paint is flushed.
void wait_until_shown(QWidget* w) {
    while (!w->windowHandle() || !w->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const bool bare = argc > 1 && std::strcmp(argv[1], "bare") == 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName("torvan2");
    if (bare) {
        QMainWindow w;
        torvan::set_outer_bounds(&w, QRect(0, 0, 1020, 455));  // as the main window's creation sets it
        w.show();
        w.activateWindow();
        wait_until_shown(&w);
        std::_Exit(0);
    }
    torvan::install_qt_ui_hooks();
    torvan::install_window_font();
    torvan::create_windows();
    torvan::form1->show();
    torvan::form1->activateWindow();
    wait_until_shown(torvan::form1);
    std::_Exit(0);
}
