#include "guarded.h"

#include <QApplication>
#include <QString>
#include <exception>

#include "errors.h"
#include "services.h"

namespace torvan {
namespace {

void fail(const char* what) {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    services().error(QString::fromUtf8(what));
}

}  // namespace

void guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const RangeError& e) {
        fail(e.what());
    } catch (const IoError& e) {
        fail(e.what());
    } catch (const ArithmeticError& e) {
        fail(e.what());
    } catch (const std::exception& e) {
        fail(e.what());
    }
}

}  // namespace torvan
