// torvan2: the program's entry. The six windows live from start to end; closing the main
// window ends the program.
#include <QApplication>

#include "font_config_early.h"
#include "services.h"
#include "window_font.h"
#include "windows.h"

int main(int argc, char** argv) {
    torvan::FontConfigReading font_config;
    QApplication app(argc, argv);
    font_config.wait();
    QApplication::setApplicationName("torvan2");
    torvan::install_qt_ui_hooks();
    torvan::install_window_font();
    torvan::start_windows();
    const int rc = QApplication::exec();
    torvan::destroy_windows();
    return rc;
}
