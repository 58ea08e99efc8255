// The Edit menu's reports: written into the start directory (not the current one), shown
// by their absolute path; an empty list writes nothing; a failed write is an error box.
#include <QAction>
#include <fstream>

#include "harness.h"

namespace torvan::uitest {
namespace fs = std::filesystem;

namespace {

// Fills the shared lists with the smallest data each report accepts: one measured peak, two
// profile points, one calculated reflection. Entries start at index 1, and each count says how
// many are in use.
void one_of_each_list() {
    peaks.peak_count = 1;
    peaks.peak_angle[1] = 26.64;
    peaks.peak_intensity[1] = 100;
    profile.profile_count = 2;
    profile.profile_angle[1] = 20;
    profile.profile_angle[2] = 20.02f;
    profile.profile_int_max = 100;
    calc_refl.calc_count = 1;
    calc_refl.calc_h[1] = 1;
    calc_refl.calc_2theta[1] = 30;
    crystal.space_group = "No ext.";
}

// Opens in binary mode so getline, which stops at '\n', keeps the '\r' of a CRLF line. A missing
// or unreadable file gives an empty string.
std::string first_line(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string s;
    std::getline(in, s);
    return s;
}

}  // namespace

class ReportsTest : public QObject {
    Q_OBJECT
private slots:
    void edit_items_write_into_the_start_directory_and_show_the_report() {
        World w;
        w.start();
        // Canonical resolves any symlinks in the temporary path, so it matches the absolute paths
        // the reports are shown by.
        const fs::path start = fs::canonical(w.dir());
        QTemporaryDir elsewhere;  // a file dialog may have moved the current directory
        QDir::setCurrent(elsewhere.path());
        one_of_each_list();
        form1->ui.PeakFile1->trigger();
        form1->ui.CalculatedPeaks1->trigger();
        form1->ui.RawdiagramFile1->trigger();
        QVERIFY2(w.svc.errors.isEmpty(), qPrintable(w.svc.errors.join("\n")));
        auto abs = [&](const char* name) { return QString::fromStdString((start / name).string()); };
        // The reports are expected in trigger order: measured peaks, calculated peaks, then the
        // raw diagram.
        QCOMPARE(w.svc.reports, QStringList({abs("dif.out"), abs("indx.out"), abs("raw.out")}));
        QCOMPARE(first_line(start / "dif.out"), std::string("File name    :\r"));
        QCOMPARE(first_line(start / "indx.out"), std::string("File name    :\r"));
        QCOMPARE(first_line(start / "raw.out"), std::string("File name    :\r"));
        // Nothing may land in the moved current directory, so relative writes would fail here.
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }

    void empty_lists_write_nothing() {
        World w;
        w.start();
        form1->ui.PeakFile1->trigger();
        form1->ui.CalculatedPeaks1->trigger();
        form1->ui.RawdiagramFile1->trigger();
        // Each empty list gives its own message, in trigger order, instead of writing a file.
        QCOMPARE(w.svc.errors, QStringList({"No measured peaks!", "No calculated peaks!", "No diagram!"}));
        QVERIFY(w.svc.reports.isEmpty());
        // Checked in the start directory, since an empty list must not leave even an empty file
        // there.
        for (const char* name : {"dif.out", "indx.out", "raw.out"}) QVERIFY(!fs::exists(w.dir() / name));
    }

    void a_link_of_the_reports_name_is_replaced_and_its_target_kept() {
        World w;
        w.start();
        one_of_each_list();
        QTemporaryDir elsewhere;
        const fs::path precious = fs::path(elsewhere.path().toStdString()) / "precious.txt";
        std::ofstream(precious) << "keep me";
        fs::create_symlink(precious, w.dir() / "dif.out");  // made after the start's clean-up
        form1->ui.PeakFile1->trigger();
        QVERIFY2(w.svc.errors.isEmpty(), qPrintable(w.svc.errors.join("\n")));
        // The report replaces the link itself with a regular file rather than writing through it,
        // so the target checked below keeps its text.
        QVERIFY(!fs::is_symlink(w.dir() / "dif.out"));
        QCOMPARE(first_line(w.dir() / "dif.out"), std::string("File name    :\r"));
        QCOMPARE(first_line(precious), std::string("keep me"));
    }

    void a_report_that_cannot_be_written_is_an_error_and_shows_nothing() {
        World w;
        w.start();
        one_of_each_list();
        fs::create_directory(w.dir() / "dif.out");  // the name is taken by a folder
        form1->ui.PeakFile1->trigger();
        // Exactly one error, and no report is listed, so a failed write is never shown as if it
        // had succeeded.
        QCOMPARE(w.svc.errors.size(), 1);
        QVERIFY2(w.svc.errors[0].startsWith("Cannot create "), qPrintable(w.svc.errors[0]));
        QVERIFY(w.svc.reports.isEmpty());
    }
};

// Registers the class with the harness so its private slots run as test cases.
TORVAN_UI_TEST(ReportsTest);

}  // namespace torvan::uitest

#include "test_reports.moc"
