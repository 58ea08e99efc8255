// The eight save commands of both windows: what each refuses, the dialog it opens, the name
// it writes, the overwrite question, and what a write that fails or is declined leaves.
#include <QAction>
#include <fstream>

#include "harness.h"
#include "peak_files.h"
#include "peak_window.h"
#include "profile_files.h"
#include "routines.h"

namespace torvan::uitest {
namespace fs = std::filesystem;

namespace {

// One save command. `what` labels failures. `item` is called each time it is needed, so the action
// is looked up in the windows of the current World after start() has made them. `format` is the
// index of the filter the dialog should open with and the test picks (1 .dif, 2 .prn, 3 .raw, 4
// .cpi). `peaks` tells a peak-list save from a profile save. `ext` is the extension the program
// must add to a name given without it.
struct Command {
    const char* what;
    QAction* (*item)();
    int format;  // filter index
    bool peaks;
    const char* ext;
};

// Ten commands: four in the main menu, two in its pop-up (peak saves only, found by object name),
// and four in the peak window.
const Command kCommands[] = {
    {"main .dif", [] { return form1->ui.BrukerFormatdif1; }, 1, true, ".dif"},
    {"main .prn", [] { return form1->ui.ColumnFormatprn1; }, 2, true, ".prn"},
    {"main .raw", [] { return form1->ui.BrukerFormatraw1; }, 3, false, ".raw"},
    {"main .cpi", [] { return form1->ui.CpiFormat1; }, 4, false, ".cpi"},
    {"main pop-up .dif", [] { return form1->PopupMenu3->findChild<QAction*>("BrukerFormatdif2"); }, 1, true, ".dif"},
    {"main pop-up .prn", [] { return form1->PopupMenu3->findChild<QAction*>("ColumnFormatprn2"); }, 2, true, ".prn"},
    {"peak window .dif", [] { return Form7->ui.BruckerFormatdif1; }, 1, true, ".dif"},
    {"peak window .prn", [] { return Form7->ui.PhilipsFormatdi1; }, 2, true, ".prn"},
    {"peak window .raw", [] { return Form7->ui.BruckerFormatraw1; }, 3, false, ".raw"},
    {"peak window .cpi", [] { return Form7->ui.Philipsformatrd3; }, 4, false, ".cpi"},
};

// Writes over the values it names, from index 1 on (index 0 stays unused), and leaves every other
// field as it was.
void some_data() {
    work_values.work_lambda = 1.5406;
    work_values.angle_min = 10;
    peaks.peak_count = 3;
    // Every value is exact in binary, so the values read back can be compared with ==.
    const double angle[] = {20.5, 30.25, 40.125}, intensity[] = {100, 50, 25};
    for (int i = 1; i <= 3; ++i) {
        peaks.peak_angle[i] = angle[i - 1];
        peaks.peak_intensity[i] = intensity[i - 1];
    }
    profile.profile_count = 5;
    const float pa[] = {10, 10.5f, 11, 11.5f, 12}, pi[] = {0, 25, 100, 50, 12.5f};
    for (int i = 1; i <= 5; ++i) {
        profile.profile_angle[i] = pa[i - 1];
        profile.profile_intensity[i] = pi[i - 1];
    }
    profile.profile_anode = "Cu";
    profile.profile_lambda = 1.5418;
    profile.profile_file_name = "/data/scan.raw";
}

// The data above, from the start-up state, its peaks named after a file.
void fresh_data() {
    // Resetting first gives each command in a loop the same start, whatever the previous command
    // saved, read back or committed.
    reset_working_data();
    some_data();
    peaks.peak_file_name = "/data/p.dif";
}

// The name a save leaves: a saved peak list is named by its new file; the profile keeps
// the name of the file it was read from.
std::string name_after_save(const Command& c, const fs::path& saved) {
    // The expected profile name is the one some_data() sets.
    return c.peaks ? saved.string() : std::string("/data/scan.raw");
}
// The global that the command's kind of save should have updated.
std::string name_global(const Command& c) { return c.peaks ? peaks.peak_file_name : profile.profile_file_name; }

}  // namespace

class SavingTest : public QObject {
    Q_OBJECT
private slots:
    void nothing_to_save_is_said_before_any_dialog() {
        World w;
        w.start();
        Form7->ui.Panel2->show();
        for (const Command& c : kCommands) {
            w.svc.errors.clear();
            c.item()->trigger();
            QCOMPARE(w.svc.errors, QStringList{c.peaks ? "No measured reflection angles!" : "No pattern!"});
        }
        QVERIFY(w.svc.dialogs_seen.empty());
        QVERIFY(Form7->ui.Panel2->isHidden());  // the peak window's saves close the search panel
    }

    void each_command_writes_its_format_under_the_chosen_name() {
        World w;
        w.start();
        const QString main_filter =
            "Bruker Format (*.dif);;Column Format (*.prn);;Brucker Format (*.raw);;CPI Format (*.cpi)";
        const QString peak_filter =
            "Bruker Format (*.dif);;Culumn Format (*.prn);;Brucker Format (*.raw);;CPI Format (*.cpi)";
        int k = 0;
        for (const Command& c : kCommands) {
            fresh_data();
            // "out7" is saved as "out7.prn" and so on; the file was not there: no question.
            const fs::path plain = w.dir() / ("out" + std::to_string(++k));
            const fs::path saved = plain.string() + c.ext;
            // The dialog returns the name without extension and the command's filter index; the
            // program must add `ext` itself.
            w.svc.dialog_results.push_back(chosen(plain, c.format));
            w.svc.dialogs_seen.clear();
            c.item()->trigger();
            QVERIFY2(w.svc.errors.isEmpty(), c.what);
            QCOMPARE(w.svc.dialogs_seen.size(), std::size_t{1});
            QCOMPARE(w.svc.dialogs_seen[0].filter_index, c.format);
            // The two filter strings differ only in the spelling of the .prn entry; peak window
            // commands are told apart by `what` starting with "peak".
            QCOMPARE(w.svc.dialogs_seen[0].filter, QString(c.what).startsWith("peak") ? peak_filter : main_filter);
            QVERIFY2(fs::is_regular_file(saved), c.what);
            QCOMPARE(name_global(c), name_after_save(c, saved));
            // No save renames the profile, not even a profile save.
            QCOMPARE(profile.profile_file_name, std::string("/data/scan.raw"));
            // Read back by our readers where the program reads the format.
            if (std::string(c.ext) == ".dif") {
                QVERIFY(commit_peak_file(read_file(saved, read_bruker_peaks)));
                QCOMPARE(peaks.peak_count, 3);
                QCOMPARE(peaks.peak_angle[2], 30.25);
                QCOMPARE(peaks.peak_intensity[3], 25.0);
            } else if (std::string(c.ext) == ".prn") {
                // A .prn holds only the angles: three decimals in an eight-wide field, CRLF line
                // ends, no intensities.
                QCOMPARE(file_text(saved), std::string("  20.500\r\n  30.250\r\n  40.125\r\n"));
            } else {
                // Format 3 (.raw) is read back by the Bruker profile reader and format 4 (.cpi) by
                // the CPI reader.
                QVERIFY(commit_profile_file(read_file(saved, c.format == 3 ? read_bruker_profile : read_cpi_profile)));
                QCOMPARE(profile.profile_count, 5);
                QCOMPARE(profile.profile_angle[4], 11.5f);
                QCOMPARE(profile.profile_intensity[5], 12.5f);
            }
        }
        QCOMPARE(w.svc.questions, QStringList());
        QCOMPARE(w.svc.infos.size(), 3);  // the .dif writer's message, once per .dif save
    }

    void extension_rule_and_the_dialog_proposes_its_last_name() {
        World w;
        w.start();
        some_data();
        // Two queued results, consumed in order by the two triggers below.
        w.svc.dialog_results.push_back(chosen(w.dir() / "x.DIF", 1));
        w.svc.dialog_results.push_back(chosen(w.dir() / "x.dif.bak", 1));
        form1->ui.BrukerFormatdif1->trigger();
        form1->ui.BrukerFormatdif1->trigger();
        // "x.DIF" gets ".dif" appended, while "x.dif.bak" is written under the name as given.
        QVERIFY(fs::is_regular_file(w.dir() / "x.DIF.dif"));
        QVERIFY(fs::is_regular_file(w.dir() / "x.dif.bak"));
        // The second dialog proposes the first name as it was chosen, without the added extension.
        QCOMPARE(w.svc.dialogs_seen[1].file_name, QString::fromStdString((w.dir() / "x.DIF").string()));
    }

    void a_declined_overwrite_or_a_cancel_changes_nothing() {
        World w;
        w.start();
        for (const Command& c : kCommands) {
            fresh_data();
            const fs::path target = w.dir() / (std::string("old") + c.ext);
            // Rewritten at every command, because the accepted overwrite at the end of the
            // previous command with the same extension replaced these bytes.
            std::ofstream(target, std::ios::binary) << "old bytes";
            // "No" and "cancel" both answer the overwrite question; each turn queues one answer
            // and one dialog result.
            for (Answer a : {Answer::no, Answer::cancel}) {
                w.svc.questions.clear();
                w.svc.answers.push_back(a);
                w.svc.dialog_results.push_back(chosen(target, c.format));
                c.item()->trigger();
                QCOMPARE(w.svc.questions, QStringList{"This file already exists. Do you want to continue?"});
                QCOMPARE(file_text(target), std::string("old bytes"));
                QCOMPARE(peaks.peak_file_name, std::string("/data/p.dif"));
                QCOMPARE(profile.profile_file_name, std::string("/data/scan.raw"));
            }
            // No dialog result is queued for this trigger.
            c.item()->trigger();  // the dialog cancelled
            QCOMPARE(file_text(target), std::string("old bytes"));
            w.svc.questions.clear();
            w.svc.answers.push_back(Answer::yes);
            w.svc.dialog_results.push_back(chosen(target, c.format));
            c.item()->trigger();
            QCOMPARE(w.svc.questions.size(), 1);
            // After "yes" the file is replaced and the name is set as for a new save.
            QVERIFY2(file_text(target) != "old bytes", c.what);
            QCOMPARE(name_global(c), name_after_save(c, target));
        }
        QCOMPARE(w.svc.errors, QStringList());
    }

    void a_folder_that_cannot_be_written_changes_nothing() {
        World w;
        w.start();
        for (const Command& c : kCommands) {
            fresh_data();
            // A copy of the whole working data, so the check covers every field, not only the two
            // names.
            const auto before = std::make_unique<TWorkingData>(working_data);
            w.svc.errors.clear();
            w.svc.dialog_results.push_back(chosen(w.dir() / "no-such-folder" / "x", c.format));
            c.item()->trigger();
            QCOMPARE(w.svc.errors.size(), 1);
            QVERIFY2(w.svc.errors[0].startsWith("Cannot create "), qPrintable(w.svc.errors[0]));
            QVERIFY(working_data == *before);
        }
        QVERIFY(!fs::exists(w.dir() / "no-such-folder"));
    }

    void a_profile_save_leaves_the_main_panels_as_they_were() {
        World w;
        w.start();
        some_data();
        // The panels are brought up to date first, so the comparison below is against what was
        // shown before the save.
        show_current_values();
        show_profile_info();
        const QString file_label = form1->ui.Label53->text(), range = form1->ui.Edit30->text();
        w.svc.dialog_results.push_back(chosen(w.dir() / "s", 3));
        form1->ui.BrukerFormatraw1->trigger();
        QVERIFY(fs::is_regular_file(w.dir() / "s.raw"));
        QCOMPARE(form1->ui.Label53->text(), file_label);
        QCOMPARE(form1->ui.Edit30->text(), range);
    }

    void measured_peaks_submenu_closes_the_search_panel() {
        World w;
        w.start();
        Form7->ui.Panel2->show();
        // Emitting the signal that fires when the submenu opens.
        emit Form7->ui.WINFITFormatdat1->aboutToShow();
        QVERIFY(Form7->ui.Panel2->isHidden());
    }
};

TORVAN_UI_TEST(SavingTest);

}  // namespace torvan::uitest

#include "test_saving.moc"
