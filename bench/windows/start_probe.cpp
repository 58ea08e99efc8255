// One cold start for the window benchmark, in a process of its own. Built twice: as the
// program, doing what its main does up to the main window shown, and (TORVAN_BARE_PROBE) as a
// program of Qt alone showing a bare window of the main window's size. Either writes "shown"
// once its window is exposed and painted, then ends at once; the benchmark times the process
// from its launch to that line.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

#ifndef TORVAN_BARE_PROBE
#include "font_config_early.h"
#include "services.h"
#include "window_font.h"
#include "windows.h"
#endif

namespace {

void report_shown() {
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
    std::_Exit(0);
}

#ifdef TORVAN_BARE_PROBE
// The start ends when the window is on screen and painted: its paint comes with its first
// expose (the program's own start says when, in start_windows).
class ShownProbe final : public QObject {
public:
    explicit ShownProbe(QWidget* w) : w_(w) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == w_ && e->type() == QEvent::WindowActivate && exposed()) report_shown();
        return false;
    }
    bool exposed() const { return w_->windowHandle() && w_->windowHandle()->isExposed(); }

private:
    QWidget* w_;
};

void wait_until_shown(QWidget* w) {
    const ShownProbe probe(w);
    while (!probe.exposed()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    report_shown();
}

#endif

}  // namespace

int main(int argc, char** argv) {
#ifndef TORVAN_BARE_PROBE
    torvan::FontConfigReading font_config;
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName("torvan2");
#ifdef TORVAN_BARE_PROBE
    QMainWindow w;
    w.resize(1020, 455);  // the main window's outer size, as its creation sets it
    w.show();
    w.activateWindow();
    wait_until_shown(&w);
#else
    font_config.wait();
    torvan::install_qt_ui_hooks();
    torvan::install_window_font();
    torvan::start_windows(report_shown);
#endif
}
