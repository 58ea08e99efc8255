// The main window's own commands: Erase, Edit, Help, About, Exit, activation, pages, the
// theta switch, and the "Diagram" button.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <fstream>
#include <functional>

#include "about_window.h"
#include "colours.h"
#include "diagram_window.h"
#include "harness.h"
#include "label_text.h"
#include "peak_window.h"
#include "radio_group.h"
#include "routines.h"

namespace torvan::uitest {
namespace fs = std::filesystem;

// Peaks, a profile and a cell as after loading them.
void load_everything() {
    // Twelve peaks with a Cu doublet. The file name includes a directory, so the panels checked
    // later must show only the base name "quartz.dif".
    peaks.peak_count = 12;
    peaks.peak_lambda = 1.5418;
    peaks.peak_lambda1 = 1.54056;
    peaks.peak_lambda2 = 1.54439;
    peaks.peak_ratio = 0.5;
    peaks.peak_anode = "Cu";
    peaks.peak_file_name = "/data/quartz.dif";
    peaks.peak_title = "Quartz";
    // The .5 on the maximum separates the peak range from work_values.angle_max, which is 80.
    // Edit39's "   80.50", and "   40.25" under the theta switch, can only come from this value.
    peaks.peak_angle_min = 20;
    peaks.peak_angle_max = 80.5;
    // The profile title differs from the peak title. That lets the peak window's "quartz.raw:
    // Quartz scan" be told apart from anything built from the peak data.
    profile.profile_count = 3000;
    profile.profile_lambda = 1.5418;
    profile.profile_lambda1 = 1.54056;
    profile.profile_lambda2 = 1.54439;
    profile.profile_ratio = 0.5;
    profile.profile_anode = "Cu";
    profile.profile_file_name = "/data/quartz.raw";
    profile.profile_title = "Quartz scan";
    // Both counts are non-zero so the erase tests can watch them drop to zero. sel_count is
    // expected to go when either the peaks or the cell list are erased.
    calc_refl.calc_count = 40;
    selection.sel_count = 9;
    crystal.cell_file_name = "/data/quartz.cry";
    crystal.work_title = "Quartz";
    crystal.system_code = "HEXA";
    crystal.space_group = "P 32 2 1";
    // The cell, system code and titles are checked after every erase case as values that must
    // survive.
    crystal.cell = {4.913, 4.913, 5.405, 90, 90, 120};
    // The full range 10..90 is wider than the working range 20..80. The values are non-zero so
    // that Erase All can be seen resetting them to zero.
    work_values.work_lambda = 1.54056;
    work_values.angle_min = 20;
    work_values.angle_max = 80;
    work_values.full_angle_min = 10;
    work_values.full_angle_max = 90;
    // The values above are set directly on the globals. The tests read widgets, so these calls are
    // needed to push the values into the panels and edits.
    show_current_values();
    show_peak_info();
    show_profile_info();
}

// Each slot, and each pass of a table loop, makes its own World and calls start() before loading
// data or touching a window.
class CommandTest : public QObject {
    Q_OBJECT
private slots:
    // Angles show with two decimals and wavelengths with five, right-aligned in eight characters:
    // 20 becomes "   20.00" and 1.54056 becomes " 1.54056".
    void panels_show_what_was_loaded() {
        World w;
        w.start();
        load_everything();
        auto& ui = form1->ui;
        QVERIFY(!ui.Panel20->isHidden());
        QVERIFY(!ui.Panel21->isHidden());
        QCOMPARE(ui.edit7->text(), QString(" 1.54056"));
        QCOMPARE(ui.Edit30->text(), QString("   20.00"));
        QCOMPARE(ui.Label50->text(), QString("File: quartz.dif"));
        QCOMPARE(ui.Label55->text(), QString("Sample: Quartz"));
        QCOMPARE(ui.Edit49->text(), QString("Cu"));
        QCOMPARE(ui.Edit39->text(), QString("   80.50"));
        QCOMPARE(ui.Label53->text(), QString("File: quartz.raw"));
        QCOMPARE(ui.Edit52->text(), QString(" 1.54180"));
    }

    // Item 0 of page 1's radio group selects theta. The shown angles halve (20 gives "   10.00",
    // 80.5 gives "   40.25"), labels drop their "2", and the Diagram window's group follows to
    // item 0.
    void theta_switch_halves_the_angles_and_follows_the_diagram() {
        World w;
        w.start();
        load_everything();
        radio_item(form1->page1.radiogroup1, 0)->click();
        QCOMPARE(item_index(form6->ui.RadioGroup1), 0);
        QCOMPARE(form1->ui.Edit30->text(), QString("   10.00"));
        QCOMPARE(form1->ui.Edit39->text(), QString("   40.25"));
        QCOMPARE(form1->ui.Label20->text(), QString("θ1 ="));
        QCOMPARE(form1->ui.Label52->text(), QString("θ2"));
        QCOMPARE(Form7->ui.panel6_caption->text(), QString("Observed reflections (theta)"));  // above theta values
        QCOMPARE(form1->page4.Label34->text(), QString("Δθ"));
        // Only the display changes; the stored range stays in 2-theta.
        QCOMPARE(work_values.angle_min, 20.0);  // the data stay in 2-theta
        // The Diagram window's switch moves the main window's.
        radio_item(form6->ui.RadioGroup1, 1)->click();
        QCOMPARE(item_index(form1->page1.radiogroup1), 1);
        QCOMPARE(form1->ui.Edit30->text(), QString("   20.00"));
        QCOMPARE(form1->ui.Label20->text(), QString("2θ1 ="));
        QCOMPARE(Form7->ui.panel6_caption->text(), QString("Observed reflections (2theta)"));
        QCOMPARE(form1->page4.Label34->text(), QString("2Δθ"));
        // With e/R the zero-term label stays.
        refine_state.zero_model = 2;
        form1->page4.Label34->setText("e/R");
        radio_item(form1->page1.radiogroup1, 0)->click();
        QCOMPARE(form1->page4.Label34->text(), QString("e/R"));
    }

    void erase_forgets_one_group_each() {
        // What each item zeroes; the rest of the data stays.
        struct Case {
            const char* item;
            bool peaks_gone, profile_gone, cell_list_gone, panel20_hidden, panel21_hidden;
        };
        // Each row names an Erase action by object name and gives the groups and panels it should
        // clear. "All1" clears everything.
        const Case cases[] = {
            {"Peakdata1", true, false, false, true, false},
            {"Cellparameters1", false, false, true, false, false},
            {"Profile2", false, true, false, false, true},
            {"All1", true, true, true, true, true},
        };
        for (const Case& c : cases) {
            World w;
            w.start();
            load_everything();
            // Checked first, with the item name as the message, so a missing action fails cleanly
            // instead of the next line calling through a null pointer.
            QVERIFY2(control<QAction>(form1, c.item), c.item);
            control<QAction>(form1, c.item)->trigger();
            QVERIFY(w.svc.errors.isEmpty());
            QCOMPARE(peaks.peak_count == 0, c.peaks_gone);
            // Several fields per group are tested together, so the check proves the whole group is
            // cleared, not just its count.
            QCOMPARE(peaks.peak_lambda == 0 && peaks.peak_file_name.empty() && peaks.peak_anode.empty(), c.peaks_gone);
            QCOMPARE(profile.profile_count == 0, c.profile_gone);
            QCOMPARE(profile.profile_lambda1 == 0 && profile.profile_file_name.empty(), c.profile_gone);
            QCOMPARE(calc_refl.calc_count == 0, c.cell_list_gone);
            QCOMPARE(crystal.cell_file_name.empty(), c.cell_list_gone);
            // The selection depends on both peaks and cells, so it is cleared whenever either is
            // erased.
            QCOMPARE(selection.sel_count == 0, c.peaks_gone || c.cell_list_gone);
            QCOMPARE(form1->ui.Panel20->isHidden(), c.panel20_hidden);
            QCOMPARE(form1->ui.Panel21->isHidden(), c.panel21_hidden);
            // Never erased by these items.
            QCOMPARE(crystal.cell, (TCell{4.913, 4.913, 5.405, 90, 90, 120}));
            QCOMPARE(QString::fromStdString(crystal.system_code), QString("HEXA"));
            QCOMPARE(QString::fromStdString(crystal.work_title), QString("Quartz"));
            QCOMPARE(QString::fromStdString(peaks.peak_title), QString("Quartz"));
            QCOMPARE(QString::fromStdString(profile.profile_title), QString("Quartz scan"));
        }
    }

    // No panel or caption names data an erase took: the Diagram's captions, the main window's
    // panels, and the peak window's profile panel and bottom line.
    void erased_data_are_named_nowhere() {
        struct Case {
            const char* command;
            std::function<void()> run;
            bool peaks_gone, profile_gone, cell_list_gone;
        };
        // Every path that deletes data is listed: the four menu items, page 1's Erase button, the
        // Diagram's delete button, and the peak window's two delete buttons. Each case records
        // which groups it removes.
        const Case cases[] = {
            {"Erase > Profile", [] { form1->ui.Profile2->trigger(); }, false, true, false},
            {"Erase > Peak data", [] { form1->ui.Peakdata1->trigger(); }, true, false, false},
            {"Erase > Cell parameters", [] { form1->ui.Cellparameters1->trigger(); }, false, false, true},
            {"Erase > All", [] { form1->ui.All1->trigger(); }, true, true, true},
            {"page 1 Erase", [] { form1->page1.Color95Button3->click(); }, true, false, false},
            {"Diagram delete", [] { form6->ui.BitBtn5->click(); }, false, true, false},
            {"peak window delete profile", [] { Form7->ui.BitBtn5->click(); }, false, true, false},
            {"peak window delete peaks", [] { Form7->ui.BitBtn2->click(); }, true, false, false},
        };
        // Shown and not empty: what the user reads.
        auto on_view = [](const QLabel* l) { return l->isVisibleTo(l->window()) && !full_text(l).isEmpty(); };
        for (const Case& c : cases) {
            World w;
            w.start();
            load_everything();
            // The peak window must be exposed and activated before show_loaded_data. The four
            // checks that follow prove every caption named the data before the command ran.
            Form7->show();
            QVERIFY(QTest::qWaitForWindowExposed(Form7));
            Form7->init_active();
            show_loaded_data();  // as every command ends
            QCOMPARE(full_text(Form7->ui.Panel1), QString("quartz.raw: Quartz scan"));
            QVERIFY(Form7->ui.Panel21->isVisibleTo(Form7));
            QCOMPARE(full_text(form6->ui.Label2), QString("Measured reflections: quartz.dif"));
            QCOMPARE(full_text(form6->ui.Label1), QString("Observed profile: quartz.raw"));
            c.run();
            QVERIFY2(w.svc.errors.isEmpty(), c.command);
            // Each caption or panel must be on view exactly when its data survived.
            QVERIFY2(on_view(form6->ui.Label2) != c.peaks_gone, c.command);
            QVERIFY2(on_view(form6->ui.Label1) != c.profile_gone, c.command);
            QVERIFY2(on_view(form6->ui.Label3) != c.cell_list_gone, c.command);
            QVERIFY2(form1->ui.Panel20->isVisibleTo(form1) != c.peaks_gone, c.command);
            QVERIFY2(form1->ui.Panel21->isVisibleTo(form1) != c.profile_gone, c.command);
            QVERIFY2(Form7->ui.Panel21->isVisibleTo(Form7) != c.profile_gone, c.command);
            QVERIFY2(on_view(Form7->ui.Panel1) != c.profile_gone, c.command);
            // A surviving profile keeps its exact caption, not just some text.
            if (!c.profile_gone) QCOMPARE(full_text(Form7->ui.Panel1), QString("quartz.raw: Quartz scan"));
        }
    }

    // Erase All leaves both intensity ratios at 0.5 but zeroes the current wavelength and ranges.
    // The edits show zero in the same widths: " 0.00000" and "    0.00".
    void erase_all_keeps_ratios_and_clears_the_current_values() {
        World w;
        w.start();
        load_everything();
        form1->ui.All1->trigger();
        QCOMPARE(peaks.peak_ratio, 0.5);
        QCOMPARE(profile.profile_ratio, 0.5);
        QCOMPARE(work_values.work_lambda, 0.0);
        QCOMPARE(work_values.full_angle_max, 0.0);
        QCOMPARE(form1->ui.edit7->text(), QString(" 0.00000"));
        QCOMPARE(form1->ui.Edit30->text(), QString("    0.00"));
        QCOMPARE(form1->ui.Edit31->text(), QString("    0.00"));
    }

    // With nothing loaded, each of the four edit commands reports its own missing-data error, in
    // call order. None opens a report.
    void edit_items_name_what_is_missing() {
        World w;
        w.start();
        form1->edit_fichier_dif();
        form1->edit_raies_calculees();
        form1->edit_raw();
        form1->ui.Results1->trigger();
        QCOMPARE(w.svc.errors,
                 QStringList({"No measured peaks!", "No calculated peaks!", "No diagram!", "No results"}));
        QVERIFY(w.svc.reports.isEmpty());
    }

    // A report no Compute of this run wrote (one that could not be deleted at start) is no result.
    void results_show_no_report_that_no_compute_wrote() {
        World w;
        w.start();
        // A stale torvan.out is written after start, as if it had survived from an earlier run.
        std::ofstream(w.dir() / "torvan.out") << "report";
        // Both the page 4 button and the Results menu must refuse it, giving two "No results"
        // errors.
        QTest::mouseClick(form1->page4.Color95Button13, Qt::LeftButton);  // "Edit/Print"
        form1->ui.Results1->trigger();
        QCOMPARE(w.svc.errors, QStringList({"No results", "No results"}));
        QVERIFY(w.svc.reports.isEmpty());
    }

    // A directory with the report's name exists, but it is not a readable report, so printing
    // results only reports an error.
    void a_directory_named_like_the_report_is_no_result() {
        World w;
        w.start();
        fs::create_directory(w.dir() / "torvan.out");
        form1->Impression_resultats();
        QCOMPARE(w.svc.errors, QStringList({"No results"}));
    }

    void help_looks_in_the_start_directory() {
        World w;
        w.start();
        const QString start = QString::fromStdString(work_values.start_dir);
        // F1 before the Help menu was ever used already looks in the start directory.
        QDir::setCurrent(QDir::tempPath());
        form1->show();
        form1->ui.PageControl1->setCurrentWidget(form1->TabSheet4);
        QApplication::setActiveWindow(form1);
        form1->page4.Edit34->setFocus();
        QCOMPARE(QApplication::focusWidget(), form1->page4.Edit34);
        // Focus on page 4's Edit34 picks the refinement topic; the Help menu item then opens the
        // contents topic from the same file.
        form1->help_on_focus();
        form1->ui.help1->trigger();
        QCOMPARE(w.svc.helps.size(), std::size_t(2));
        QCOMPARE(w.svc.helps[0].file, start + "/torvan2.html");
        QCOMPARE(w.svc.helps[0].topic, int(kHelpRefinement));  // the parameter panel of page 4
        QCOMPARE(w.svc.helps[1].file, start + "/torvan2.html");
        QCOMPARE(w.svc.helps[1].topic, int(kHelpContents));
    }

    void about_box_opens_and_closes() {
        World w;
        w.start();
        // The About box is shown by the menu item and hidden again by its button.
        form1->ui.Apropos1->trigger();
        QVERIFY(fabout->isVisible());
        QTest::mouseClick(fabout->ui.BitBtn1, Qt::LeftButton);
        QVERIFY(!fabout->isVisible());
    }

    void exit_ends_the_program_although_the_diagram_is_open() {
        World w;
        w.start();
        form1->show();
        QVERIFY(form6->isVisible());
        // The trigger is queued with a zero-delay timer so it runs inside the event loop that
        // run_until_the_program_ends starts. The open Diagram window must not keep the program
        // alive, and the exit code is 0.
        QTimer::singleShot(0, [] { form1->ui.Exit1->trigger(); });
        QCOMPARE(run_until_the_program_ends(), std::optional<int>(0));
        QVERIFY(!form1->isVisible());
    }

    void activation_puts_the_window_back_and_shows_the_diagram() {
        World w;
        w.start();
        form1->show();
        form1->move(200, 150);
        form6->hide();
        marks.marked_sel = 3;
        form1->ui.PageControl1->setCurrentWidget(form1->TabSheet2);
        QApplication::setActiveWindow(form1);
        QVERIFY(QTest::qWaitForWindowActive(form1));
        // A WindowActivate event is sent by hand after the window is active. The handler must move
        // the window to (0, 0), show the Diagram again, and clear the marked selection to -1.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(form1, &activate);
        QCOMPARE(form1->pos(), QPoint(0, 0));
        QVERIFY(form6->isVisible());
        QCOMPARE(marks.marked_sel, -1);
        // With page 2 current, the frame and page 2's memo both take the colour 0xFFE0B2.
        QCOMPARE(colour_of(form1->ui.Panel1), bgr(0xFFE0B2));
        QCOMPARE(colour_of(form1->page2.Memo3), bgr(0xFFE0B2));
    }

    void pages_colour_the_frame() {
        World w;
        w.start();
        // Each page has its own frame colour. change_onglet is called by hand after switching
        // pages.
        const struct {
            QWidget* page;
            uint32_t colour;
        } pages[] = {{form1->TabSheet3, 0xFFEEFF}, {form1->TabSheet4, 0xFFFFAC}, {form1->TabSheet1, 0xC0C0C0}};
        for (const auto& p : pages) {
            form1->ui.PageControl1->setCurrentWidget(p.page);
            form1->change_onglet();
            QCOMPARE(colour_of(form1->ui.Panel1), bgr(p.colour));
        }
        // The loop ends on page 1, so its memo takes the same grey and begins with the first-step
        // instructions.
        QCOMPARE(colour_of(form1->page1.Memo2), bgr(0xC0C0C0));
        QCOMPARE(form1->page1.Memo2->toPlainText().split('\n').first(),
                 QString("First step: Enter the Bragg angles of the measured "));
    }

    void diagram_button_leaves_the_clipboard_alone() {
        World w;
        w.start();
        // Opening the peak window from page 1's Diagram button must not overwrite text the user
        // left on the clipboard.
        QApplication::clipboard()->setText("the user's text");
        QTest::mouseClick(form1->page1.Color95Button2, Qt::LeftButton);
        QVERIFY(Form7->isVisible());
        QCOMPARE(QApplication::clipboard()->text(), QString("the user's text"));
    }
};

TORVAN_UI_TEST(CommandTest);

}  // namespace torvan::uitest

#include "test_commands.moc"
