// The program's start: windows, their places, the stale reports, the start values.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QThreadPool>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <new>

#include "about_window.h"
#include "colours.h"
#include "conditions_window.h"
#include "diagram_window.h"
#include "harness.h"
#include "lambda_window.h"
#include "peak_window.h"
#include "radio_group.h"

namespace torvan::uitest {
namespace fs = std::filesystem;

namespace {

// What the user can see and reach of the main window: every named control with its place,
// state, colours, font and text, each page as drawn, and the order Tab walks the controls.
QStringList main_window_as_seen() {
    QStringList controls;
    for (QWidget* w : form1->findChildren<QWidget*>()) {
        // Qt's inner parts (unnamed, or named qt_...) go with their owners.
        if (w->objectName().isEmpty() || w->objectName().startsWith("qt_")) continue;
        if (w->window() != form1) continue;  // its dialogs are windows of their own
        const QRect g = w->geometry();
        const QPalette& p = w->palette();
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w)) text = l->text() + (l->textFormat() == Qt::PlainText ? "" : " [rich]");
        if (auto* e = qobject_cast<QLineEdit*>(w)) text = e->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text() + (b->isChecked() ? " [x]" : "");
        controls << QStringList{w->objectName(), w->metaObject()->className(),
                                QString("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()),
                                w->isHidden() ? "hidden" : "", w->isEnabled() ? "" : "disabled",
                                p.color(QPalette::Window).name(), p.color(QPalette::Button).name(),
                                p.color(QPalette::Base).name(), w->font().toString(), text, w->toolTip()}
                        .join('|');
    }
    std::sort(controls.begin(), controls.end());
    QStringList tab_order;
    for (QWidget* w = form1->nextInFocusChain(); w != form1; w = w->nextInFocusChain())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_") && w->focusPolicy() & Qt::TabFocus)
            tab_order << w->objectName();
    controls << tab_order.join(' ');
    QTabWidget* pages = form1->ui.PageControl1;
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        const QImage drawn = form1->grab().toImage();
        controls << QString("page %1: %2").arg(i).arg(qHashBits(drawn.constBits(), drawn.sizeInBytes()));
    }
    pages->setCurrentIndex(0);
    return controls;
}

// The global thread pool's size when the main window is first painted.
class FirstPaintWatch final : public QObject {
public:
    FirstPaintWatch() { qApp->installEventFilter(this); }
    ~FirstPaintWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint && watched == form1 && threads < 0)
            threads = QThreadPool::globalInstance()->maxThreadCount();
        return false;
    }
    int threads = -1;
};

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void windows_are_made_in_order_and_placed() {
        World w;
        w.start();
        const char* const* order = creation_order();
        const char* expected[] = {"Tform1", "Tform6", "Tfconditions", "Tfabout", "TForm7", "Tflilambda"};
        for (int i = 0; i < 6; ++i) QCOMPARE(QString(order[i]), QString(expected[i]));
        QVERIFY(form1 && form6 && fconditions && fabout && Form7 && flilambda);

        struct Win {
            QWidget* w;
            QRect geometry;
            QString caption;
            bool visible;
        };
        const Win wins[] = {
            {form1, QRect(0, 0, 1020, 455), "TORVAN 2.0", false},  // shown by main, after creation
            {form6, QRect(0, 456, 1020, 280), "Diagram", true},
            {fconditions, QRect(481, 208, 212, 306), "Existence Conditions", false},
            {fabout, QRect(200, 103, 435, 287), "A propos de TORVAN", false},
            {Form7, QRect(0, 60, 1020, 600), "Measure the reflection angles on the diagram", false},
            {flilambda, QRect(200, 108, 284, 345), "Lambda missing", false},
        };
        for (const Win& x : wins) {
            // Placed by their outer bounds, frame included (the About box by its inside).
            const bool outer = x.w != fabout;
            QCOMPARE(outer ? x.w->frameGeometry() : x.w->geometry(), x.geometry);
            QCOMPARE(x.w->windowTitle(), x.caption);
            QCOMPARE(x.w->isVisible(), x.visible);
        }
        QCOMPARE(colour_of(Form7), bgr(0xF7FFFF));
    }

    // The main window is on screen before the others are made; then all six exist, made in
    // their order, with the Diagram shown and the tolerance its creation writes.
    void the_main_window_is_painted_first() {
        World w;
        bool painted = false;
        start_windows([&] {
            painted = true;
            QVERIFY(form1 && form1->windowHandle() && form1->windowHandle()->isExposed());
            QVERIFY(!form6 && !fconditions && !fabout && !Form7 && !flilambda);
        });
        QVERIFY(painted);
        const char* const* order = creation_order();
        const char* expected[] = {"Tform1", "Tform6", "Tfconditions", "Tfabout", "TForm7", "Tflilambda"};
        for (int i = 0; i < 6; ++i) QCOMPARE(QString(order[i]), QString(expected[i]));
        QVERIFY(form6 && form6->isVisible());
        QVERIFY(!Form7->isVisible() && !fconditions->isVisible());
        QCOMPARE(control<QLineEdit>(form1, "Edit26")->text(), QString(" 0.100"));
    }

    // The start paints the main window before its other pages exist: that first picture is the
    // window as it stays, and the window then is the one a whole creation makes.
    void the_first_paint_is_the_finished_main_window() {
        QStringList whole;
        {
            World w;
            w.start();
            form1->show();
            QTRY_VERIFY(form1->windowHandle() && form1->windowHandle()->isExposed());
            whole = main_window_as_seen();
        }
        World w;
        QImage first;
        start_windows([&] { first = form1->grab().toImage(); });
        const QImage finished = form1->grab().toImage();
        QCOMPARE(first.size(), finished.size());
        QVERIFY(first == finished);
        const QStringList started = main_window_as_seen();
        QCOMPARE(started.size(), whole.size());
        for (int i = 0; i < whole.size(); ++i) QCOMPARE(started[i], whole[i]);
    }

    // The main window as the start first shows it, before its other pages exist: none of their
    // controls is set, and what may reach the window then (its activation, a close, its end)
    // runs. It is made on memory full of a pattern, as a reused heap block may be.
    void a_main_window_with_its_first_page_only_runs_and_goes_cleanly() {
        World w;
        void* store = ::operator new(sizeof(Tform1));
        std::memset(store, 0xA5, sizeof(Tform1));
        auto* first = new (store) Tform1(Tform1::FirstPageOnly{});
        auto unset = [](const auto& page) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(&page);
            return std::all_of(bytes, bytes + sizeof page, [](unsigned char b) { return b == 0; });
        };
        // A window whose pages hold the pattern would be read by its end: it is left alone.
        QVERIFY2(unset(first->page2) && unset(first->page3) && unset(first->page4), "a page's control is set before it is made");
        form1 = first;
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(first, &activate);
        first->show();
        QVERIFY(QTest::qWaitForWindowExposed(first));
        first->close();
        QVERIFY(!first->isVisible());
        form1 = nullptr;
        first->~Tform1();
        ::operator delete(store);
        QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall);  // a quit outside the event loop does nothing
    }

    // A close while the start waits for the first paint ends the program once it runs, like a
    // close at any later time: the pages made afterwards do not keep it going.
    void a_close_before_the_pages_exist_ends_the_program() {
        World w;
        start_windows([] {
            QVERIFY(!form1->page4.Edit34);
            form1->close();
        });
        QVERIFY(form1->page4.Edit34);
        QCOMPARE(run_until_the_program_ends(), std::optional<int>(0));
        QVERIFY(!form1->isVisible());
    }

    // Qt's raster engine shares long fills among the global pool's threads; for the first
    // paint's few ones a single thread serves, instead of one started per core. The pool is as
    // it was afterwards, for the large pictures of the Diagram.
    void the_first_paint_starts_no_thread_per_core() {
        QThreadPool* pool = QThreadPool::globalInstance();
        const auto restore = qScopeGuard([pool, was = pool->maxThreadCount()] { pool->setMaxThreadCount(was); });
        pool->setMaxThreadCount(5);
        World w;
        const FirstPaintWatch watch;
        start_windows();
        QCOMPARE(watch.threads, 1);
        QCOMPARE(pool->maxThreadCount(), 5);
    }

    void start_values() {
        World w;
        refine_state.result = RefinementResult{};  // whatever was there before
        refine_state.zero_shift = 0.5;
        work_values.work_lambda = 1.5;
        peaks.peak_ratio = 0.5;
        profile.profile_lambda2 = 1.6;
        w.start();
        QCOMPARE(refine_state.zero_model, 1);
        QCOMPARE(refine_state.zero_shift, 0.0);
        QVERIFY(!refine_state.result);
        QCOMPARE(work_values.work_lambda, 0.0);
        QCOMPARE(peaks.peak_ratio, 0.0);
        QCOMPARE(profile.profile_lambda2, 0.0);
        QCOMPARE(work_values.angle_tolerance, 0.1);
        QCOMPARE(marks.marked_peak, -1);
        QCOMPARE(marks.marked_calc, -1);
        QCOMPARE(QString::fromStdString(work_values.start_dir), QString::fromStdString(fs::current_path().string()));
        QCOMPARE(form1->help_file, QString("torvan2.html"));

        QCOMPARE(form1->ui.PageControl1->currentWidget(), form1->TabSheet1);
        const char* pages[] = {"Measured reflections", "Initial cell parameters", "Selection of the reflections",
                               "Cell refinement"};
        for (int i = 0; i < 4; ++i) QCOMPARE(form1->ui.PageControl1->tabText(i), QString(pages[i]));
        QVERIFY(form1->ui.Panel20->isHidden());
        QVERIFY(form1->ui.Panel21->isHidden());
        QVERIFY(form1->ui.Panel10->isHidden());
        QCOMPARE(form1->ui.Panel10->pos(), QPoint((1020 - form1->ui.Panel10->width()) / 2, 240));
        QCOMPARE(item_index(form1->page1.radiogroup1), 1);
        QCOMPARE(item_index(form6->ui.RadioGroup1), 1);
        QCOMPARE(item_index(form1->ui.RadioGroup2), -1);
        QCOMPARE(form1->page4.Label34->text(), QString("Δ2θ"));

        // Colours of the creation; the buttons of the pages not built yet come with them.
        QCOMPARE(colour_of(form1->page1.radiogroup1), bgr(0xC0C0C0));
        QCOMPARE(form1->ui.Label18->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        for (QLabel* navy : {form1->ui.Label47, form1->ui.Label46})
            QCOMPARE(navy->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        for (const char* b : {"Color95Button10", "Color95Button11", "Color95Button12", "Color95Button13"})
            QCOMPARE(colour_of(control<QWidget>(form1, b)), bgr(0xFFFFAC));
        QCOMPARE(bgr(0xFFE0B2), QColor(178, 224, 255));
    }

    // The core tests start from reset_working_data(): it must be the state the program
    // starts in, from the load state through the windows' creation and first activation.
    void a_reset_gives_the_state_the_program_starts_in() {
        World w;
        working_data = TWorkingData{};
        w.start();
        form1->init();
        const TWorkingData started = working_data;
        reset_working_data();
        QVERIFY(working_data == started);
    }

    void stale_reports_are_deleted_and_nothing_else() {
        World w;
        const fs::path d = w.dir();
        for (const char* n : {"torvan.out", "raw.out", "keep.out", "TORVAN.OUT", "target.txt"})
            std::ofstream(d / n) << "x";
        fs::create_symlink(d / "target.txt", d / "dif.out");  // links of reports' names
        fs::create_directory(d / "sub");
        fs::create_directory_symlink(d / "sub", d / "indx.out");
        std::ofstream(d / "sub" / "torvan.out") << "x";
        w.start();
        for (const char* n : {"torvan.out", "raw.out", "indx.out", "dif.out"})
            QVERIFY2(!fs::exists(fs::symlink_status(d / n)), n);  // a link goes, not only its target
        QVERIFY(fs::exists(d / "target.txt"));
        QVERIFY(fs::exists(d / "keep.out"));
        QVERIFY(fs::exists(d / "TORVAN.OUT"));
        QVERIFY(fs::exists(d / "sub" / "torvan.out"));
    }

    void a_folder_of_a_reports_name_stays_whole() {
        World w;
        fs::create_directory(w.dir() / "raw.out");
        std::ofstream(w.dir() / "raw.out" / "inside") << "x";
        w.start();
        QVERIFY(fs::is_directory(w.dir() / "raw.out"));
        QVERIFY(fs::exists(w.dir() / "raw.out" / "inside"));
    }

    void all_four_reports_go() {
        World w;
        for (const char* n : {"torvan.out", "raw.out", "indx.out", "dif.out"}) std::ofstream(w.dir() / n) << "x";
        w.start();
        for (const char* n : {"torvan.out", "raw.out", "indx.out", "dif.out"}) QVERIFY(!fs::exists(w.dir() / n));
    }
};

TORVAN_UI_TEST(StartupTest);

}  // namespace torvan::uitest

#include "test_startup.moc"
