// The window actions at full capacity, offscreen, with the Diagram and the peak window shown:
// each timed from the click (or the handler reached the way the click reaches it) to the end
// of the repaints it queues, which the event loop runs on the offscreen backing store. Every
// run starts from the same state, put back with the timer paused. Quickest of 20 runs:
// --benchmark_filter to pick actions.
// BM_ColdStart times whole starts in processes of their own (torvan_start_probe beside
// torvan_bare_probe); TORVAN_START_PLATFORM=xcb with DISPLAY set times them under X.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "busy_profile.h"
#include "diagram_window.h"
#include "harness.h"
#include "main_window.h"
#include "peak_search.h"
#include "peak_window.h"
#include "plot_picture.h"
#include "radio_group.h"
#include "routines.h"
#include "ui_tform6.h"
#include "ui_tform7.h"
#include "windows.h"
#include "working_data.h"

namespace torvan {
namespace {

namespace fs = std::filesystem;
using uitest::ScriptedServices;
using uitest::settle;

// Pairs of peaks every 0.6 degree over 5..155 degrees 2-theta: 500 found.
void load_busy_profile() { torvan::bench::load_busy_profile(0.6); }

void click_button(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

// The program at capacity, built once; `restore` puts it back between runs.
class Capacity {
public:
    ScriptedServices svc;

    Capacity() : old_cwd_(QDir::currentPath()) {
        QDir::setCurrent(dir_.path());
        for (const auto& e : fs::directory_iterator(fs::path(TORVAN_SOURCE_DIR) / "data/spacegroups"))
            fs::copy_file(e.path(), fs::path(dir_.path().toStdString()) / e.path().filename());
        reset_working_data();
        refinement_library = &calcul;
        set_services(&svc);
        rebuild();
    }
    // Windows made afresh and the state built again (after the start is timed).
    void rebuild() {
        destroy_windows();
        reset_working_data();
        create_windows();
        form1->show();
        build();
        saved_ = std::make_unique<TWorkingData>(working_data);
        for (const QString& t : svc.errors + svc.infos + svc.questions) qWarning("at start: %s", qPrintable(t));
        settle();
    }
    ~Capacity() {
        destroy_windows();
        set_services(nullptr);
        QDir::setCurrent(old_cwd_);
    }

    // The saved data back, every window showing it, and the main window on `page`.
    void restore(QWidget* page) {
        if (display_theta()) radio_item(form1->page1.radiogroup1, 1)->click();
        Form7->ui.Panel12->hide();
        Form7->ui.Panel2->show();
        Form7->ui.CheckBox3->setChecked(true);
        working_data = *saved_;
        refresh();
        svc.errors.clear();
        svc.infos.clear();
        svc.questions.clear();
        svc.dialog_results.clear();
        svc.answers.clear();
        form1->ui.PageControl1->setCurrentWidget(page);
        settle();
    }

private:
    void build() {
        load_busy_profile();
        work_values.work_lambda = 1.54056;
        work_values.angle_min = work_values.full_angle_min = 5;
        work_values.angle_max = work_values.full_angle_max = 150;
        // 500 peaks: the search's own list of the busy profile.
        const auto boxes = prepare_peak_search();
        if (boxes) run_peak_search(search_parameters(20, 4, 10), *boxes);
        fill_search_grid();
        // A triclinic cell whose reflections nearly fill the list (996 of 999; a larger cell
        // overflows it), read from a cell file as the menu does.
        const QString cell = dir_.filePath("capacity.cry");
        {
            QFile f(cell);
            if (f.open(QIODevice::WriteOnly)) f.write("capacity\r\nTRIC\r\nP1\r\n9.03 10.83 11.48 84 97 102\r\n");
        }
        FileDialog d;
        d.file_name = cell;
        svc.dialog_results.push_back(d);
        form1->ui.TORVANFilecry1->trigger();
        // The peak window opened from page 1 (it hides the Diagram as it comes up), then the main
        // window taken again, which shows the Diagram: both plots are up for every action.
        click_button(form1->page1.Color95Button2);
        settle();
        form1->activateWindow();
        settle();
        // The peak window's search panel open, its derivative ready for "Search".
        click_button(Form7->ui.BitBtn10);
        Form7->ui.TrackBar1->setValue(20);
        Form7->ui.TrackBar2->setValue(4);
        Form7->ui.TrackBar3->setValue(10);
        // 500 pairs, each reflection with itself shifted a little, the measured angles kept in order.
        selection.sel_count = 0;
        float last = 0;
        for (long j = 1; j <= calc_refl.calc_count && selection.sel_count < kMaxSelected; ++j) {
            const long i = ++selection.sel_count;
            selection.sel_h[i] = calc_refl.calc_h[j];
            selection.sel_k[i] = calc_refl.calc_k[j];
            selection.sel_l[i] = calc_refl.calc_l[j];
            selection.sel_calc_2theta[i] = calc_refl.calc_2theta[j];
            last = std::max(last, calc_refl.calc_2theta[j] + 0.002f * static_cast<float>(std::sin(j)));
            selection.sel_obs_2theta[i] = last;
        }
        refresh();
        // Zero and the six cell parameters refined.
        auto& p = form1->page4;
        for (QCheckBox* c : {p.CheckBox1, p.CheckBox2, p.CheckBox3, p.CheckBox4, p.CheckBox5, p.CheckBox6, p.CheckBox7})
            c->setChecked(true);
        form1->ui.PageControl1->setCurrentWidget(form1->TabSheet4);
        click_button(p.Color95Button10);
    }

    void refresh() {
        show_current_values();
        show_cell_params();
        show_start_values();
        fill_calc_grid();
        fill_peak_list();
        fill_calc_list();
        fill_selection_list();
        fill_start_grid();
        if (refine_state.result) {
            fill_result_grid();
            show_refined_values();
        }
        draw_diagram();
        if (Form7) Form7->draw();
    }

    QString old_cwd_;
    QTemporaryDir dir_;
    std::unique_ptr<TWorkingData> saved_;
};

Capacity* world = nullptr;

// The action and the events it queues: one function, for a profiler to single out.
template <typename F>
[[gnu::noinline]] void act(F& action) {
    action();
    settle();
}

// Runs `action` from the restored state, timing it with the events it queues. The main window
// shows `page`, the one whose button the action clicks (the refinement page, as built, for
// actions of the other windows).
template <typename F>
void time_action(benchmark::State& state, F action, QWidget* page = nullptr) {
    for (auto _ : state) {
        state.PauseTiming();
        world->restore(page ? page : form1->TabSheet4);
        if (!form6->isVisible() || !Form7->isVisible()) {
            state.SkipWithError("the Diagram or the peak window is not shown");
            break;  // the action would be timed without the plot it redraws
        }
        state.ResumeTiming();
        act(action);
    }
    state.counters["peaks"] = peaks.peak_count;
    state.counters["reflections"] = calc_refl.calc_count;
    state.counters["pairs"] = selection.sel_count;
    state.counters["refined"] = refine_count;
    const QStringList boxes = world->svc.errors + world->svc.infos + world->svc.questions;
    if (!boxes.isEmpty()) state.SetLabel(boxes.join(" | ").toStdString());
    state.counters["theta"] = display_theta();
    state.counters["kill"] = Form7->ui.PeakKill1->isEnabled();
    state.counters["peak_window"] = Form7->isVisible();
    state.counters["diagram"] = form6->isVisible();
    state.counters["boxes"] = static_cast<double>(world->svc.errors.size() + world->svc.infos.size() +
                                                  world->svc.questions.size());
}


// A radio button takes a click on its indicator, at its left.
void click_radio(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

void BM_ThetaSwitch(benchmark::State& state) {
    time_action(state, [] { click_radio(radio_item(form1->page1.radiogroup1, 0)); }, form1->TabSheet1);
}
void BM_Exchange(benchmark::State& state) { time_action(state, [] { click_button(form1->page4.Color95Button11); }); }
void BM_Restore(benchmark::State& state) { time_action(state, [] { click_button(form1->page4.Color95Button12); }); }
// A narrower angle range typed, "Change", Yes to losing the initial range.
void BM_Change(benchmark::State& state) {
    time_action(state, [] {
        form1->ui.Edit30->setText("10.00");
        form1->ui.Edit31->setText("140.00");
        world->svc.answers.push_back(Answer::yes);
        click_button(form1->ui.BitBtn12);
    });
}
// re-Draw refuses more than 10000 profile points: 2-theta 40 to 90 holds the most it takes.
void BM_ReDraw(benchmark::State& state) {
    time_action(state, [] {
        Form7->ui.Edit30->setText("40.00");
        Form7->ui.Edit31->setText("89.99");
        world->svc.answers.push_back(Answer::yes);
        click_button(Form7->ui.BitBtn12);
    });
}
// A real .raw from the Diagram window's menu, chosen in the (scripted) open dialog.
void BM_OpenRaw(benchmark::State& state) {
    const QString file = QString(TORVAN_SHARED_DIR) + "/testdata/bruker_raw/gsas2tut__LaB6_Jan2018.raw";
    time_action(state, [&file] {
        FileDialog d;
        d.file_name = file;
        world->svc.dialog_results.push_back(d);
        form6->findChild<QAction*>("DiffracATFileRAW1")->trigger();
    });
    state.counters["points"] = profile.profile_count;
}
void BM_AutomaticSelection(benchmark::State& state) {
    time_action(state, [] { click_button(form1->page3.Color95Button9); }, form1->TabSheet3);
}
void BM_Search(benchmark::State& state) { time_action(state, [] { click_button(Form7->ui.BitBtn1); }); }
// Peak Kill from the menu, K Alpha2 unticked, OK: the alpha-2 lines go.
void BM_PeakKill(benchmark::State& state) {
    time_action(state, [] {
        Form7->ui.PeakKill1->trigger();
        settle();
        for (QCheckBox* c : {Form7->ui.CheckBox1, Form7->ui.CheckBox2, Form7->ui.CheckBox4, Form7->ui.CheckBox5})
            c->setChecked(true);
        Form7->ui.CheckBox3->setChecked(false);
        click_button(Form7->ui.BitBtn7);
    });
}
void BM_Calc(benchmark::State& state) {
    time_action(state, [] { click_button(form1->page2.BitBtn2); }, form1->TabSheet2);
}
void BM_DiagramRedraw(benchmark::State& state) { time_action(state, [] { form6->draw(); }); }
void BM_DiagramZoom(benchmark::State& state) {
    time_action(state, [] {
        QWidget* image = form6->ui.Image1;
        QTest::mousePress(image, Qt::LeftButton, {}, QPoint(200, 40));
        QTest::mouseMove(image, QPoint(400, 60));
        QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(400, 60));
    });
    state.counters["xmin"] = form6->diag.xmin;
    state.counters["xmax"] = form6->diag.xmax;
}
void BM_DiagramReset(benchmark::State& state) { time_action(state, [] { click_button(form6->ui.BitBtn4); }); }

// The six windows made and the main window shown, in this process, beside a bare window of
// its size.
void BM_StartMainWindow(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        destroy_windows();
        reset_working_data();
        settle();
        state.ResumeTiming();
        create_windows();
        form1->show();
        settle();
        form1->repaint();  // painted for sure, as the bare window below
    }
    world->rebuild();
}
void BM_StartBareWindow(benchmark::State& state) {
    const QSize size = form1->size();
    for (auto _ : state) {
        QMainWindow w;
        w.resize(size);
        w.show();
        settle();
        w.repaint();
        state.PauseTiming();
        w.hide();
        state.ResumeTiming();
    }
}

// Start, cold: a process of its own from its launch to the main window shown, side by side
// with a program of Qt alone that shows a bare window of the same size; each run starts both,
// the bare one first. The probes' platform is TORVAN_START_PLATFORM (xcb under X), offscreen without it.
// Each start runs in an empty folder: the program's start deletes stale reports in its own.
double cold_start(const QString& what) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", qEnvironmentVariable("TORVAN_START_PLATFORM", "offscreen"));
    p.setProcessEnvironment(env);
    QTemporaryDir dir;
    p.setWorkingDirectory(dir.path());
    QElapsedTimer t;
    t.start();
    p.start(QCoreApplication::applicationDirPath() + "/torvan_" + what + "_probe");
    while (!p.canReadLine() && p.waitForReadyRead(10000)) {
    }
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    const bool shown = p.readLine().trimmed() == "shown";
    p.waitForFinished(10000);
    return shown ? ms : -1;
}
void BM_ColdStart(benchmark::State& state) {
    for (auto _ : state) {
        const double bare = cold_start("bare");
        const double torvan = cold_start("start");
        if (bare < 0 || torvan < 0) {
            state.SkipWithError("a start probe showed no window");
            break;  // a start that showed nothing has no time to record
        }
        state.SetIterationTime(torvan / 1000);
        state.counters["bare_ms"] = bare;
        state.counters["torvan_ms"] = torvan;
    }
}

#define TORVAN_ACTION(f)                                                                              \
    BENCHMARK(f)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(20)->ComputeStatistics(  \
        "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }) \
        ->ReportAggregatesOnly(true)

TORVAN_ACTION(BM_ThetaSwitch);
TORVAN_ACTION(BM_Exchange);
TORVAN_ACTION(BM_Restore);
TORVAN_ACTION(BM_Change);
TORVAN_ACTION(BM_ReDraw);
TORVAN_ACTION(BM_OpenRaw);
TORVAN_ACTION(BM_AutomaticSelection);
TORVAN_ACTION(BM_Search);
TORVAN_ACTION(BM_PeakKill);
TORVAN_ACTION(BM_Calc);
TORVAN_ACTION(BM_DiagramRedraw);
TORVAN_ACTION(BM_DiagramZoom);
TORVAN_ACTION(BM_DiagramReset);
TORVAN_ACTION(BM_StartMainWindow);
TORVAN_ACTION(BM_StartBareWindow);
TORVAN_ACTION(BM_ColdStart)->UseManualTime();

}  // namespace
}  // namespace torvan

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    torvan::world = new torvan::Capacity;
    benchmark::RunSpecifiedBenchmarks();
    delete torvan::world;
    benchmark::Shutdown();
    return 0;
}
