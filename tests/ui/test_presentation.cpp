// How the windows present what they hold: texts from files as they stand, long names elided
// with the whole name as tooltip, message boxes wide enough for their titles, no "-0.000" in
// the lists, and no sideways scroll bar on a grid whose columns fit.
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextDocument>
#include <cmath>
#include <fstream>

#include "about_window.h"
#include "conditions_window.h"
#include "diagram_window.h"
#include "harness.h"
#include "label_text.h"
#include "lambda_window.h"
#include "peak_files.h"
#include "peak_window.h"
#include "radio_group.h"
#include "routines.h"
#include "text_fit.h"
#include "vcl_grid.h"

namespace torvan::uitest {
namespace {
namespace fs = std::filesystem;

// HTML tags that a label reading rich text would turn into bold and large type; the tests expect
// the tags themselves to show, so an empty or styled result means the text was taken as markup.
const QString kMarkup = "<b>x</b> <font size=7>y</font>";
// Only the file part of this path reaches the captions, because name_labels drops the directory;
// the file name is still long enough that every info label must elide it.
const std::string kLongName = "/data/gsas2tut__LaB6_Jan2018_second_mounting_after_alignment.raw";

// The windows that the label and grid checks walk; every test calls this only after w.start(),
// once the windows exist.
std::vector<QWidget*> all_windows() {
    return {form1, form6, fconditions, fabout, Form7, flilambda};
}

// The text a tooltip shows, markup read as Qt reads it.
QString shown_tooltip(const QString& tip) {
    // Plain text is returned unchanged; anything Qt would take as rich text goes through a
    // QTextDocument, so kMarkup comes back as "x y". Comparing the result with the literal caption
    // means a tooltip that holds a title's tags must have them escaped, or the tags would vanish
    // here just as Qt would hide them.
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText();
}

// Gives the profile and the peak list the same name and title, one entry each, anode Cu and
// 1.5418, so both info panels have something to show, then runs the three display routines so the
// labels hold the new texts.
void a_profile_and_peaks_named(const std::string& name, const std::string& title) {
    profile.profile_count = 1;
    profile.profile_file_name = name;
    profile.profile_title = title;
    profile.profile_anode = "Cu";
    profile.profile_lambda = 1.5418;
    peaks.peak_count = 1;
    peaks.peak_file_name = name;
    peaks.peak_title = title;
    peaks.peak_anode = "Cu";
    peaks.peak_lambda = 1.5418;
    show_current_values();
    show_peak_info();
    show_profile_info();
}

// A label paired with the caption it must hold in full, whether or not it is shown elided.
struct NameLabel {
    QLabel* label;
    QString whole;
};

// The File and Sample labels of form1 and the profile label of Form7, found by object name. As the
// later caption table shows, Label50 and Label55 carry the peak file while Label53 and Label54
// carry the profile. Only the path's file name is expected, so "/data/<b>q.raw" gives "File:
// <b>q.raw".
std::vector<NameLabel> name_labels(const std::string& name, const std::string& title) {
    const QString file = QString::fromStdString(fs::path(name).filename().string());
    const QString t = QString::fromStdString(title);
    return {{form1->ui.Label50, "File: " + file},
            {form1->ui.Label55, "Sample: " + t},
            {form1->ui.Label53, "File: " + file},
            {form1->ui.Label54, "Sample: " + t},
            {control<QLabel>(Form7, "Label53"), "Prof. File: " + file}};
}

}  // namespace

// Every slot constructs a World and calls start() before it touches any window or shared data.
class PresentationTest : public QObject {
    Q_OBJECT
private slots:
    // If any label of any window could read rich text, text taken from a file might be laid out as
    // markup; the failure message names the window and the label.
    void every_label_of_every_window_is_plain_text() {
        World w;
        w.start();
        for (QWidget* win : all_windows())
            for (const QLabel* l : win->findChildren<QLabel*>())
                QVERIFY2(l->textFormat() == Qt::PlainText, qPrintable(win->objectName() + "." + l->objectName()));
    }

    // A title read from a file is shown as it stands, never laid out as markup.
    void a_title_that_looks_like_markup_is_shown_as_it_stands() {
        World w;
        w.start();
        // A file name that itself contains a tag, together with the markup title, covers both the
        // file labels and the sample labels.
        a_profile_and_peaks_named("/data/<b>q.raw", kMarkup.toStdString());
        // Fills Form7's name line, Panel1, which is checked at the end.
        Form7->init_active();
        // The panels are shown so their labels are laid out and any eliding has taken place before
        // the texts are read.
        form1->ui.Panel20->show();
        form1->ui.Panel21->show();
        for (const NameLabel& n : name_labels("/data/<b>q.raw", kMarkup.toStdString())) {
            QVERIFY2(n.label->textFormat() == Qt::PlainText, qPrintable(n.label->objectName()));
            // full_text must give the whole caption whatever the label shows.
            QCOMPARE(full_text(n.label), n.whole);
            // Elided or not, the text holds the markup's characters, not its layout.
            if (n.label->text() != n.whole) QCOMPARE(shown_tooltip(n.label->toolTip()), n.whole);
        }
        // Even if the label is elided, the start of the title's tag is still shown as characters.
        QVERIFY(form1->ui.Label54->text().startsWith("Sample: <b>"));
        // The name line joins the file name and the title with a colon and two spaces.
        QCOMPARE(full_text(Form7->ui.Panel1), QString("<b>q.raw:  ") + kMarkup);
    }

    // A name wider than its label: elided in the middle, whole in the tooltip, nothing cut.
    void long_names_are_elided_in_the_middle_with_the_whole_name_as_tooltip() {
        World w;
        w.start();
        const std::string title = "LaB6 SRM 660c, second mounting, 40 kV 40 mA, 0.02 degree steps";
        a_profile_and_peaks_named(kLongName, title);
        form1->ui.Panel20->show();
        form1->ui.Panel21->show();
        for (const NameLabel& n : name_labels(kLongName, title)) {
            const QString shown = n.label->text();
            // Every label must be elided here; a label that shows the whole name means the name no
            // longer tests eliding.
            QVERIFY2(shown != n.whole, qPrintable(n.label->objectName()));
            // U+2026 is the single ellipsis character that marks the cut.
            QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
            // section splits at the ellipsis: the part before it must begin the whole caption and
            // the part after it must end it, as in "File: gsas2…ment.raw", so nothing but the
            // middle is dropped.
            QVERIFY2(n.whole.startsWith(shown.section(QChar(0x2026), 0, 0)), qPrintable(shown));
            QVERIFY2(n.whole.endsWith(shown.section(QChar(0x2026), 1)), qPrintable(shown));
            QCOMPARE(shown_tooltip(n.label->toolTip()), n.whole);
            QCOMPARE(full_text(n.label), n.whole);
        }
        // cut_captions must report nothing for either info panel or for Form7's Panel21.
        QStringList cut = cut_captions(form1->ui.Panel20) + cut_captions(form1->ui.Panel21) +
                          cut_captions(Form7->ui.Panel21);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));

        // The peak window's name line stops before the cursor read-out.
        Form7->show();
        // Panel1 is refilled now that Form7 is shown, so its width is real.
        Form7->init_active();
        QLabel* line = Form7->ui.Panel1;
        const QRect readout = Form7->ui.Edit4->geometry();
        const int text_width = line->fontMetrics().horizontalAdvance(line->text());
        // The room left on the line, its width minus its margin minus the advance of the shown
        // text, must reach past the right edge of Edit4. For example, a 600 px line with a 4 px
        // margin and 300 px of text leaves 296, so Edit4 must end before 296.
        QVERIFY2(line->width() - line->margin() - text_width > readout.right(),
                 qPrintable(QString("%1: %2 px of %3, margin %4, read-out to %5, contents %6")
                                .arg(line->text())
                                .arg(text_width)
                                .arg(line->width())
                                .arg(line->margin())
                                .arg(readout.right())
                                .arg(line->contentsRect().left())));
        const QString whole =
            QString::fromStdString(fs::path(kLongName).filename().string()) + ":  " + QString::fromStdString(title);
        QCOMPARE(full_text(line), whole);
        // The line may show the whole text if it fits; otherwise the tooltip must carry it.
        QVERIFY(line->text() == whole || shown_tooltip(line->toolTip()) == whole);

        // The peak count of a full list fits its panel.
        for (int i = 1; i <= kMaxPeaks; ++i) {
            peaks.peak_angle[i] = 10 + 0.1 * i;
            peaks.peak_intensity[i] = 50;
        }
        peaks.peak_count = kMaxPeaks;
        Form7->fill_grid();
        Form7->ui.Panel12->show();
        // The count's last digits must be shown, so a count cut off at the right fails here.
        QVERIFY(Form7->ui.Panel4->text().endsWith(QString::number(kMaxPeaks)));
        cut = cut_captions(Form7);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));

        // A short name afterwards is shown whole, with no tooltip left over.
        a_profile_and_peaks_named("/data/q.raw", "Quartz");
        for (const NameLabel& n : name_labels("/data/q.raw", "Quartz")) {
            QCOMPARE(n.label->text(), n.whole);
            QVERIFY(n.label->toolTip().isEmpty());
        }
    }

    // The title of page 1's grid names the peak file: a long name is elided, whole as tooltip.
    void the_peak_grid_title_elides_a_long_file_name() {
        World w;
        w.start();
        // 120 letters plus ".dif" gives a 124-character file name with no directory to drop.
        const std::string name = std::string(120, 'p') + ".dif";
        work_values.work_lambda = 1.5418;
        peaks.peak_count = 1;
        peaks.peak_angle[1] = 30;
        peaks.peak_intensity[1] = 100;
        // The peak set above is written to the file, then the working data is reset so the load
        // below must rebuild it from the file.
        write_bruker_peaks(w.dir() / name);
        reset_working_data();
        // The dialog result is queued before the menu action fires, so the file dialog that the
        // action opens finds the file.
        w.svc.dialog_results.push_back(chosen(w.dir() / name));
        form1->ui.SiemensFormatdif1->trigger();
        QVERIFY2(w.svc.errors.isEmpty(), qPrintable(w.svc.errors.join('\n')));
        QCOMPARE(peaks.peak_count, 1);
        form1->show();
        form1->page1.panel6->show();
        QLabel* title = form1->page1.Label6;
        const QString whole = "Observed reflections (" + QString::fromStdString(name) + ")";
        QCOMPARE(full_text(title), whole);
        QCOMPARE(shown_tooltip(title->toolTip()), whole);
        // Elided or not, the title must end inside its panel.
        QVERIFY(title->geometry().right() < form1->page1.panel6->width());
        const QStringList cut = cut_captions(form1->page1.panel6);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }

    // The Diagram's captions name the files over and under the picture: a long name is
    // elided so that the two top captions share the line and none leaves the window.
    void the_diagrams_captions_elide_long_names() {
        World w;
        w.start();
        form6->show();
        work_values.angle_min = 10;
        work_values.angle_max = 60;
        work_values.work_lambda = 1.5418;
        // The same 150-letter name is used for the profile, the peaks and the cell, so all three
        // Diagram captions need eliding.
        const std::string long_name = "/data/" + std::string(150, 'n') + ".raw";
        profile.profile_count = 3;
        // Three profile points at 30, 50 and 70 degrees, inside the range of 10 to 60 set above.
        for (int i = 1; i <= 3; ++i) profile.profile_angle[i] = static_cast<float>(10 + 20 * i);
        profile.profile_file_name = long_name;
        peaks.peak_count = 1;
        peaks.peak_angle[1] = 30;
        peaks.peak_intensity[1] = 100;
        peaks.peak_file_name = long_name;
        calc_refl.calc_count = 1;
        calc_refl.calc_2theta[1] = 30;
        crystal.cell_file_name = long_name;
        draw_diagram();
        QLabel* left = form6->ui.Label2;
        QLabel* right = form6->ui.Label1;
        for (QLabel* l : {left, right, form6->ui.Label3}) {
            QVERIFY2(l->isVisible(), qPrintable(l->objectName()));
            // Each caption must lie fully inside the window, from x = 0 to its width.
            QVERIFY2(l->x() >= 0 && l->geometry().right() < form6->width(), qPrintable(l->objectName()));
            QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(), qPrintable(l->text()));
            // Only the end of the tooltip is checked, because the caption's leading words differ
            // from label to label.
            QVERIFY2(shown_tooltip(l->toolTip()).endsWith(QString::fromStdString(std::string(150, 'n')) + ".raw"),
                     qPrintable(l->objectName()));
        }
        // The measured-reflections caption, Label2, sits left of the observed-profile caption,
        // Label1, and must end before it begins.
        QVERIFY(left->geometry().right() < right->x());
    }

    // A long name inside a caption is elided on its own: the caption's words and brackets
    // stay whole around it, the whole caption is the tooltip, and the text fits its label.
    void names_are_elided_inside_their_captions() {
        World w;
        // C.pos is copied into the world's directory before start.
        fs::copy_file(fs::path(TORVAN_SOURCE_DIR) / "data/spacegroups/C.pos", w.dir() / "C.pos");
        w.start();
        form1->show();
        form6->show();
        const std::string title = "LaB6 SRM 660c, second mounting, 40 kV 40 mA, 0.02 degree steps";
        // Wider than half the Diagram's top line.
        const std::string raw = "/data/gsas2tut__LaB6_Jan2018_second_mounting_after_alignment_with_the_new_"
                                "divergence_slit_and_a_longer_count_time_per_step.raw";
        a_profile_and_peaks_named(raw, title);
        profile.profile_count = 3;
        // Three profile points are needed before the profile is drawn in the Diagram below.
        for (int i = 1; i <= 3; ++i) profile.profile_angle[i] = static_cast<float>(10 + 20 * i);
        show_profile_info();

        const std::string dif = "quartz_2026-12-17_second_mounting_after_alignment_slow_scan_with_the_new_divergence_"
                                "slit_and_a_longer_count.dif";
        work_values.work_lambda = 1.5418;
        peaks.peak_count = 1;
        peaks.peak_angle[1] = 30;
        peaks.peak_intensity[1] = 100;
        write_bruker_peaks(w.dir() / dif);
        // The count is cleared after the file is written, so a count of 1 afterwards shows the
        // load worked.
        peaks.peak_count = 0;
        profile.profile_lambda = 0;  // the peaks' wavelength is taken, not compared
        w.svc.dialog_results.push_back(chosen(w.dir() / dif));
        form1->ui.SiemensFormatdif1->trigger();
        QCOMPARE(peaks.peak_count, 1);
        peaks.peak_title = title;  // a .dif of the program's own holds none
        show_peak_info();
        form1->page1.panel6->show();

        // Wider than the Diagram's whole line.
        const std::string cry = "corundum_from_the_2026_structure_refinement_second_try_with_anisotropic_"
                                "displacements_and_the_new_occupancies_refined_against_the_synchrotron_data_"
                                "of_the_second_beamtime.cry";
        // The file is opened in binary mode so its \r\n line ends reach the file unchanged.
        std::ofstream(w.dir() / cry, std::ios::binary) << "title\r\nCUBI\r\nPM-3M\r\n4 4 4 90 90 90\r\n";
        w.svc.dialog_results.push_back(chosen(w.dir() / cry));
        // The cell is read and its reflections calculated for 10 to 80 degrees; the check below
        // requires at least one reflection.
        work_values.angle_min = 10;
        work_values.angle_max = 80;
        form1->ui.TORVANFilecry1->trigger();
        form1->ui.PageControl1->setCurrentWidget(form1->TabSheet2);
        QVERIFY(calc_refl.calc_count > 0);
        draw_diagram();

        const QString file = QString::fromStdString(fs::path(raw).filename().string());
        // Each caption is split into its fixed words before and after the name; only the name may
        // be elided, and the words must stay whole around it.
        const struct {
            QLabel* label;
            QString before, name, after;
        } captions[] = {
            {form1->page1.Label6, "Observed reflections (", QString::fromStdString(dif), ")"},
            {form1->page2.Label22, "Calc. diagram (", QString::fromStdString(cry), ")"},
            {form1->ui.Label50, "File: ", QString::fromStdString(dif), ""},
            {form1->ui.Label55, "Sample: ", QString::fromStdString(title), ""},
            {form1->ui.Label53, "File: ", file, ""},
            {form1->ui.Label54, "Sample: ", QString::fromStdString(title), ""},
            {control<QLabel>(Form7, "Label53"), "Prof. File: ", file, ""},
            {form6->ui.Label1, "Observed profile: ", file, ""},
            {form6->ui.Label2, "Measured reflections: ", QString::fromStdString(dif), ""},
            {form6->ui.Label3, "Calculated reflections: ", QString::fromStdString(cry), ""},
        };
        for (const auto& c : captions) {
            const QString whole = c.before + c.name + c.after;
            const QString shown = c.label->text();
            const QString what = c.label->objectName() + " shows \"" + shown + "\"";
            QCOMPARE(full_text(c.label), whole);
            // A caption shown whole proves nothing here, so this guards against names that have
            // become too short.
            QVERIFY2(shown != whole, qPrintable(what + ": the name is not long enough for this test"));
            QVERIFY2(shown.startsWith(c.before) && shown.endsWith(c.after), qPrintable(what));
            // Strips the fixed words; for example "Observed reflections (quartz…count.dif)" loses
            // its 22-character start and its one-character end, leaving "quartz…count.dif".
            const QString name = shown.mid(c.before.size(), shown.size() - c.before.size() - c.after.size());
            // indexOf gives -1 when there is no ellipsis, which the next check rejects.
            const qsizetype cut = name.indexOf(QChar(0x2026));
            QVERIFY2(cut >= 0, qPrintable(what));
            QVERIFY2(c.name.startsWith(name.left(cut)) && c.name.endsWith(name.mid(cut + 1)), qPrintable(what));
            QCOMPARE(shown_tooltip(c.label->toolTip()), whole);
            // The text must fit the contents rectangle less the margin on both sides.
            const int room = c.label->contentsRect().width() - 2 * c.label->margin();
            QVERIFY2(c.label->fontMetrics().horizontalAdvance(shown) <= room, qPrintable(what));
        }
    }

    // The real scan with its long name, through the menu: every name and number of the page
    // and of the info panels fits its room.
    void the_lab6_scan_shows_every_name_and_number_whole_or_elided() {
        // A real scan from the shared test data; the test is skipped when that directory is
        // missing.
        const fs::path scan = fs::path(TORVAN_SHARED_DIR) / "testdata" / "bruker_raw" / "gsas2tut__LaB6_Jan2018.raw";
        if (!fs::exists(scan)) QSKIP("no ../shared/testdata beside the project");
        World w;
        w.start();
        w.svc.dialog_results.push_back(chosen(scan));
        form1->ui.SiemensFormatraw1->trigger();
        QVERIFY2(w.svc.errors.isEmpty(), qPrintable(w.svc.errors.join('\n')));
        form1->show();
        QVERIFY(form1->ui.Panel21->isVisible());
        // This file name fits, yet the whole caption must still come back through both full_text
        // and the tooltip.
        QCOMPARE(full_text(form1->ui.Label53), QString("File: gsas2tut__LaB6_Jan2018.raw"));
        QCOMPARE(shown_tooltip(form1->ui.Label53->toolTip()), QString("File: gsas2tut__LaB6_Jan2018.raw"));
        QStringList cut = cut_captions(form1->ui.Panel21) + cut_captions(form1->ui.Panel20) + cut_captions(form1->TabSheet1);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        // The peak search fills Form7's panels before they are checked.
        Form7->peak_search();
        cut = cut_captions(Form7->ui.Panel21) + cut_captions(Form7->ui.Panel19);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        QCOMPARE(full_text(control<QLabel>(Form7, "Label53")), QString("Prof. File: gsas2tut__LaB6_Jan2018.raw"));
    }

    // The title bar holds the title whole: the box is as wide as the title in a bold font
    // and what the bar takes beside it.
    void message_boxes_are_wide_enough_for_their_titles() {
        World w;
        w.start();
        // The application font in bold is used to measure the title, and kTitleBarRoom adds the
        // width the bar takes beside it.
        QFont bar = QApplication::font();
        bar.setBold(true);
        // Three titles by three texts gives nine boxes; one of the texts is kMarkup, which must
        // show as plain text.
        for (const QString& title : {QString("Error"), QString("Information"), QString("Confirm")}) {
            for (const QString& text : {QString("x"), QString("No diagram!"), kMarkup}) {
                const auto box = make_message_box(QMessageBox::Critical, title, text, QMessageBox::Ok);
                box->show();
                // Each box is measured only after show(), once it has its final width.
                QVERIFY2(box->width() >= QFontMetrics(bar).horizontalAdvance(title) + kTitleBarRoom,
                         qPrintable(title + ": " + QString::number(box->width())));
                QCOMPARE(box->textFormat(), Qt::PlainText);
                box->hide();
            }
        }
    }

    // Without a program to show it the report is still written: that is said, as information.
    void a_report_without_a_viewer_is_information_saying_where_it_is() {
        World w;
        w.start();
        // dif.out is written first, so the report exists when it is opened.
        const QString path = QString::fromStdString((w.dir() / "dif.out").string());
        std::ofstream(w.dir() / "dif.out") << "x";
        QtServices real;
        // A real QtServices opens the report; the test expects its message among w.svc's infos,
        // exactly one, with no error.
        real.open_report(path);  // the offscreen platform has no viewer
        QVERIFY2(w.svc.errors.isEmpty(), qPrintable(w.svc.errors.join('\n')));
        QCOMPARE(w.svc.infos.size(), 1);
        QVERIFY2(w.svc.infos[0].contains(path), qPrintable(w.svc.infos[0]));
        // The information must name the report's path and say it was written.
        QVERIFY2(w.svc.infos[0].contains("written"), qPrintable(w.svc.infos[0]));
    }

    // A pair whose difference rounds to zero shows "0.000" in every list, never "-0.000".
    void lists_show_no_minus_zero() {
        World w;
        w.start();
        peaks.peak_count = 1;
        // The angles differ by 0.00001. Observed minus calculated is then a tiny negative number,
        // which printed to three decimals would read "-0.000".
        peaks.peak_angle[1] = 30.00002f;
        peaks.peak_intensity[1] = -0.0001;  // a keyed intensity that rounds to zero
        calc_refl.calc_count = 1;
        calc_refl.calc_h[1] = 1;
        calc_refl.calc_2theta[1] = 30.00003f;
        selection.sel_count = 1;
        selection.sel_h[1] = 1;
        selection.sel_obs_2theta[1] = 30.00002f;
        selection.sel_calc_2theta[1] = 30.00003f;
        // Checks that the two floats stay distinct, with observed below calculated, so the
        // difference really is negative.
        QVERIFY(selection.sel_obs_2theta[1] < selection.sel_calc_2theta[1]);
        // Every list is refilled under both item indexes of the radio groups.
        for (int theta : {0, 1}) {
            set_item_index(form1->page1.radiogroup1, theta);
            // form6 is tested for null before its radio group is set.
            if (form6) set_item_index(form6->ui.RadioGroup1, theta);
            fill_selection_list();
            fill_start_grid();
            fill_peak_grid();
            Form7->fill_grid();
            // The difference shows as "0.000" in StringGrid3, "0.0000" in StringGrid8, "0" in
            // StringGrid2 for the intensity, and "0.000" in Form7's grid.
            QCOMPARE(VclGrid(form1->page3.StringGrid3).cells(4, 1).trimmed(), QString("0.000"));
            QCOMPARE(VclGrid(form1->page4.StringGrid8).cells(4, 1).trimmed(), QString("0.0000"));
            QCOMPARE(VclGrid(form1->page1.StringGrid2).cells(2, 1).trimmed(), QString("0"));
            QCOMPARE(VclGrid(Form7->ui.StringGrid2).cells(2, 1).trimmed(), QString("0.000"));
            // Any cell of form1 or Form7 matching "-0", "-0." or "-0.000", with optional leading
            // spaces, fails the test.
            for (QWidget* win : {static_cast<QWidget*>(form1), static_cast<QWidget*>(Form7)})
                for (QTableWidget* t : win->findChildren<QTableWidget*>())
                    for (const QTableWidgetItem* it : t->findItems("^\\s*-0(\\.0*)?$", Qt::MatchRegularExpression))
                        QFAIL(qPrintable(t->objectName() + ": " + it->text()));
        }
    }

    // A grid scrolls sideways only when its columns are wider than its viewport; the empty
    // lists of a window just opened fit theirs.
    void grids_scroll_sideways_only_when_their_columns_are_wider() {
        World w;
        w.start();
        // For each visible table, the header's length is the total width of its columns. The
        // horizontal bar must be visible exactly when that length exceeds the viewport, and when
        // must_fit is set no table may exceed it at all.
        auto check = [](const QString& when, bool must_fit) {
            for (QWidget* win : all_windows()) {
                for (QTableWidget* t : win->findChildren<QTableWidget*>()) {
                    if (!t->isVisible()) continue;
                    const int columns = t->horizontalHeader()->length();
                    const bool wider = columns > t->viewport()->width();
                    const bool bar = t->horizontalScrollBar()->isVisible();
                    const QString what = QString("%1 %2: columns %3 px, view %4 px, bar %5")
                                             .arg(when, t->objectName())
                                             .arg(columns)
                                             .arg(t->viewport()->width())
                                             .arg(bar);
                    QVERIFY2(bar == wider, qPrintable(what));
                    if (must_fit) QVERIFY2(!wider, qPrintable(what));
                }
            }
        };
        for (QWidget* win : all_windows()) win->show();
        form1->page1.panel6->show();
        // processEvents lets each page lay out and set its scroll bars before it is measured.
        for (QWidget* page : {form1->TabSheet1, form1->TabSheet2, form1->TabSheet3, form1->TabSheet4}) {
            form1->ui.PageControl1->setCurrentWidget(page);
            QApplication::processEvents();
            check("empty " + page->objectName(), true);
        }
        // Full lists take a vertical scroll bar; their columns still fit beside it.
        for (int i = 1; i <= 40; ++i) {
            peaks.peak_angle[i] = static_cast<float>(20 + i);
            peaks.peak_intensity[i] = 50;
            calc_refl.calc_h[i] = static_cast<int16_t>(-i % 7);
            calc_refl.calc_k[i] = static_cast<int16_t>(-i % 5);
            calc_refl.calc_l[i] = static_cast<int16_t>(-i % 9);
            // Bragg's law d = λ / (2 sin θ), where dividing 2θ in degrees by 114.5916, about
            // 360/π, gives θ in radians; i = 10 gives 15 degrees and d ≈ 2.979.
            calc_refl.calc_d[i] = 1.5418 / (2 * std::sin((20 + i) / 114.5916));
            calc_refl.calc_2theta[i] = static_cast<float>(20 + i);
            selection.sel_h[i] = static_cast<int16_t>(-i % 10);
            selection.sel_k[i] = static_cast<int16_t>(-i % 10);
            selection.sel_l[i] = static_cast<int16_t>(-i % 10);
            // Observed angles sit 0.01 above the calculated ones, so the difference column is
            // filled.
            selection.sel_obs_2theta[i] = static_cast<float>(20.01 + i);
            selection.sel_calc_2theta[i] = static_cast<float>(20 + i);
        }
        // A chained assignment sets all three counts to 40.
        peaks.peak_count = calc_refl.calc_count = selection.sel_count = 40;
        fill_peak_list();
        fill_calc_list();
        fill_selection_list();
        fill_start_grid();
        // Only the pages whose lists were filled are checked again; their vertical bars take
        // width, and the columns must still fit beside them.
        for (QWidget* page : {form1->TabSheet3, form1->TabSheet4}) {
            form1->ui.PageControl1->setCurrentWidget(page);
            QApplication::processEvents();
            check("full " + page->objectName(), true);
        }
    }
};

TORVAN_UI_TEST(PresentationTest);

}  // namespace torvan::uitest

#include "test_presentation.moc"
