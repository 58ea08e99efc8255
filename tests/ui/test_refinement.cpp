// "Compute" on the refinement page, the zero-term model panel, and one refinement
// through the real library.
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <sys/resource.h>

#include <cmath>
#include <csignal>

#include "harness.h"
#include "number_text.h"
#include "radio_group.h"
#include "routines.h"
#include "vcl_grid.h"

namespace torvan::uitest {
namespace fs = std::filesystem;

// Counts calls of fake_calcul; init resets it, and the refusal cases expect it to stay 0 because
// Compute must stop before the library is reached.
int fake_calls = 0;
// Status text fake_calcul returns; any text other than kSuccessStatus makes it return without
// touching the parameters or angles.
const char* fake_status = torvan_api::kSuccessStatus;

// Matches the library's signature so it can be set in refinement_library; it writes the report
// first, so a report exists even when the status is a failure.
void fake_calcul(int16_t* title, int16_t*, float* params, float*, float* sigmas, float*, float*, float*,
                 float* two_theta, float*) {
    ++fake_calls;
    const std::string s = fake_status;
    write_report_as_the_library_does();
    // The status goes back as int16 characters with its length in title[0]: the 27-character
    // CHOLESKI message fills title[0] to title[27].
    title[0] = static_cast<int16_t>(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) title[i + 1] = static_cast<int16_t>(s[i]);
    // On failure params, sigmas and two_theta stay as they were sent, which is what lets the
    // failure test find no result.
    if (s != torvan_api::kSuccessStatus) return;
    // Order of the results: the zero term in radians (0.001745 rad is the 0.099981 degrees Edit32
    // shows), the wavelength, a, b, c and the three angles.
    const float result[8] = {0.001745f, 1.54056f, 4.1569f, 4.1569f, 4.1569f, 90, 90, 90};
    for (int i = 0; i < 8; ++i) params[i] = result[i];
    // Only slot 2 gets a sigma; the results test reads it back as "  0.0003" in Edit20.
    sigmas[2] = 0.0003f;
    // Each sent 2-theta comes back halved as the calculated theta, so every pair's calculated
    // angle equals its observed one; the list stops at the first 0 or after 500 entries.
    for (int i = 0; i < 500 && two_theta[i] != 0.0f; ++i) two_theta[i] *= 0.5f;
}

// LaB6 (a = 4.15692) with Cu K-alpha1: the first nine lines.
void lab6_pairs(double a) {
    // The nine smallest sums h²+k²+l² a cubic cell gives (1 to 10, 7 having none).
    const int hkl[9][3] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 0, 0}, {2, 1, 0},
                           {2, 1, 1}, {2, 2, 0}, {3, 0, 0}, {3, 1, 0}};
    // Pairs are stored from index 1, so line i of the table goes into slot i+1.
    selection.sel_count = 9;
    for (int i = 0; i < 9; ++i) {
        // For 1 1 1: n = 1.732, d = 4.15692 / 1.732 = 2.400, and 2 asin(1.54056 / 4.800) gives
        // 37.44 degrees.
        const double n = std::sqrt(double(hkl[i][0] * hkl[i][0] + hkl[i][1] * hkl[i][1] + hkl[i][2] * hkl[i][2]));
        const double d = a / n;
        selection.sel_h[i + 1] = static_cast<int16_t>(hkl[i][0]);
        selection.sel_k[i + 1] = static_cast<int16_t>(hkl[i][1]);
        selection.sel_l[i + 1] = static_cast<int16_t>(hkl[i][2]);
        // Only the observed angle is set; each pair's calculated angle is left as it was.
        selection.sel_obs_2theta[i + 1] = static_cast<float>(2 * std::asin(1.54056 / (2 * d)) * 180 / M_PI);
    }
}

// Puts the crystal and the refinement page boxes in a state Compute accepts; each test then
// changes the one input it checks.
void cubic_page(double a_start) {
    crystal.system_code = "CUBI";
    crystal.space_group = "P m -3 m";
    crystal.work_title = "LaB6 SRM";
    crystal.cell = {a_start, a_start, a_start, 90, 90, 90};
    auto& p = form1->page4;
    // Written in the page's own format, the same text the results test later finds in Edit35.
    p.Edit34->setText(" 1.54056");
    p.Edit29->setText("0.000000");
    p.CheckBox1->setChecked(true);
}

class RefinementTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test slot, so a failure status set by one test does not reach the next.
    void init() {
        fake_calls = 0;
        fake_status = torvan_api::kSuccessStatus;
    }

    // Each case spoils one input of a valid page and expects exactly its message, no library call
    // and an empty refined column.
    void compute_refuses_with_the_drivers_messages() {
        struct Case {
            const char* what;
            int pairs;
            const char* system;
            const char* lambda;
            const char* zero;
            int zero_model;
            bool zero_box;
            const char* message;
        };
        // The comma decimal, the empty zero box, a single pair and a nonzero e/R that is not
        // refined are each refused before the call.
        const Case cases[] = {
            {"no pairs", 0, "CUBI", "1.54056", "0", 1, false, "No selected reflections!"},
            {"no system", 9, "", "1.54056", "0", 1, false, "No system!"},
            {"lambda", 9, "CUBI", "1,54056", "0", 1, false, "Error on Lambda!"},
            {"lambda 0", 9, "CUBI", "0", "0", 1, false, "Error on Lambda!\nThe wavelength must be greater than 0."},
            {"lambda below 0", 9, "CUBI", "-1.54", "0", 1, false, "Error on Lambda!\nThe wavelength must be greater than 0."},
            {"zero", 9, "CUBI", "1.54056", "", 1, false, "Error on Angular Shift!"},
            {"too few", 1, "CUBI", "1.54056", "0", 1, false, "Nb of selected reflections too low"},
            {"fixed e/R", 9, "CUBI", "1.54056", "0.01", 2, false,
             "With the sample eccentricity model, e/R can only be refined or be 0: check \"To refine\" for it, "
             "or set its start value to 0."},
        };
        // A new World per case keeps the error list of one case out of the next.
        for (const Case& c : cases) {
            World w;
            w.start();
            refinement_library = &fake_calcul;
            cubic_page(4.1);
            lab6_pairs(4.15692);
            // Set after lab6_pairs and cubic_page so these values replace theirs.
            selection.sel_count = c.pairs;
            crystal.system_code = c.system;
            refine_state.zero_model = c.zero_model;
            form1->page4.Edit34->setText(c.lambda);
            form1->page4.Edit29->setText(c.zero);
            form1->page4.CheckBox7->setChecked(c.zero_box);
            QTest::mouseClick(form1->page4.Color95Button10, Qt::LeftButton);
            QVERIFY2(w.svc.errors == QStringList({c.message}), c.what);
            QCOMPARE(fake_calls, 0);
            QVERIFY(form1->page4.Edit14->text().isEmpty());
        }
    }

    void a_failed_call_shows_dll_error_and_no_results() {
        World w;
        w.start();
        refinement_library = &fake_calcul;
        fake_status = "erreur dans matinv CHOLESKI";
        cubic_page(4.1);
        lab6_pairs(4.15692);
        // Calls the Compute routine directly rather than through the button.
        form1->go_affinement();
        QCOMPARE(fake_calls, 1);
        QCOMPARE(w.svc.errors, QStringList({"DLL error"}));
        QVERIFY(!refine_state.result);
        QVERIFY(form1->page4.Edit14->text().isEmpty());
        // The wait cursor set during the call must be gone after a failure too.
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void a_result_fills_the_refined_column_and_the_after_grid() {
        World w;
        w.start();
        refinement_library = &fake_calcul;
        cubic_page(4.1);
        lab6_pairs(4.15692);
        form1->go_affinement();
        QVERIFY(w.svc.errors.isEmpty());
        auto& p = form1->page4;
        // The refined a of 4.1569 shown right-aligned in nine characters with four decimals.
        QCOMPARE(p.Edit14->text(), QString("   4.1569"));
        QCOMPARE(p.Edit17->text(), QString("  90.000"));
        QCOMPARE(p.Edit35->text(), QString(" 1.54056"));
        QCOMPARE(p.Edit32->text(), QString("0.099981"));  // 0.001745 rad x 57.2957
        QCOMPARE(p.Edit20->text(), QString("  0.0003"));
        VclGrid g(p.StringGrid6);
        // A header row plus 24 pair rows; with nine pairs, rows 10 onward stay blank.
        QCOMPARE(g.row_count(), 25);
        QCOMPARE(g.cells(0, 0), QString("No."));
        QCOMPARE(g.cells(2, 0), QString("2TObs-shift"));
        // Row 3 is the third pair of lab6_pairs, 1 1 1.
        QCOMPARE(g.cells(1, 3), QString(" 1 1 1"));
        QCOMPARE(g.cells(0, 9), QString("9"));
        QVERIFY(g.cells(0, 10).isEmpty());
        QVERIFY(!p.edit41->text().isEmpty());
    }

    void zero_model_panel_opens_on_the_model_in_use() {
        World w;
        w.start();
        auto& p = form1->page4;
        // Checking the box opens the panel with item 0, which OK turns into model 1, the constant
        // shift.
        p.CheckBox7->click();  // checked: the panel opens
        QVERIFY(!form1->ui.Panel10->isHidden());
        QCOMPARE(item_index(form1->ui.RadioGroup2), 0);
        QTest::mouseClick(form1->ui.BitBtn17, Qt::LeftButton);
        QVERIFY(form1->ui.Panel10->isHidden());
        QCOMPARE(refine_state.zero_model, 1);
        // Model 1 in 2-theta mode is labelled "2Δθ"; in theta mode it becomes "Δθ", and model 2 is
        // "e/R" in both.
        QCOMPARE(p.Label34->text(), QString("2Δθ"));

        p.CheckBox7->click();  // unchecked: nothing
        QVERIFY(form1->ui.Panel10->isHidden());
        p.CheckBox7->click();
        radio_item(form1->ui.RadioGroup2, 1)->click();
        form1->ui.BitBtn17->click();
        QCOMPARE(refine_state.zero_model, 2);
        QCOMPARE(p.Label34->text(), QString("e/R"));

        p.CheckBox7->click();
        p.CheckBox7->click();
        QCOMPARE(item_index(form1->ui.RadioGroup2), 1);
        // With no item chosen, OK leaves the model already in use.
        set_item_index(form1->ui.RadioGroup2, -1);  // nothing chosen: OK keeps the model
        form1->ui.BitBtn17->click();
        QCOMPARE(refine_state.zero_model, 2);

        // Constant shift chosen in theta mode.
        set_item_index(form1->page1.radiogroup1, 0);
        // The radio group is switched without a click, yet the label below takes the theta form.
        set_item_index(form1->ui.RadioGroup2, 0);
        form1->ui.BitBtn17->click();
        QCOMPARE(refine_state.zero_model, 1);
        QCOMPARE(p.Label34->text(), QString("Δθ"));
    }

    // Runs the real library on exact LaB6 angles, so the refined a must come out at the true
    // value.
    void lab6_refines_through_the_library() {
        World w;
        w.start();
        refinement_library = &calcul;
        cubic_page(4.10);  // the cubic start value replaces this a
        lab6_pairs(4.15692);
        form1->page4.CheckBox7->setChecked(true);  // and the zero, constant shift
        QTest::mouseClick(form1->page4.Color95Button10, Qt::LeftButton);
        // The library's own status text must be the success text, not only the absence of error
        // messages.
        QCOMPARE(QString::fromStdString(refinement_status()), QString(torvan_api::kSuccessStatus));
        QVERIFY2(w.svc.errors.isEmpty(), qPrintable(w.svc.errors.join("; ")));
        QVERIFY(refine_state.result);
        const TCell& refined = refine_state.result->cell;
        QVERIFY(std::fabs(refined.a - 4.15692) < 2e-4);
        QCOMPARE(refined.b, refined.a);
        QVERIFY(std::fabs(refined.alpha - 90) < 1e-3);
        QVERIFY(std::fabs(dll_params[1]) < 1e-5);  // no zero shift in the data
        double a = 0;
        // convert_real returns 0 when the text parses and puts the number in a.
        QCOMPARE(convert_real(form1->page4.Edit14->text().toStdString(), a), 0);
        QVERIFY(std::fabs(a - 4.1569) < 2e-4);
        VclGrid g(form1->page4.StringGrid6);
        // The data have no errors, so each difference in column 4 is near 0 and each calculated
        // angle in column 3 matches the observed one.
        for (int row = 1; row <= 9; ++row) {
            double dif = 1;
            QCOMPARE(convert_real(g.cells(4, row).toStdString(), dif), 0);
            QVERIFY2(std::fabs(dif) < 0.002, qPrintable(g.cells(4, row)));
            double calc = 0;
            QCOMPARE(convert_real(g.cells(3, row).toStdString(), calc), 0);
            QVERIFY(std::fabs(calc - selection.sel_obs_2theta[row]) < 0.002);
        }
        QVERIFY(!form1->page4.edit41->text().isEmpty());
        QVERIFY(fs::is_regular_file(w.dir() / "torvan.out"));
        form1->page4.Color95Button13->click();  // "Edit/Print"
        // Edit/Print hands the canonical path of the report in the working directory to the report
        // service.
        QCOMPARE(w.svc.reports,
                 QStringList({QString::fromStdString((fs::canonical(w.dir()) / "torvan.out").string())}));
    }

    // A report that cannot be written whole is said, the result stays shown, and Edit/Print
    // opens neither a part of it nor the report of the call before. A file-size limit stops
    // the write (it holds for root too).
    void a_report_that_cannot_be_written_is_said_and_none_stands_for_it() {
        World w;
        w.start();
        cubic_page(4.10);
        lab6_pairs(4.15692);
        form1->page4.Color95Button10->click();  // "Compute": a written report
        QVERIFY2(w.svc.errors.isEmpty(), qPrintable(w.svc.errors.join("; ")));
        // Kept to show that the failed write below leaves either this text or no file, never part
        // of the new report.
        const std::string first = file_text(w.dir() / "torvan.out");
        QVERIFY(first.size() > 1000);

        form1->page4.CheckBox7->setChecked(true);  // again with the zero term
        rlimit old{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
        // The soft limit cannot be raised above the hard one, so a hard limit under 256 makes this
        // test impossible.
        if (old.rlim_max != RLIM_INFINITY && old.rlim_max < 256) QSKIP("file-size limit already below 256 bytes");
        // The default action of SIGXFSZ ends the process; ignored, the over-limit write returns an
        // error the program can report.
        const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
        rlimit limited = old;
        // 256 bytes is far below the report of more than 1000 bytes, so the write cannot finish.
        limited.rlim_cur = 256;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        form1->page4.Color95Button10->click();
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, old_handler);

        const QString report = QString::fromStdString((fs::canonical(w.dir()) / "torvan.out").string());
        QCOMPARE(w.svc.errors, QStringList({"Cannot write " + report}));
        QVERIFY(refine_state.result);  // the new result, on screen
        QVERIFY(!form1->page4.edit41->text().isEmpty());
        if (fs::exists(w.dir() / "torvan.out")) QCOMPARE(file_text(w.dir() / "torvan.out"), first);
        form1->page4.Color95Button13->click();  // "Edit/Print"
        QVERIFY(w.svc.reports.isEmpty());
        // Edit/Print says "No results" instead of opening the report of the previous Compute.
        QCOMPARE(w.svc.errors.last(), QString("No results"));

        form1->page4.Color95Button10->click();  // written again: shown again
        // The successful Compute adds no message: the two stay "Cannot write" and "No results".
        QCOMPARE(w.svc.errors.size(), 2);
        form1->page4.Color95Button13->click();
        QCOMPARE(w.svc.reports, QStringList({report}));
    }
};

TORVAN_UI_TEST(RefinementTest);

}  // namespace torvan::uitest

#include "test_refinement.moc"
