#include "windows.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>

#include "about_window.h"
#include "conditions_window.h"
#include "diagram_window.h"
#include "label_text.h"
#include "lambda_window.h"
#include "main_window.h"
#include "peak_window.h"

namespace torvan {

Tform1* form1 = nullptr;
Tform6* form6 = nullptr;
Tfconditions* fconditions = nullptr;
Tfabout* fabout = nullptr;
TForm7* Form7 = nullptr;
Tflilambda* flilambda = nullptr;

namespace {
const char* made[7] = {};
}

const char* const* creation_order() { return made; }

namespace {

int made_count = 0;

template <typename Window>
Window* make(const char* name, Window* w) {
    made[made_count++] = name;
    made[made_count] = nullptr;
    // Labels show names and titles from files: never as markup.
    make_labels_plain(w);
    return w;
}

// Each window's creation may write into the windows made before it.
void create_main_window(Tform1* w) {
    made_count = 0;
    form1 = make("Tform1", w);
}

void create_other_windows() {
    form6 = make("Tform6", new Tform6);
    fconditions = make("Tfconditions", new Tfconditions(form1));
    fabout = make("Tfabout", new Tfabout);
    Form7 = make("TForm7", new TForm7);
    flilambda = make("Tflilambda", new Tflilambda(form1));
}

// Under X, Qt's accessibility bridge asks for the session bus when the first control is made
// and waits for the answer (where no bus runs, a failed autolaunch of some 10 ms). Asked on
// a thread of its own at once, the answer is there by then; a slow bus holds no other work.
void ask_for_session_bus_early() {
    if (QGuiApplication::platformName() != "xcb") return;
    auto* asker = new QThreadPool(qApp);
    asker->start([] { QDBusConnection::sessionBus(); });
}

// The first paint draws long lines of a translucent colour (the page frame's shadow), which
// Qt's raster engine splits among the threads of the global pool: it would start one per core
// for a few microseconds of work each. One thread serves them until the window is painted.
class FewPaintThreads {
public:
    FewPaintThreads() : threads_(QThreadPool::globalInstance()->maxThreadCount()) {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
    }
    ~FewPaintThreads() { QThreadPool::globalInstance()->setMaxThreadCount(threads_); }
    FewPaintThreads(const FewPaintThreads&) = delete;
    FewPaintThreads& operator=(const FewPaintThreads&) = delete;

private:
    int threads_;
};

bool on_screen(QWidget* w) { return w->windowHandle() && w->windowHandle()->isExposed(); }

}  // namespace

void create_windows() {
    create_main_window(new Tform1);
    create_other_windows();
}

void start_windows(const std::function<void()>& painted) {
    // The main window's pages behind the first are made after its first paint, like the
    // other windows.
    ask_for_session_bus_early();
    create_main_window(new Tform1(Tform1::FirstPageOnly{}));
    {
        const FewPaintThreads first_paint;
        form1->show();
        form1->activateWindow();
        // A window is painted when it is exposed. A window manager that never exposes it does
        // not hold the start for more than two seconds.
        QElapsedTimer waited;
        waited.start();
        QTimer wake;
        wake.start(100);
        while (!on_screen(form1) && waited.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
    if (painted) painted();
    form1->finish();
    make_labels_plain(form1);  // the labels of the pages just made
    create_other_windows();
}

void destroy_windows() {
    delete flilambda;
    flilambda = nullptr;
    delete Form7;
    Form7 = nullptr;
    delete fabout;
    fabout = nullptr;
    delete fconditions;
    fconditions = nullptr;
    delete form6;
    form6 = nullptr;
    delete form1;
    form1 = nullptr;
}

}  // namespace torvan
