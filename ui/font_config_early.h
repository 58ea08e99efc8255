// The system's font configuration (fontconfig's files and caches, some ms) is read on a thread
// of its own while the QApplication connects to the display; the first text a window lays out
// needs it. Make one before the QApplication and wait() before the first window is made.
#pragma once
#include <thread>

namespace torvan {

class FontConfigReading {
public:
    FontConfigReading();
    ~FontConfigReading();  // waits, if wait() was not called
    FontConfigReading(const FontConfigReading&) = delete;
    FontConfigReading& operator=(const FontConfigReading&) = delete;

    void wait();

private:
    std::thread reader_;
};

}  // namespace torvan
