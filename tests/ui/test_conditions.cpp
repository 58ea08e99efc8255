// The existence-conditions dialog: filled on activation, hidden by OK, and a line it cannot
// decode reported once however often the dialog comes back to the front.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "conditions_window.h"
#include "harness.h"
#include "space_groups.h"
#include "text_fit.h"

namespace torvan::uitest {

namespace {

// Gathers the row texts in display order, so that a whole listing can be checked with one
// QCOMPARE.
QStringList items(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

void activate(QWidget* w) {
    // The WindowActivate event is delivered synchronously, as when the dialog comes back to the
    // front, so the list is already filled when sendEvent returns.
    QEvent e(QEvent::WindowActivate);
    QCoreApplication::sendEvent(w, &e);
}

// Replaces the global crystal fields and the space-group conditions; the condition lines are
// stored from index 1, so for {"A", "B"} the count is 2, cond_lines[1] is "A" and cond_lines[2] is
// "B".
void set_conditions(const char* system, const char* group, const std::vector<std::string>& lines) {
    crystal.system_code = system;
    crystal.space_group = group;
    TSpaceGroupConditions t;
    t.cond_line_count = static_cast<int32_t>(lines.size());
    for (std::size_t m = 0; m < lines.size(); ++m) t.cond_lines[static_cast<long>(m + 1)] = lines[m];
    // The whole struct is assigned, so lines left from an earlier call do not survive a shorter
    // list.
    sg_conditions = t;
}

// Closing a real error box gives the activation back to the dialog while the handler that
// showed it is still running: these services do the same from within the box.
}  // namespace

// Forwards every service to the scripted one, but an error also re-activates the dialog from
// inside the error call, so the dialog's activation handler is entered again while it is still
// running.
class ReactivatingServices final : public Services {
public:
    explicit ReactivatingServices(ScriptedServices& inner) : inner_(inner) {}
    void error(const QString& t) override {
        inner_.error(t);
        // Stopping at five recorded errors turns endless re-entry into a failed count check.
        if (inner_.errors.size() < 5) activate(fconditions);  // bounded: a loop fails, not hangs
    }
    void info(const QString& t) override { inner_.info(t); }
    Answer ask(const QString& t) override { return inner_.ask(t); }
    bool open_file(FileDialog& d) override { return inner_.open_file(d); }
    bool save_file(FileDialog& d) override { return inner_.save_file(d); }
    void open_report(const QString& p) override { inner_.open_report(p); }
    void help(const QString& f, int c) override { inner_.help(f, c); }

private:
    // This is held by reference, so the scripted services must outlive this object; the test that
    // uses it restores the World's own services before it ends.
    ScriptedServices& inner_;
};

class ConditionsTest : public QObject {
    Q_OBJECT
private slots:
    void activation_lists_the_conditions_and_ok_hides() {
        World w;
        w.start();
        // Two FDD2 lines give three Bravais lattice lines, a "  " spacer and the general-position
        // heading; in the listing each "N4" reads "=4n" and the conditions are joined by ",  ".
        set_conditions("ORTH", "FDD2", {"H=0 K+LN4", "K=0 L+HN4"});
        fconditions->show();
        activate(fconditions);
        QCOMPARE(items(fconditions->ui.ListBox1),
                 QStringList({"Bravais lattice:", "h+k=2n", "k+l=2n", "l+h=2n", "  ", "General position:",
                              "h=0,  k+l=4n", "k=0,  l+h=4n"}));
        // Every activation lists the data as it is then.
        set_conditions("MONO", "P21/C", {"H=0 L=0 KN2", "K=0 LN2"});
        activate(fconditions);
        // For P21/C no Bravais section is listed, only the general-position heading and the lines.
        QCOMPARE(items(fconditions->ui.ListBox1), QStringList({"General position:", "h=0,  l=0,  k=2n", "k=0,  l=2n"}));
        QTest::mouseClick(fconditions->ui.BitBtn1, Qt::LeftButton);
        QVERIFY(!fconditions->isVisible());
        QVERIFY(w.svc.errors.isEmpty());
    }

    void an_undecoded_line_is_reported_once_per_showing() {
        World w;
        ReactivatingServices boxes(w.svc);
        set_services(&boxes);
        w.start();
        set_conditions("MONO", "P21/C", {"H=0 KN2", "X=1 LN2", "K=0 LN2"});
        fconditions->show();
        activate(fconditions);
        // The UTF-8 bytes are split into separate literals because "c" and "e" are hex digits and
        // would otherwise extend the \xA9 escape.
        const QString message = QString::fromUtf8("Condition d'extinction X=1 non d\xC3\xA9" "cod\xC3\xA9" "e");
        QCOMPARE(w.svc.errors, QStringList({message}));
        QCOMPARE(items(fconditions->ui.ListBox1), QStringList({"General position:", "h=0,  k=2n", "x=1,  l=2n"}));
        activate(fconditions);  // back from another window, same data
        // The nested activation raised inside error and this later one both keep the count at 1,
        // because the same data is not reported twice while the dialog stays shown.
        QCOMPARE(w.svc.errors.size(), 1);
        // Hiding the dialog and showing it again starts a new showing, so the same undecoded line
        // is reported once more.
        fconditions->hide();  // shown again: it says so again
        fconditions->show();
        activate(fconditions);
        QCOMPARE(w.svc.errors.size(), 2);
        set_conditions("MONO", "P21/C", {"H=0 QN2"});  // other data: its own message
        activate(fconditions);
        QCOMPARE(w.svc.errors.size(), 3);
        QCOMPARE(w.svc.errors.back(), QString::fromUtf8("Condition d'extinction QN2 non d\xC3\xA9" "cod\xC3\xA9" "e"));
        set_conditions("MONO", "P21/C", {"K=0 LN2"});  // mended: listed in full, no message
        activate(fconditions);
        QCOMPARE(w.svc.errors.size(), 3);
        QCOMPARE(items(fconditions->ui.ListBox1), QStringList({"General position:", "k=0,  l=2n"}));
        // The World's services are restored before `boxes` goes out of scope, so no dangling
        // pointer is left installed.
        set_services(&w.svc);
    }

    void before_any_space_group_the_empty_list_says_why() {
        World w;
        w.start();
        fconditions->show();
        activate(fconditions);
        // Before any space group the list has no rows, and a label placed over the list explains
        // why.
        QCOMPARE(fconditions->ui.ListBox1->count(), 0);
        const QLabel* note = fconditions->empty_note;
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), QString("No space group yet: choose one and press Calc."));
        // Wrapped whole inside the list.
        QVERIFY(note->heightForWidth(note->width()) <= note->height());
        QVERIFY(fconditions->ui.ListBox1->contentsRect().contains(note->geometry()));
        fconditions->grab().save(TORVAN_BINARY_DIR "/ui-conditions-empty.png");
        // An empty set of conditions for a chosen group lists a single "No condition" row and
        // hides the note.
        set_conditions("CUBI", "PM-3M", {});
        activate(fconditions);
        QCOMPARE(items(fconditions->ui.ListBox1), QStringList({"No condition"}));
        QVERIFY(!note->isVisible());
        QVERIFY(w.svc.errors.isEmpty());
    }

    void dialog_is_laid_out_and_its_lines_fit() {
        World w;
        w.start();
        // frameGeometry includes the window frame, so this checks the outer bounds rather than the
        // client area.
        QCOMPARE(fconditions->frameGeometry(), QRect(481, 208, 212, 306));
        QCOMPARE(fconditions->windowTitle(), QString("Existence Conditions"));
        QCOMPARE(fconditions->ui.ListBox1->geometry(), QRect(2, 8, 200, 233));
        QCOMPARE(fconditions->ui.BitBtn1->geometry(), QRect(112, 248, 75, 25));
        set_conditions("QUAD", "I41/AMD", {"L=0 HN2", "H=K 2H+LN4", "H=-K 2H+LN4", "H<0 K>H L>H AK>AH"});
        fconditions->show();
        activate(fconditions);
        QCOMPARE(fconditions->ui.ListBox1->count(), 8);
        QVERIFY2(cut_captions(fconditions).isEmpty(), qPrintable(cut_captions(fconditions).join("\n")));
        const QListWidget* list = fconditions->ui.ListBox1;
        const QFontMetrics fm(list->font());
        // The font's line height must fit inside the fixed 13-pixel rows checked below.
        QVERIFY(fm.height() <= 13);
        for (int i = 0; i < list->count(); ++i) {
            const QRect r = list->visualItemRect(list->item(i));
            QCOMPARE(r.height(), 13);
            // The 4 added pixels leave room for the item's margins, so each row's whole text fits
            // within the viewport width.
            QVERIFY2(fm.horizontalAdvance(list->item(i)->text()) + 4 <= list->viewport()->width(),
                     qPrintable(list->item(i)->text()));
        }
        fconditions->grab().save(TORVAN_BINARY_DIR "/ui-conditions.png");
    }
};

TORVAN_UI_TEST(ConditionsTest);

}  // namespace torvan::uitest

#include "test_conditions.moc"
