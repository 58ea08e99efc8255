#include "font_config_early.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace torvan {

// FcInit sets the configuration Qt's font database would load itself, and does nothing when
// one is there; a thread that could not be started leaves that load to Qt.
FontConfigReading::FontConfigReading() {
    try {
        reader_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
    }
}

FontConfigReading::~FontConfigReading() { wait(); }

void FontConfigReading::wait() {
    if (reader_.joinable()) reader_.join();
}

}  // namespace torvan
