// One cold start for the window benchmark, in a process of its own. Built twice: as the
// program, doing what its main does up to the main window shown, and (TORVAN_BARE_PROBE) as a
// program of Qt alone showing a bare window of the main window's size. Either writes "shown"
// once its window is exposed and painted, then ends at once; the benchmark times the process
// from its launch to that line.
#include <QApplication>
#include <QMainWindow>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

#ifndef TORVAN_BARE_PROBE
#include "main_window.h"
#include "services.h"
#include "window_font.h"
#include "windows.h"
#endif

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
    QApplication app(argc, argv);
    QApplication::setApplicationName("torvan2");
#ifdef TORVAN_BARE_PROBE
    QMainWindow w;
    w.resize(1020, 455);  // the main window's outer size, as its creation sets it
    w.show();
    w.activateWindow();
    wait_until_shown(&w);
    std::_Exit(0);
#else
    torvan::install_qt_ui_hooks();
    torvan::install_window_font();
    torvan::create_windows();
    torvan::form1->show();
    torvan::form1->activateWindow();
    wait_until_shown(torvan::form1);
    std::_Exit(0);
#endif
}
