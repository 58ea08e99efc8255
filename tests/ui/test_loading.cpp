// Opening peak and profile files from the menus: the dialogs' filters, real profiles loaded and
// drawn, refused and mismatching files that change nothing, and the "Lambda missing" dialog.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <cmath>
#include <fstream>
#include <functional>

#include "diagram_window.h"
#include "plot_canvas.h"
#include "pairing.h"
#include "cell_entry.h"
#include "file_loading.h"
#include "harness.h"
#include "label_text.h"
#include "lambda_window.h"
#include "number_cells.h"
#include "number_text.h"
#include "peak_files.h"
#include "peak_fixtures.h"
#include "peak_window.h"
#include "profile_files.h"
#include "routines.h"
#include "text_fit.h"
#include "vcl_grid.h"

namespace torvan::uitest {
namespace {
namespace fs = std::filesystem;

fs::path testdata(const char* sub) { return fs::path(TORVAN_SHARED_DIR) / "testdata" / sub; }

void write_text(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A Bruker .dif of two peaks at the given wavelength.
fs::path dif_file(const World& w, const char* name, double lambda) { return bruker_peak_file(w, name, lambda, {20.5, 30.25}); }

// An XFIT file in the Th2 layout: 2-theta after 42 characters, no intensity, no wavelength.
fs::path xfit_file(const World& w, const char* name, std::initializer_list<const char*> angles) {
    std::string text = "  Peak  Code    d-spacing   Th2      FWHM   \r\n";
    for (const char* a : angles) text += std::string("  1  K1   12.345  0.0123   3.5512   0.2211") + a + "   0.05  77\r\n";
    write_text(w.dir() / name, text);
    return w.dir() / name;
}

// A CPI profile of five points from 10 to 12 degrees whose wavelength line holds `lambda`.
fs::path cpi_file(const World& w, const char* name, const char* anode, const char* lambda) {
    write_text(w.dir() / name, std::string("SIETRONICS XRD SCAN\r\n10.00\r\n12.00\r\n0.5\r\n") + anode + "\r\n" + lambda +
                                   "\r\n01-Jan-00\r\n00:00\r\nSample name test cpi\r\nSCANDATA\r\n10\r\n20\r\n40\r\n30\r\n"
                                   "15\r\n");
    return w.dir() / name;
}

// A CPI profile from 10 to 60 degrees in steps of 0.5, a peak at 30.
fs::path wide_cpi_file(const World& w, const char* name, const char* anode, const char* lambda) {
    std::string text = std::string("SIETRONICS XRD SCAN\r\n10.00\r\n60.00\r\n0.5\r\n") + anode + "\r\n" + lambda +
                       "\r\n01-Jan-00\r\n00:00\r\nSample name wide cpi\r\nSCANDATA\r\n";
    for (int i = 0; i <= 100; ++i) text += std::to_string(i == 40 ? 500 : 20) + "\r\n";
    write_text(w.dir() / name, text);
    return w.dir() / name;
}

// Peaks typed earlier: what a cancelled or refused load must leave alone.
void typed_peaks() {
    peaks.peak_count = 2;
    peaks.peak_angle[1] = 25.25;
    peaks.peak_angle[2] = 38.5;
    peaks.peak_intensity[1] = peaks.peak_intensity[2] = 100;
    peaks.peak_file_name = "/d/typed";
    peaks.peak_lambda = 0.7107;  // Mo
    peaks.peak_anode = "Mo";
    work_values.work_lambda = 0.7107;
    work_values.angle_min = work_values.full_angle_min = 20;
    work_values.angle_max = work_values.full_angle_max = 40;
    selection.sel_count = 1;
    fill_peak_grid();
}

QListWidget* sources() { return flilambda->ui.ListBox3; }
void choose_source(const char* name) {
    const QListWidgetItem* item = sources()->findItems(name, Qt::MatchExactly).first();
    QTest::mouseClick(sources()->viewport(), Qt::LeftButton, {}, sources()->visualItemRect(item).center());
}
void press_ok() { QTest::mouseClick(flilambda->ui.BitBtn8, Qt::LeftButton); }

// Shows the dialog as the program does and waits until it is the active window.
void wait_for_dialog() {
    QVERIFY(flilambda->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(flilambda));
}

// Opens an XFIT file of `angles` (no wavelength in it) and answers the "Lambda missing"
// dialog with `source`.
fs::path load_xfit(World& w, const char* name, std::initializer_list<const char*> angles, const char* source) {
    const fs::path p = xfit_file(w, name, angles);
    w.svc.dialog_results.push_back(chosen(p));
    form1->ui.XFITFormat1->trigger();
    wait_for_dialog();
    if (QTest::currentTestFailed()) return p;
    choose_source(source);
    press_ok();
    return p;
}

// Loads whose wavelength becomes the working one, from the menus and through the "Lambda
// missing" dialog.
struct AdoptingLoad {
    const char* what;
    std::function<void(World&)> run;
    double lambda;     // the working wavelength the load brings
    bool keeps_pairs;  // a profile leaves the peaks, and the pairs, as they were
};

const std::vector<AdoptingLoad>& adopting_loads() {
    static const std::vector<AdoptingLoad> loads = {
        {"a Co .dif",
         [](World& w) {
             w.svc.dialog_results.push_back(chosen(dif_file(w, "co.dif", 1.79026)));
             form1->ui.SiemensFormatdif1->trigger();
         },
         1.79026, false},
        {"a Mo .dif",
         [](World& w) {
             w.svc.dialog_results.push_back(chosen(dif_file(w, "mo.dif", 0.7107)));
             form1->ui.SiemensFormatdif1->trigger();
         },
         0.7107, false},
        {"XFIT peaks and the dialog's Co",
         [](World& w) {
             load_xfit(w, "scan.txt", {"  20.000", "  50.000"}, "Co");
         },
         1.7902, false},  // the table's mean K-alpha of Co
        {"a Mo profile",
         [](World& w) {
             w.svc.dialog_results.push_back(chosen(wide_cpi_file(w, "mo.cpi", "Mo", "0.7107")));
             form1->ui.CPIFormatcpi1->trigger();
         },
         0.7107, true},
        {"a profile without wavelength and the dialog's Fe",
         [](World& w) {
             w.svc.dialog_results.push_back(chosen(wide_cpi_file(w, "scan.cpi", "Cu", "0.0")));
             form6->PopupMenu2->actions()[2]->trigger();
             wait_for_dialog();
             choose_source("Fe");
             press_ok();
         },
         1.93735, true},
    };
    return loads;
}

}  // namespace

class LoadingTest : public QObject {
    Q_OBJECT
private slots:
    // Each command opens its dialog on its own filter; both cases of each extension are
    // offered; a cancelled dialog keeps everything.
    void open_dialogs_and_a_cancel() {
        World w;
        w.start();
        typed_peaks();
        profile.profile_count = 3;
        profile.profile_file_name = "/d/p.raw";
        profile.profile_lambda = 0.7107;
        const TWorkingData before = working_data;
        const QString peak_filter =
            "Bruker Format (*.dif *.DIF);;XFIT Format (*.txt *.TXT);;WINFIT Format (*.dat *.DAT);;"
            "Philips format (*.di *.DI)";
        const QString profile_filter =
            "Brucker Format (*.raw *.RAW);;Rietveld Format (*.dat *.DAT);;CPI Format (*.cpi *.CPI);;"
            "Philips Format (*.rd *.RD)";
        auto& ui = form1->ui;
        const struct {
            QAction* item;
            const QString& filter;
            int index;
        } commands[] = {
            {ui.SiemensFormatdif1, peak_filter, 1},
            {ui.XFITFormat1, peak_filter, 2},
            {ui.WINFITFormatdat1, peak_filter, 3},
            {ui.PhilipsFormat2, peak_filter, 4},
            {form1->PopupMenu1->actions()[0], peak_filter, 1},
            {form1->PopupMenu1->actions()[1], peak_filter, 2},
            {form1->PopupMenu1->actions()[2], peak_filter, 3},
            {form1->PopupMenu1->actions()[3], peak_filter, 4},
            {ui.SiemensFormatraw1, profile_filter, 1},
            {ui.RietveldFormatdat1, profile_filter, 2},
            {ui.CPIFormatcpi1, profile_filter, 3},
            {ui.PhilipsFormat1, profile_filter, 4},
            {Form7->ui.DiffractATfileraw1, profile_filter, 1},
            {Form7->ui.Rietveldfiledat1, profile_filter, 2},
            {Form7->ui.CPIfilecpi1, profile_filter, 3},
            {Form7->ui.PhilipsFormatrd1, profile_filter, 4},
            {Form7->PopupMenu2->actions()[3], profile_filter, 4},  // bound like the File menu's
        };
        for (const auto& c : commands) {
            c.item->trigger();
            QCOMPARE(w.svc.dialogs_seen.back().filter, c.filter);
            QCOMPARE(w.svc.dialogs_seen.back().filter_index, c.index);
            QVERIFY2(working_data == before, qPrintable(c.item->objectName()));
        }
        QCOMPARE(w.svc.dialogs_seen.size(), std::size(commands));
        QVERIFY(w.svc.errors.isEmpty());
        QVERIFY(!flilambda->isVisible());
        QCOMPARE(VclGrid(form1->page1.StringGrid2).cells(0, 2), QString(" 38.500"));
        // The patterns in the parentheses match instruments' upper-case names.
        const QString raw = profile_filter.split(";;").first();
        const QString patterns = QRegularExpression("\\((.*)\\)").match(raw).captured(1);
        QVERIFY(QDir::match(patterns, "KEOKUK.RAW"));
        QVERIFY(QDir::match(patterns, "lab6.raw"));
    }

    // Every real .raw through File > Open > Profile File: its points in the working data, its
    // radiation shown, and its line drawn on the Diagram.
    void real_raw_files_load_and_are_drawn() {
        if (!fs::is_directory(testdata("bruker_raw"))) QSKIP("no ../shared/testdata/bruker_raw beside the project");
        int files = 0;
        for (const auto& entry : fs::directory_iterator(testdata("bruker_raw"))) {
            const fs::path path = entry.path();
            const ReadResult<ProfileData> expected = read_file(path, read_bruker_profile);
            QVERIFY2(expected, qPrintable(QString::fromStdString(path.string())));
            World w;
            w.start();
            w.svc.dialog_results.push_back(chosen(path));
            std::vector<PlotCanvas::Stroke> strokes;
            form6->ui.Image1->canvas.recording = &strokes;
            form1->ui.SiemensFormatraw1->trigger();
            form6->ui.Image1->canvas.recording = nullptr;
            QVERIFY2(w.svc.errors.isEmpty(), qPrintable(w.svc.errors.join("; ")));
            const ProfileData& e = expected.value();
            QCOMPARE(profile.profile_count, e.count);
            QCOMPARE(profile.profile_angle[1], e.angle[1]);
            QCOMPARE(profile.profile_angle[e.count], e.angle[e.count]);
            QCOMPARE(profile.profile_intensity[e.count / 2], e.intensity[e.count / 2]);
            QCOMPARE(profile.profile_file_name, path.string());
            QVERIFY(profile.profile_lambda > 1.54 && profile.profile_lambda < 1.5419);
            QCOMPARE(work_values.work_lambda, profile.profile_lambda);
            QCOMPARE(work_values.full_angle_max, e.angle_max);
            QVERIFY(form1->ui.Panel21->isVisibleTo(form1));
            QCOMPARE(form1->ui.Edit52->text(), QString::fromStdString(format_fixed(profile.profile_lambda, 8, 5)));
            QCOMPARE(full_text(form1->ui.Label53), "File: " + QString::fromStdString(path.filename().string()));
            int profile_lines = 0;
            for (const auto& s : strokes)
                if (s.kind == PlotCanvas::Stroke::polyline && s.colour == QColor(Qt::black) && s.points.size() == 1008)
                    ++profile_lines;
            QCOMPARE(profile_lines, 1);
            ++files;
        }
        QCOMPARE(files, 8);
    }

    // A file its reader refuses keeps the profile that was loaded, and asks for no wavelength.
    void refused_profile_keeps_the_earlier_one() {
        if (!fs::is_directory(testdata("negative"))) QSKIP("no ../shared/testdata/negative beside the project");
        World w;
        w.start();
        w.svc.dialog_results.push_back(chosen(testdata("bruker_raw/xylib__format1.raw")));
        form1->ui.SiemensFormatraw1->trigger();
        QCOMPARE(profile.profile_count, 101);
        const TWorkingData before = working_data;
        w.svc.dialog_results.push_back(chosen(testdata("negative/xrdpattern__bruker_RAW4.raw")));
        form1->ui.SiemensFormatraw1->trigger();
        w.svc.dialog_results.push_back(chosen(testdata("negative/xylib__D1A5.dat")));
        form6->PopupMenu2->actions()[1]->trigger();  // Rietveld
        QCOMPARE(w.svc.errors.size(), 2);
        QVERIFY(working_data == before);
        QVERIFY(!flilambda->isVisible());
        QCOMPARE(form1->ui.Label53->text(), QString("File: xylib__format1.raw"));
    }

    // A .dif chosen from the XFIT item is read as a .dif, without the dialog; with no profile
    // its wavelength and range become the working ones, and every list shows it.
    void peak_file_adopted_without_a_profile() {
        World w;
        w.start();
        selection.sel_count = 2;
        w.svc.dialog_results.push_back(chosen(dif_file(w, "quartz.dif", 1.54056)));
        form1->ui.XFITFormat1->trigger();
        QVERIFY(!flilambda->isVisible());
        QVERIFY(w.svc.errors.isEmpty());
        QCOMPARE(peaks.peak_count, 2);
        QCOMPARE(peaks.peak_file_kind, 1);
        QCOMPARE(peaks.peak_anode.str(), std::string("Cu"));  // by its mean, within 0.005
        QCOMPARE(selection.sel_count, 0);
        QCOMPARE(work_values.angle_max, 32.25);
        QCOMPARE(form1->ui.edit7->text(), QString(" 1.54056"));
        VclGrid g(form1->page1.StringGrid2);
        QCOMPARE(g.cells(0, 1), QString(" 20.500"));
        QCOMPARE(g.cells(0, 2), QString(" 30.250"));
        QVERIFY(!VclGrid(form1->page3.StringGrid4).cells(2, 2).isEmpty());
        QVERIFY(form1->ui.Panel20->isVisibleTo(form1));
        QCOMPARE(form1->ui.Label50->text(), QString("File: quartz.dif"));
        QLabel* title = form1->page1.Label6;
        QCOMPARE(title->text(), QString("Observed reflections (quartz.dif)"));
        QCOMPARE(title->x(), (225 - title->fontMetrics().horizontalAdvance(title->text())) / 4);
        form1->page1.panel6->show();
        QCOMPARE(cut_captions(form1->page1.panel6), QStringList());
        form1->change_angles();  // the title the display switch writes fits as well
        QCOMPARE(cut_captions(form1->page1.panel6), QStringList());
    }

    // Only the final extension of the name, in any case, chooses the reader; a name without a
    // known one is read as the command's own format.
    void the_final_extension_chooses_the_reader() {
        const fs::path raw = testdata("bruker_raw/xylib__format1.raw");
        if (!fs::is_regular_file(raw)) QSKIP("no ../shared/testdata/bruker_raw beside the project");
        const struct {
            const char* name;
            QAction* Ui::Tform1::*item;
            int count;
        } profiles[] = {
            {"a.dat.raw", &Ui::Tform1::SiemensFormatraw1, 101},  // not the Rietveld reader
            {"a.dat.RAW", &Ui::Tform1::RietveldFormatdat1, 101},
            {"scan.xy", &Ui::Tform1::SiemensFormatraw1, 101},
        };
        for (const auto& c : profiles) {
            World w;
            w.start();
            fs::copy_file(raw, w.dir() / c.name);
            w.svc.dialog_results.push_back(chosen(w.dir() / c.name));
            (form1->ui.*c.item)->trigger();
            QVERIFY2(w.svc.errors.isEmpty(), qPrintable(c.name + (": " + w.svc.errors.join("; "))));
            QVERIFY2(!flilambda->isVisible(), c.name);
            QCOMPARE(profile.profile_count, c.count);
            QCOMPARE(profile.profile_file_kind, 1);
        }
        const struct {
            const char* name;
            QAction* Ui::Tform1::*item;
        } peak_files[] = {
            {"quartz.data.dif", &Ui::Tform1::SiemensFormatdif1},
            {"quartz.data.dif", &Ui::Tform1::WINFITFormatdat1},  // no dialog: not a WINFIT file
            {"QUARTZ.TXT.DIF", &Ui::Tform1::XFITFormat1},
            {"quartz.peaks", &Ui::Tform1::SiemensFormatdif1},
        };
        for (const auto& c : peak_files) {
            World w;
            w.start();
            w.svc.dialog_results.push_back(chosen(dif_file(w, c.name, 1.54056)));
            (form1->ui.*c.item)->trigger();
            QVERIFY2(w.svc.errors.isEmpty(), qPrintable(c.name + (": " + w.svc.errors.join("; "))));
            QVERIFY2(!flilambda->isVisible(), c.name);
            QCOMPARE(peaks.peak_count, 2);
            QCOMPARE(peaks.peak_file_kind, 1);
        }
    }

    // Peaks of another wavelength than the profile's: the message, and nothing loaded.
    void mismatching_peak_file_changes_nothing() {
        World w;
        w.start();
        const fs::path cobalt = dif_file(w, "co.dif", 1.78897);
        w.svc.dialog_results.push_back(chosen(cpi_file(w, "cu.cpi", "Cu", "1.5418")));
        form1->ui.CPIFormatcpi1->trigger();
        typed_peaks();
        peaks.peak_lambda = 1.5418;
        const TWorkingData before = working_data;
        w.svc.dialog_results.push_back(chosen(cobalt));
        form1->ui.SiemensFormatdif1->trigger();
        QCOMPARE(w.svc.errors, QStringList{kWavelengthDiffers});
        QVERIFY(working_data == before);
        QCOMPARE(VclGrid(form1->page1.StringGrid2).cells(0, 1), QString(" 25.250"));
    }

    // XFIT: the dialog opens before the file is read; the source chosen fills the boxes and
    // the OK reads the file with that radiation.
    void xfit_waits_for_the_radiation() {
        World w;
        w.start();
        typed_peaks();
        peaks.peak_lambda = 0;
        const TWorkingData before = working_data;
        w.svc.dialog_results.push_back(chosen(xfit_file(w, "scan.txt", {"  20.000", "  30.000"})));
        form1->ui.XFITFormat1->trigger();
        wait_for_dialog();
        QCOMPARE(flilambda->lambda_target, 1);
        QVERIFY(working_data == before);  // nothing read yet
        QVERIFY(!flilambda->ui.Edit57->isVisible());
        choose_source("Cu");
        QCOMPARE(flilambda->ui.Edit51->text(), QString(" 1.54056"));
        QCOMPARE(flilambda->ui.Edit54->text(), QString(" 1.54439"));
        QCOMPARE(flilambda->ui.Edit57->text(), QString(" 1.54180"));
        QVERIFY(flilambda->ui.Edit57->isVisible());
        press_ok();
        QVERIFY(!flilambda->isVisible());
        QCOMPARE(flilambda->lambda_target, 0);
        QCOMPARE(peaks.peak_count, 2);
        QCOMPARE(peaks.peak_file_name, (w.dir() / "scan.txt").string());
        QCOMPARE(peaks.peak_anode.str(), std::string("Cu"));
        QCOMPARE(peaks.peak_lambda1, 1.54056);
        QCOMPARE(peaks.peak_ratio, 0.5);
        QCOMPARE(work_values.work_lambda, 1.5418);
        QVERIFY(w.svc.errors.isEmpty());
        QCOMPARE(cut_captions(flilambda), QStringList());
    }

    // An XFIT file holds no title: the sample of the file read before is named nowhere.
    void a_file_without_a_title_names_no_sample() {
        World w;
        w.start();
        const fs::path dif = dif_file(w, "quartz.dif", 1.54056);
        {
            std::fstream f(dif, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(8);  // the DIF2 title field
            f << "Quartz sample 7";
        }
        w.svc.dialog_results.push_back(chosen(dif));
        form1->ui.SiemensFormatdif1->trigger();
        QCOMPARE(full_text(form1->ui.Label55), QString("Sample: Quartz sample 7"));
        load_xfit(w, "scan.txt", {"  20.000", "  30.000"}, "Cu");
        QCOMPARE(peaks.peak_file_name, (w.dir() / "scan.txt").string());
        QCOMPARE(full_text(form1->ui.Label55), QString("Sample: "));
        form1->ui.PeakFile1->trigger();  // dif.out
        const std::string text = file_text(w.dir() / "dif.out");
        QVERIFY(!text.empty());
        QVERIFY2(text.find("Quartz") == std::string::npos, text.c_str());
        QVERIFY(w.svc.errors.isEmpty());
    }

    // Box errors keep the dialog and its load; "Other" takes the typed wavelength alone.
    void dialog_errors_and_another_source() {
        World w;
        w.start();
        w.svc.dialog_results.push_back(chosen(xfit_file(w, "scan.txt", {"  20.000"})));
        form1->ui.XFITFormat1->trigger();
        wait_for_dialog();
        choose_source("Other");
        QVERIFY(!flilambda->ui.Edit51->isVisible());
        for (const char* bad : {"abc", "", "0", "-1.54"}) {
            flilambda->ui.Edit57->setText(bad);
            press_ok();
        }
        const QString no_wavelength = "Lambda error!\nThe wavelength must be greater than 0.";
        QCOMPARE(w.svc.errors, QStringList({"Lambda error!", "Lambda error!", no_wavelength, no_wavelength}));
        QVERIFY(flilambda->isVisible());
        QCOMPARE(peaks.peak_count, 0);
        flilambda->ui.Edit57->setText("1.0");
        press_ok();
        QCOMPARE(peaks.peak_count, 1);
        QCOMPARE(peaks.peak_anode.str(), std::string("Xx"));
        QCOMPARE(peaks.peak_lambda, 1.0);
        QCOMPARE(peaks.peak_lambda1, 0.0);
        QCOMPARE(peaks.peak_lambda2, 0.0);
        QCOMPARE(peaks.peak_ratio, 0.5);
        QVERIFY(profile.profile_anode.empty());
    }

    // A K-alpha below 0 is no wavelength either; 0 stands for none known.
    void a_negative_k_alpha_is_refused() {
        World w;
        w.start();
        w.svc.dialog_results.push_back(chosen(xfit_file(w, "scan.txt", {"  20.000"})));
        form1->ui.XFITFormat1->trigger();
        wait_for_dialog();
        choose_source("Cu");
        flilambda->ui.Edit54->setText("-1.54439");
        press_ok();
        QCOMPARE(w.svc.errors, QStringList{"Lambda2 error!\nA wavelength cannot be negative."});
        QVERIFY(flilambda->isVisible());
        QCOMPARE(peaks.peak_count, 0);
    }

    // A visit to the peak window while the dialog waits: the
    // load keeps its own file; the dialog's choice is cleared, the wavelength box keeps its text.
    void a_visit_elsewhere_keeps_the_waiting_file() {
        World w;
        w.start();
        const fs::path xfit = xfit_file(w, "scan.txt", {"  20.000", "  30.000"});
        w.svc.dialog_results.push_back(chosen(xfit));
        form1->ui.XFITFormat1->trigger();
        wait_for_dialog();
        choose_source("Cu");
        Form7->show();
        QVERIFY(QTest::qWaitForWindowActive(Form7));
        QVERIFY(peaks.peak_file_name.empty());
        QApplication::setActiveWindow(flilambda);
        QVERIFY(QTest::qWaitForWindowActive(flilambda));
        QCOMPARE(sources()->selectedItems().size(), 0);
        QVERIFY(!flilambda->ui.Edit57->isVisible());
        QCOMPARE(flilambda->ui.Edit51->text(), QString("0"));
        press_ok();
        QCOMPARE(peaks.peak_count, 2);
        QCOMPARE(peaks.peak_file_name, xfit.string());
        QCOMPARE(peaks.peak_anode.str(), std::string("Cu"));  // from " 1.54180", within 0.005
        QCOMPARE(peaks.peak_lambda1, 0.0);
        QCOMPARE(peaks.peak_ratio, 1.0);
        QVERIFY(w.svc.errors.isEmpty());
    }

    // One load waits at a time: the newest file replaces it; one that needs no dialog drops it.
    void the_newest_file_is_the_one_loaded() {
        World w;
        w.start();
        w.svc.dialog_results.push_back(chosen(xfit_file(w, "first.txt", {"  20.000"})));
        form1->ui.XFITFormat1->trigger();
        load_xfit(w, "second.txt", {"  21.000", "  22.000"}, "Mo");
        QCOMPARE(peaks.peak_file_name, (w.dir() / "second.txt").string());
        QCOMPARE(peaks.peak_count, 2);

        w.svc.dialog_results.push_back(chosen(xfit_file(w, "third.txt", {"  23.000"})));
        form1->ui.XFITFormat1->trigger();
        w.svc.dialog_results.push_back(chosen(dif_file(w, "mo.dif", 0.7093)));
        form1->ui.SiemensFormatdif1->trigger();
        QVERIFY(!flilambda->isVisible());
        QCOMPARE(flilambda->lambda_target, 0);
        QCOMPARE(peaks.peak_file_name, (w.dir() / "mo.dif").string());

        // Closing the dialog abandons its load.
        w.svc.dialog_results.push_back(chosen(xfit_file(w, "fourth.txt", {"  24.000"})));
        form1->ui.XFITFormat1->trigger();
        wait_for_dialog();
        flilambda->close();
        QCOMPARE(flilambda->lambda_target, 0);
        QCOMPARE(peaks.peak_file_name, (w.dir() / "mo.dif").string());
    }

    // A file refused while a load waits in the dialog changes nothing: the dialog stays with
    // its load, and its OK still finishes it.
    void a_refused_file_keeps_the_waiting_load() {
        struct Refused {
            const char* what;
            QAction* Ui::Tform1::*item;
            const char* name;
            std::string text;
            QString message;
        };
        const Refused refused[] = {
            {"a peak file its reader refuses", &Ui::Tform1::SiemensFormatdif1, "no.dif", "not a peak file\r\n",
             "Unknown file type!"},
            {"a profile its reader refuses", &Ui::Tform1::CPIFormatcpi1, "no.cpi", "not a profile\r\n",
             "The file holds no point."},
        };
        for (const int waiting : {1, 2}) {
            for (const Refused& r : refused) {
                World w;
                w.start();
                const QString what = QString("%1 while a %2 waits").arg(r.what, waiting == 1 ? "peak file" : "profile");
                if (waiting == 1)
                    w.svc.dialog_results.push_back(chosen(xfit_file(w, "scan.txt", {"  20.000", "  30.000"})));
                else
                    w.svc.dialog_results.push_back(chosen(cpi_file(w, "scan.cpi", "Cu", "0.0")));
                (form1->ui.*(waiting == 1 ? &Ui::Tform1::XFITFormat1 : &Ui::Tform1::CPIFormatcpi1))->trigger();
                wait_for_dialog();
                const TWorkingData before = working_data;
                write_text(w.dir() / r.name, r.text);
                w.svc.dialog_results.push_back(chosen(w.dir() / r.name));
                (form1->ui.*r.item)->trigger();
                QVERIFY2(w.svc.errors == QStringList{r.message}, qPrintable(what + ": " + w.svc.errors.join("; ")));
                QVERIFY2(working_data == before, qPrintable(what));
                QVERIFY2(flilambda->isVisible(), qPrintable(what));
                QVERIFY2(flilambda->lambda_target == waiting, qPrintable(what));
                QApplication::setActiveWindow(flilambda);
                QVERIFY(QTest::qWaitForWindowActive(flilambda));
                choose_source("Cu");
                press_ok();
                QVERIFY2(!flilambda->isVisible(), qPrintable(what));
                QCOMPARE(w.svc.errors.size(), 1);
                if (waiting == 1) {
                    QCOMPARE(peaks.peak_count, 2);
                    QCOMPARE(peaks.peak_file_name, (w.dir() / "scan.txt").string());
                } else {
                    QCOMPARE(profile.profile_count, 5);
                    QCOMPARE(profile.profile_file_name, (w.dir() / "scan.cpi").string());
                }
                QCOMPARE(work_values.work_lambda, 1.5418);
            }
        }

        // Peaks of another wavelength than the profile's are refused as well.
        World w;
        w.start();
        w.svc.dialog_results.push_back(chosen(cpi_file(w, "cu.cpi", "Cu", "1.5418")));
        form1->ui.CPIFormatcpi1->trigger();
        w.svc.dialog_results.push_back(chosen(xfit_file(w, "scan.txt", {"  20.000"})));
        form1->ui.XFITFormat1->trigger();
        wait_for_dialog();
        w.svc.dialog_results.push_back(chosen(dif_file(w, "co.dif", 1.78897)));
        form1->ui.SiemensFormatdif1->trigger();
        QCOMPARE(w.svc.errors, QStringList{kWavelengthDiffers});
        QVERIFY(flilambda->isVisible());
        QCOMPARE(flilambda->lambda_target, 1);
        QApplication::setActiveWindow(flilambda);
        QVERIFY(QTest::qWaitForWindowActive(flilambda));
        choose_source("Cu");
        press_ok();
        QCOMPARE(peaks.peak_file_name, (w.dir() / "scan.txt").string());
        QCOMPARE(peaks.peak_count, 1);
    }

    // A load whose wavelength becomes the working one shows it in every box that shows the
    // working wavelength, the refinement page's start box among them: Compute reads that box.
    void every_wavelength_box_follows_an_adopted_wavelength() {
        for (const AdoptingLoad& l : adopting_loads()) {
            World w;
            w.start();
            Form7->show();
            work_values.work_lambda = 1.5418;
            show_current_values();
            show_start_values();
            l.run(w);
            QVERIFY2(w.svc.errors.isEmpty(), qPrintable(l.what + (": " + w.svc.errors.join("; "))));
            QVERIFY2(std::fabs(work_values.work_lambda - l.lambda) < 1e-5,
                     qPrintable(QString("%1: %2").arg(l.what).arg(work_values.work_lambda, 0, 'g', 8)));
            const QString shown = fixed(work_values.work_lambda, 8, 5);
            for (const QLineEdit* box : {form1->ui.edit7, form1->page4.Edit34, Form7->ui.Edit7})
                QVERIFY2(box->text() == shown,
                         qPrintable(QString("%1: %2 shows \"%3\", not \"%4\"").arg(l.what, box->objectName(), box->text(), shown)));
            // Compute takes the start box: the new wavelength, not the one before the load.
            crystal.system_code = "CUBI";
            crystal.cell = TCell{4.15, 4.15, 4.15, 90, 90, 90};
            selection.sel_count = 2;
            for (int i = 1; i <= 2; ++i) {
                selection.sel_h[i] = 1;
                selection.sel_k[i] = i - 1;
                selection.sel_obs_2theta[i] = selection.sel_calc_2theta[i] = 20.0f + 10 * i;
            }
            const double lambda = work_values.work_lambda;
            form1->page4.Color95Button10->click();
            QVERIFY2(std::fabs(work_values.work_lambda - lambda) < 5e-6,
                     qPrintable(QString("%1: Compute took %2").arg(l.what).arg(work_values.work_lambda)));
        }
    }

    // A load that brings another wavelength or range renews the calculated lines (Bragg's law
    // for the new wavelength), the pairs that stay take their own reflection's new angle, and
    // both pages' lists and the Diagram show it, the page in front staying in front.
    void the_calculated_lines_follow_a_loaded_wavelength() {
        const double a = 4.15;
        auto angle_of = [&](int n2, double lambda) { return 2 * std::asin(lambda * std::sqrt(double(n2)) / (2 * a)) * 180 / M_PI; };
        for (const AdoptingLoad& l : adopting_loads()) {
            World w;
            w.start();
            // Cubic, a = 4.15, Cu: "Calc." and the pair 1 1 1.
            crystal.system_code = "CUBI";
            crystal.space_group = "No ext.";
            crystal.cell = TCell{a, a, a, 90, 90, 90};
            work_values.work_lambda = 1.5418;
            work_values.angle_min = work_values.full_angle_min = 5;
            work_values.angle_max = work_values.full_angle_max = 120;
            show_current_values();
            QVERIFY(check_and_generate_reflections());
            selection.sel_count = 1;
            selection.sel_h[1] = selection.sel_k[1] = selection.sel_l[1] = 1;
            selection.sel_obs_2theta[1] = selection.sel_calc_2theta[1] = static_cast<float>(angle_of(3, 1.5418));
            fill_calc_grid();
            fill_calc_list();
            fill_selection_list();
            draw_diagram();
            form1->ui.PageControl1->setCurrentWidget(form1->TabSheet3);

            std::vector<PlotCanvas::Stroke> strokes;
            form6->ui.Image1->canvas.recording = &strokes;
            l.run(w);
            form6->ui.Image1->canvas.recording = nullptr;
            QVERIFY2(w.svc.errors.isEmpty(), qPrintable(l.what + (": " + w.svc.errors.join("; "))));
            QVERIFY2(std::fabs(l.lambda - 1.5418) > 0.1, l.what);  // a load that changes the wavelength
            QVERIFY2(std::fabs(work_values.work_lambda - l.lambda) < 1e-5,
                     qPrintable(QString(l.what) + ": working wavelength " + fixed(work_values.work_lambda, 10, 6)));
            const QString what = QString(l.what) + ": ";

            QVERIFY2(calc_refl.calc_count > 0, l.what);
            for (int i = 1; i <= calc_refl.calc_count; ++i) {
                const int n2 = calc_refl.calc_h[i] * calc_refl.calc_h[i] + calc_refl.calc_k[i] * calc_refl.calc_k[i] +
                               calc_refl.calc_l[i] * calc_refl.calc_l[i];
                QVERIFY2(std::fabs(calc_refl.calc_2theta[i] - angle_of(n2, l.lambda)) < 1e-3,
                         qPrintable(what + QString("line %1 at %2").arg(i).arg(calc_refl.calc_2theta[i])));
                QVERIFY2(calc_refl.calc_2theta[i] >= work_values.full_angle_min - 1e-4 &&
                             calc_refl.calc_2theta[i] <= work_values.full_angle_max + 1e-4,
                         qPrintable(what + QString("line %1 outside the range").arg(i)));
            }
            const auto row = calc_grid_row(1, false);
            QCOMPARE(VclGrid(form1->page2.StringGrid1).cells(2, 1), QString::fromStdString(row[2]));
            QCOMPARE(VclGrid(form1->page3.StringGrid5).cells(2, 1).trimmed(), QString::fromStdString(row[2]).trimmed());
            if (l.keeps_pairs) {
                QCOMPARE(selection.sel_count, 1);
                const int j = find_calc_reflection(1, 1, 1);
                QVERIFY2(j > 0, l.what);
                QCOMPARE(selection.sel_calc_2theta[1], calc_refl.calc_2theta[j]);
                QCOMPARE(VclGrid(form1->page4.StringGrid8).cells(3, 1).trimmed(),
                         fixed(calc_refl.calc_2theta[j], 8, 3).trimmed());
            }
            std::vector<int> drawn, expected;
            for (const PlotCanvas::Stroke& s : strokes)
                if (s.kind == PlotCanvas::Stroke::line && s.colour == QColor(0, 128, 0)) drawn.push_back(s.points[0].x());
            for (int i = 1; i <= calc_refl.calc_count; ++i) {
                const double x = form6->diag.display(calc_refl.calc_2theta[i]);
                if (x >= form6->diag.xmin && x <= form6->diag.xmax) expected.push_back(form6->diagram_to_screen(x, 0).x);
            }
            QVERIFY2(drawn == expected, l.what);
            QCOMPARE(form1->ui.PageControl1->currentWidget(), form1->TabSheet3);
        }
    }

    // A profile without wavelength waits in the dialog, out of the working data; a source that
    // differs from the peaks' keeps the dialog open; the matching one loads it.
    void profile_without_wavelength() {
        World w;
        w.start();
        typed_peaks();  // Mo
        const TWorkingData before = working_data;
        w.svc.dialog_results.push_back(chosen(cpi_file(w, "scan.cpi", "Cu", "0.0")));
        form6->PopupMenu2->actions()[2]->trigger();  // the Diagram's CPI item
        wait_for_dialog();
        QCOMPARE(flilambda->lambda_target, 2);
        QVERIFY(working_data == before);
        choose_source("Cu");
        press_ok();
        QCOMPARE(w.svc.errors, QStringList{kWavelengthDiffers});
        QVERIFY(flilambda->isVisible());
        QVERIFY(working_data == before);
        choose_source("Mo");
        press_ok();
        QVERIFY(!flilambda->isVisible());
        QCOMPARE(profile.profile_count, 5);
        QCOMPARE(profile.profile_anode.str(), std::string("Mo"));
        QCOMPARE(profile.profile_lambda, 0.7107);
        QCOMPARE(profile.profile_lambda1, 0.7093);
        QCOMPARE(work_values.work_lambda, 0.7107);  // the peaks keep the working values
        QCOMPARE(work_values.angle_min, 20.0);
        QVERIFY(form1->ui.Panel21->isVisibleTo(form1));
        QCOMPARE(peaks.peak_count, 2);
    }

    // The peak window's Rietveld, CPI and Philips items replace the peaks, but only with a
    // profile actually loaded; its .raw item keeps them.
    void peak_window_profiles_replace_the_peaks_once_loaded() {
        World w;
        w.start();
        typed_peaks();
        Form7->ui.CPIfilecpi1->trigger();  // cancelled
        QCOMPARE(peaks.peak_count, 2);
        w.svc.dialog_results.push_back(chosen(cpi_file(w, "cu.cpi", "Cu", "1.5418")));
        Form7->PopupMenu2->actions()[2]->trigger();
        QVERIFY(w.svc.errors.isEmpty());
        QCOMPARE(peaks.peak_count, 0);
        QCOMPARE(peaks.peak_lambda, 0.0);
        QCOMPARE(profile.profile_count, 5);
        QCOMPARE(work_values.work_lambda, 1.5418);  // adopted: no peaks left to agree with
        QCOMPARE(work_values.full_angle_min, 10.0);
        QVERIFY(VclGrid(form1->page1.StringGrid2).cells(0, 1).isEmpty());
    }
};

TORVAN_UI_TEST(LoadingTest);

}  // namespace torvan::uitest

#include "test_loading.moc"
