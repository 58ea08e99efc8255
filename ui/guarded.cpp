#include "guarded.h"

#include <QApplication>
#include <QString>
#include <exception>

#include "routines.h"
#include "services.h"

namespace torvan {
namespace {

void fail(const char* what) {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    services().error(QString::fromUtf8(what));
}

void run(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        // The program's own faults (errors.h) and the standard library's alike: the error
        // box shows the fault's own text.
        fail(e.what());
    }
}

// Handlers that the command's own code sets off (a page turned, a box filled) run inside it.
int depth = 0;

}  // namespace

void guarded(const std::function<void()>& handler) {
    struct Nested {
        Nested() { ++depth; }
        ~Nested() { --depth; }
    } nested;
    run(handler);
    // Whatever the command changed or erased, no panel or caption names data that are gone:
    // refreshed once, when the command ends.
    if (depth == 1) run(show_loaded_data);
}

void guarded_move(const std::function<void()>& handler) { run(handler); }

}  // namespace torvan
