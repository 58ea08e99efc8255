// Help: the document shipped with the program, opened at the section of each topic, found
// beside the program when the start directory has none, a clear message when it is nowhere;
// F1 on every control with a help context, and each window's Help item.
#include <QAbstractButton>
#include <QFile>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QScrollBar>
#include <QTextBrowser>

#include "about_window.h"
#include "conditions_window.h"
#include "diagram_window.h"
#include "harness.h"
#include "help_topics.h"
#include "help_viewer.h"
#include "lambda_window.h"
#include "peak_window.h"

namespace torvan::uitest {

namespace {

const char* kHelpSource = TORVAN_SOURCE_DIR "/resources/help/torvan2.html";

QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void close_help_window() {
    if (QTextBrowser* v = help_window()) v->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}


QString path_of(const QWidget* c) {
    QStringList names;
    for (; c && !c->isWindow(); c = c->parentWidget())
        if (!c->objectName().isEmpty()) names.prepend(c->objectName());
    return names.join('/');
}

bool inside(const QWidget* c, const char* name) {
    for (; c; c = c->isWindow() ? nullptr : c->parentWidget())
        if (c->objectName() == name) return true;
    return false;
}

bool has_help_context(const QWidget* c) {
    for (; c; c = c->isWindow() ? nullptr : c->parentWidget())
        if (c->property("helpContext").isValid()) return true;
    return false;
}

// What the user should get: the section of the window, and in the main window of the panel
// or page (the page shown for the page tabs); none where no help context reaches.
QString expected_section(const QWidget* window, const QWidget* c) {
    if (!has_help_context(c)) return {};
    if (window == form1) {
        if (inside(c, "Panel10")) return "zero-shift";
        for (const char* left : {"Panel19", "Panel20", "Panel21"})
            if (inside(c, left)) return "main-window";
        const QWidget* page = form1->ui.PageControl1->currentWidget();
        for (const QWidget* p : {form1->TabSheet1, form1->TabSheet2, form1->TabSheet3, form1->TabSheet4})
            if (c == p || p->isAncestorOf(c)) page = p;
        if (page == form1->TabSheet1) return "measured-reflections";
        if (page == form1->TabSheet2) return "cell";
        if (page == form1->TabSheet3) return "selection";
        return "refinement";
    }
    if (window == form6) return "diagram-window";
    if (window == Form7) return inside(c, "Panel2") ? "peak-search" : "peak-window";
    if (window == flilambda) return "lambda-missing";
    return "?";
}

}  // namespace

class HelpTest : public QObject {
    Q_OBJECT
private slots:
    void every_link_and_section_of_the_document_exists() {
        const QString html = QString::fromUtf8(file_bytes(kHelpSource));
        QVERIFY(!html.isEmpty());
        QSet<QString> anchors;
        for (const auto& m : QRegularExpression(R"re(<a name="([^"]+)")re").globalMatch(html)) anchors << m.captured(1);
        for (int topic = kHelpContents; topic <= kHelpLambdaMissing; ++topic)
            QVERIFY2(anchors.contains(help_section(topic)), qPrintable(help_section(topic)));
        for (const auto& m : QRegularExpression(R"re(href="#([^"]+)")re").globalMatch(html))
            QVERIFY2(anchors.contains(m.captured(1)), qPrintable(m.captured(1)));
    }

    void the_build_puts_the_document_beside_the_program() {
        QCOMPARE(file_bytes(TORVAN_PROGRAM_DIR "/torvan2.html"), file_bytes(kHelpSource));
    }

    void each_topic_opens_the_document_at_its_section() {
        World w;
        close_help_window();
        QVERIFY(QFile::copy(kHelpSource, QString::fromStdString((w.dir() / "torvan2.html").string())));
        const QString file = QString::fromStdString((w.dir() / "torvan2.html").string());
        QtServices real;
        real.program_dir = QString::fromStdString(w.dir().string());
        // In the document's order, so each section lies further down than the one before.
        const struct {
            int topic;
            const char* section;
        } cases[] = {{kHelpContents, "contents"},
                     {kHelpMainWindow, "main-window"},
                     {kHelpMeasuredReflections, "measured-reflections"},
                     {kHelpPeakWindow, "peak-window"},
                     {kHelpPeakSearch, "peak-search"},
                     {kHelpCell, "cell"},
                     {kHelpSelection, "selection"},
                     {kHelpDiagramWindow, "diagram-window"},
                     {kHelpRefinement, "refinement"},
                     {kHelpZeroShift, "zero-shift"},
                     {kHelpLambdaMissing, "lambda-missing"}};
        int last_position = -1;
        for (const auto& c : cases) {
            real.help(file, c.topic);
            QTextBrowser* v = help_window();
            QVERIFY(v && v->isVisible());
            QCOMPARE(v->source().toLocalFile(), file);
            QCOMPARE(v->source().fragment(), QString(c.section));
            const int position = v->verticalScrollBar()->value();
            // The last sections may lie within the last page, where the view cannot go further.
            QVERIFY2(position > last_position || position == v->verticalScrollBar()->maximum(), c.section);
            last_position = position;
            if (c.topic == kHelpPeakSearch) v->grab().save(TORVAN_BINARY_DIR "/ui-help.png");
        }
        QVERIFY(w.svc.errors.isEmpty());
        real.help(file, 0);  // no topic of its own: the contents
        QCOMPARE(help_window()->source().fragment(), QString("contents"));
        close_help_window();
    }

    void the_copy_beside_the_program_serves_when_the_start_directory_has_none() {
        World w;
        close_help_window();
        QTemporaryDir program;
        const QString installed = program.filePath("torvan2.html");
        QVERIFY(QFile::copy(kHelpSource, installed));
        QtServices real;
        real.program_dir = program.path();
        real.help(QString::fromStdString((w.dir() / "torvan2.html").string()), kHelpMeasuredReflections);
        QVERIFY(help_window());
        QCOMPARE(help_window()->source().toLocalFile(), QFileInfo(installed).absoluteFilePath());
        QCOMPARE(help_window()->source().fragment(), QString("measured-reflections"));
        QVERIFY(w.svc.errors.isEmpty());
        close_help_window();
    }

    void a_missing_document_is_named_with_both_places() {
        World w;
        close_help_window();
        QTemporaryDir program;
        QtServices real;
        real.program_dir = program.path();
        const QString start = QString::fromStdString(w.dir().string());
        real.help(start + "/torvan2.html", kHelpContents);
        QCOMPARE(w.svc.errors, QStringList({"The help file torvan2.html is missing: it is neither in " + start +
                                            " nor beside the program in " + program.path() + "."}));
        QVERIFY(!help_window());
    }

    void f1_on_the_places_users_named_opens_their_sections() {
        World w;
        w.start();
        const QString file = QString::fromStdString(work_values.start_dir) + "/torvan2.html";
        form1->show();
        const struct {
            QWidget* window;
            QWidget* page;  // the main window's page to show first
            QWidget* control;
            const char* section;
        } cases[] = {
            {form1, form1->TabSheet1, form1->page1.radiogroup1_1, "measured-reflections"},
            {form1, form1->TabSheet2, form1->page2.ListBox1, "cell"},  // the crystal systems
            {form1, form1->TabSheet3, form1->page3.Edit26, "selection"},
            {form1, form1->TabSheet4, form1->page4.Edit29, "refinement"},  // the zero term
            {form1, form1->TabSheet1, form1->ui.RadioGroup2_0, "zero-shift"},
            {form1, form1->TabSheet1, form1->ui.edit7, "main-window"},  // "Current values"
            {form6, nullptr, form6->ui.Edit4, "diagram-window"},
            {Form7, nullptr, Form7->ui.TrackBar1, "peak-search"},
            {Form7, nullptr, Form7->ui.UpDown1, "peak-window"},
            {Form7, nullptr, Form7->ui.StringGrid2, "peak-window"},
            {flilambda, nullptr, flilambda->ui.ListBox3, "lambda-missing"},
        };
        for (const auto& c : cases) {
            c.window->show();
            QApplication::setActiveWindow(c.window);
            if (c.page) form1->ui.PageControl1->setCurrentWidget(c.page);
            for (QWidget* p = c.control; p != c.window; p = p->parentWidget()) p->show();
            c.control->setFocus();
            QCOMPARE(QApplication::focusWidget(), c.control);
            const std::size_t before = w.svc.helps.size();
            QTest::keyClick(c.control, Qt::Key_F1);
            QVERIFY2(w.svc.helps.size() == before + 1, qPrintable(c.control->objectName()));
            QCOMPARE(help_section(w.svc.helps.back().topic), QString(c.section));
            QCOMPARE(w.svc.helps.back().file, file);
        }
        // The Diagram window answers for itself when none of its controls has the focus.
        QApplication::setActiveWindow(form6);
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        QVERIFY(!QApplication::focusWidget());
        form1->help_on_focus();
        QCOMPARE(help_section(w.svc.helps.back().topic), QString("diagram-window"));
        // Each window's Help item: the main window's the contents, the peak window's its own.
        form1->ui.help1->trigger();
        QCOMPARE(help_section(w.svc.helps.back().topic), QString("contents"));
        Form7->ui.Help1->trigger();
        QCOMPARE(help_section(w.svc.helps.back().topic), QString("peak-window"));
        QVERIFY(w.svc.errors.isEmpty());
    }

    // Every control of every window that takes the focus: F1 opens the section of the place
    // it sits in when it or a container has a help context, and nothing otherwise.
    void f1_on_every_control_opens_the_section_of_its_place() {
        World w;
        w.start();
        // Peaks and a profile loaded: their panels stay shown through every command.
        peaks.peak_count = profile.profile_count = 1;
        peaks.peak_lambda = profile.profile_lambda = 1.5418;
        profile.profile_file_name = "/data/quartz.raw";
        form1->show();
        QSet<QWidget*> pressed_on;
        QStringList wrong;
        const auto press_all = [&](QWidget* window) {
            QApplication::setActiveWindow(window);
            const QList<QWidget*> controls = window->findChildren<QWidget*>();
            // Hidden panels too; the pages of the main window stay as the page frame shows them.
            for (QWidget* c : controls)
                if (!c->objectName().isEmpty() && !c->objectName().startsWith("qt_") &&
                    !qobject_cast<QStackedWidget*>(c->parentWidget()))
                    c->show();
            for (QWidget* c : controls) {
                if (c->focusPolicy() == Qt::NoFocus || !c->isVisible() || !c->isEnabled()) continue;
                if (c->isWindow()) continue;  // pop-up menus
                c->setFocus();
                if (QApplication::focusWidget() != c) continue;  // a focus proxy; its target is in the list
                const std::size_t before = w.svc.helps.size();
                QTest::keyClick(c, Qt::Key_F1);
                const QString got = w.svc.helps.size() == before ? QString() : help_section(w.svc.helps.back().topic);
                pressed_on << c;
                const QString want = expected_section(window, c);
                if (got != want)
                    wrong << QString("%1/%2: got '%3', want '%4'").arg(window->objectName(), path_of(c), got, want);
            }
        };
        for (QWidget* page : {form1->TabSheet1, form1->TabSheet2, form1->TabSheet3, form1->TabSheet4}) {
            form1->ui.PageControl1->setCurrentWidget(page);
            press_all(form1);
        }
        for (QWidget* window : {static_cast<QWidget*>(form6), static_cast<QWidget*>(Form7),
                                static_cast<QWidget*>(flilambda), static_cast<QWidget*>(fconditions),
                                static_cast<QWidget*>(fabout)}) {
            window->show();
            press_all(window);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("\n")));
        // Every named control that takes the focus was pressed on.
        QStringList missed;
        for (QWidget* window : {static_cast<QWidget*>(form1), static_cast<QWidget*>(form6),
                                static_cast<QWidget*>(Form7), static_cast<QWidget*>(flilambda),
                                static_cast<QWidget*>(fconditions), static_cast<QWidget*>(fabout)})
            for (QWidget* c : window->findChildren<QWidget*>())
                if (!c->objectName().isEmpty() && !c->objectName().startsWith("qt_") && !c->isWindow() &&
                    c->focusPolicy() != Qt::NoFocus && !pressed_on.contains(c->focusProxy() ? c->focusProxy() : c))
                    missed << window->objectName() + "/" + path_of(c);
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(", ")));
        QVERIFY(w.svc.errors.isEmpty());
    }
};

TORVAN_UI_TEST(HelpTest);

}  // namespace torvan::uitest

#include "test_help.moc"
