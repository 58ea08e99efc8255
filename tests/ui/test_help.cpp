// Help: the document shipped with the program, opened at the section of each help context,
// found beside the program when the start directory has none, a clear message when it is
// nowhere; and F1 from the windows that have help contexts.
#include <QAbstractButton>
#include <QFile>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBrowser>

#include "diagram_window.h"
#include "harness.h"
#include "help_viewer.h"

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

}  // namespace

class HelpTest : public QObject {
    Q_OBJECT
private slots:
    void every_link_and_section_of_the_document_exists() {
        const QString html = QString::fromUtf8(file_bytes(kHelpSource));
        QVERIFY(!html.isEmpty());
        QSet<QString> anchors;
        for (const auto& m : QRegularExpression(R"re(<a name="([^"]+)")re").globalMatch(html)) anchors << m.captured(1);
        for (int context = 1; context <= 5; ++context) QVERIFY2(anchors.contains(help_section(context)), qPrintable(help_section(context)));
        for (const auto& m : QRegularExpression(R"re(href="#([^"]+)")re").globalMatch(html))
            QVERIFY2(anchors.contains(m.captured(1)), qPrintable(m.captured(1)));
    }

    void the_build_puts_the_document_beside_the_program() {
        QCOMPARE(file_bytes(TORVAN_PROGRAM_DIR "/torvan2.html"), file_bytes(kHelpSource));
    }

    void each_context_opens_the_document_at_its_section() {
        World w;
        close_help_window();
        QVERIFY(QFile::copy(kHelpSource, QString::fromStdString((w.dir() / "torvan2.html").string())));
        const QString file = QString::fromStdString((w.dir() / "torvan2.html").string());
        QtServices real;
        real.program_dir = QString::fromStdString(w.dir().string());
        // In the document's order, so each section lies further down than the one before.
        const struct {
            int context;
            const char* section;
        } cases[] = {{1, "contents"}, {3, "main-window"}, {4, "measured-reflections"}, {5, "selection"}, {2, "zero-shift"}};
        int last_position = -1;
        for (const auto& c : cases) {
            real.help(file, c.context);
            QTextBrowser* v = help_window();
            QVERIFY(v && v->isVisible());
            QCOMPARE(v->source().toLocalFile(), file);
            QCOMPARE(v->source().fragment(), QString(c.section));
            const int position = v->verticalScrollBar()->value();
            QVERIFY2(position > last_position, c.section);
            last_position = position;
            if (c.context == 4) v->grab().save(TORVAN_BINARY_DIR "/ui-help.png");
        }
        QVERIFY(w.svc.errors.isEmpty());
        real.help(file, 0);  // no context of its own: the contents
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
        real.help(QString::fromStdString((w.dir() / "torvan2.html").string()), 4);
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
        real.help(start + "/torvan2.html", 1);
        QCOMPARE(w.svc.errors, QStringList({"The help file torvan2.html is missing: it is neither in " + start +
                                            " nor beside the program in " + program.path() + "."}));
        QVERIFY(!help_window());
    }

    void f1_opens_the_context_of_the_control_or_its_window() {
        World w;
        w.start();
        const QString file = QString::fromStdString(work_values.start_dir) + "/torvan2.html";
        form1->show();
        form1->ui.Panel10->show();
        // Page 1 (context 4), the zero-shift panel (2), the Diagram window with and without a
        // focused control (3).
        form1->ui.PageControl1->setCurrentWidget(form1->TabSheet1);
        QApplication::setActiveWindow(form1);
        form1->page1.radiogroup1_1->setFocus();
        QTest::keyClick(form1->page1.radiogroup1_1, Qt::Key_F1);
        form1->ui.RadioGroup2_0->setFocus();
        QTest::keyClick(form1->ui.RadioGroup2_0, Qt::Key_F1);
        form6->show();
        QApplication::setActiveWindow(form6);
        form6->ui.Edit4->setFocus();
        QTest::keyClick(form6->ui.Edit4, Qt::Key_F1);
        form6->ui.Edit4->clearFocus();
        QVERIFY(!QApplication::focusWidget());
        form1->help_on_focus();
        QCOMPARE(w.svc.helps.size(), std::size_t(4));
        const int expected[] = {4, 2, 3, 3};
        for (std::size_t i = 0; i < 4; ++i) {
            QCOMPARE(w.svc.helps[i].context, expected[i]);
            QCOMPARE(w.svc.helps[i].file, file);
        }
    }
};

TORVAN_UI_TEST(HelpTest);

}  // namespace torvan::uitest

#include "test_help.moc"
