// The conditions and "Lambda missing" dialogs: placed by their outer bounds like the other
// windows, their controls inside what the frame leaves, and both kept in front of the main
// window they belong to.
#include <QApplication>
#include <QWindow>

#include "conditions_window.h"
#include "harness.h"
#include "lambda_window.h"
#include "text_fit.h"

namespace torvan::uitest {

namespace {

// Names of the controls under `root` that reach outside `room` (in root's coordinates).
QStringList outside(const QWidget* root, const QRect& room) {
    QStringList out;
    for (const QWidget* c : root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!c->objectName().startsWith("qt_") && !room.contains(c->geometry())) out << c->objectName();
    return out;
}

}  // namespace

class DialogBoundsTest : public QObject {
    Q_OBJECT
private slots:
    void dialogs_are_placed_by_their_outer_bounds() {
        World w;
        w.start();
        const struct {
            QWidget* dialog;
            QRect bounds;
        } cases[] = {{fconditions, QRect(481, 208, 212, 306)}, {flilambda, QRect(200, 108, 284, 345)}};
        for (const auto& c : cases) {
            c.dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(c.dialog));
            QCOMPARE(c.dialog->frameGeometry(), c.bounds);
            QVERIFY2(c.dialog->geometry() != c.bounds, "the frame is not counted in");
            c.dialog->hide();
        }
    }

    // A frame as thick as a desktop's (a 24-pixel title bar, 4-pixel borders) still leaves
    // room for every control, down to the OK buttons.
    void the_inside_a_thick_frame_leaves_holds_every_control() {
        World w;
        w.start();
        const QMargins frame(4, 24, 4, 4);
        for (QWidget* dialog : {static_cast<QWidget*>(fconditions), static_cast<QWidget*>(flilambda)}) {
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
        }
        fconditions->resize(QSize(212, 306).shrunkBy(frame));
        QVERIFY2(outside(fconditions, fconditions->rect()).isEmpty(), qPrintable(outside(fconditions, fconditions->rect()).join(", ")));
        flilambda->resize(QSize(284, 345).shrunkBy(frame));
        QCOMPARE(flilambda->ui.Panel14->geometry(), flilambda->rect().adjusted(4, 4, -4, -4));
        flilambda->clicklistbox(2);  // Cu: the three wavelength boxes show
        const QWidget* panel = flilambda->ui.Panel14;
        QVERIFY2(outside(panel, panel->contentsRect()).isEmpty(), qPrintable(outside(panel, panel->contentsRect()).join(", ")));
        QVERIFY2(cut_captions(flilambda).isEmpty(), qPrintable(cut_captions(flilambda).join("\n")));
        QVERIFY2(cut_captions(fconditions).isEmpty(), qPrintable(cut_captions(fconditions).join("\n")));
        flilambda->grab().save(TORVAN_BINARY_DIR "/ui-lambda.png");
    }

    // Both dialogs stay in front of the main window: a click there (its menu, to open the next
    // file) does not bury a load that waits for its wavelength. Neither is modal.
    void the_dialogs_belong_to_the_main_window() {
        World w;
        w.start();
        form1->show();
        flilambda->ask_for_peaks((w.dir() / "scan.txt").string(), 2);  // as the XFIT command shows it
        fconditions->show();
        for (QWidget* dialog : {static_cast<QWidget*>(fconditions), static_cast<QWidget*>(flilambda)}) {
            const QString name = dialog->metaObject()->className();
            QVERIFY2(QTest::qWaitForWindowExposed(dialog), qPrintable(name));
            QVERIFY2(dialog->parentWidget() == form1, qPrintable(name));
            QVERIFY2(dialog->isWindow(), qPrintable(name));
            // What the window manager keeps in front of the main window.
            QVERIFY2(dialog->windowHandle()->transientParent() == form1->windowHandle(), qPrintable(name));
            QVERIFY2(!dialog->isModal() && QApplication::activeModalWidget() == nullptr, qPrintable(name));
        }
        QCOMPARE(flilambda->frameGeometry(), QRect(200, 108, 284, 345));
        // The main window stays usable while the dialog waits.
        QApplication::setActiveWindow(form1);
        QVERIFY(QTest::qWaitForWindowActive(form1));
        QVERIFY(flilambda->isVisible());
        QCOMPARE(flilambda->lambda_target, 1);
    }
};

TORVAN_UI_TEST(DialogBoundsTest);

}  // namespace torvan::uitest

#include "test_dialog_bounds.moc"
