/*
 * Runs each test object built by the registry's factories under one QApplication, with the UI
 * hooks and window font installed first, and exits 1 if any test fails.
 */
#include <QApplication>
#include <memory>

#include "harness.h"
#include "window_font.h"

namespace torvan::uitest {
std::vector<Factory>& registry() {
    static std::vector<Factory> r;
    return r;
}
}  // namespace torvan::uitest

int main(int argc, char** argv) {
    // The offscreen platform is only a default, so a platform set outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    torvan::install_qt_ui_hooks();
    torvan::install_window_font();
    int failed = 0;
    for (auto& make : torvan::uitest::registry()) {
        std::unique_ptr<QObject> t(make());
        failed += QTest::qExec(t.get(), argc, argv);
    }
    return failed == 0 ? 0 : 1;
}
