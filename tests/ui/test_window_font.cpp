// The windows' font, and what the windows built so far show whole at their given sizes.
#include <QFontInfo>
#include <QTabWidget>

#include "diagram_window.h"
#include "font_config_early.h"

#include "harness.h"
#include "text_fit.h"
#include "window_font.h"

namespace torvan::uitest {

class WindowFontTest : public QObject {
    Q_OBJECT
private slots:
    void the_windows_use_an_11_pixel_sans_serif() {
        World w;
        w.start();
        const QFontInfo info(form1->font());
        // scripts/setup installs it; another family would change every width measured here.
        QCOMPARE(info.family(), QString("Liberation Sans"));
        QCOMPARE(info.pixelSize(), 11);
        QCOMPARE(QFontInfo(form6->font()).pixelSize(), 11);
    }

    // The start reads the font configuration on a thread of its own; read again where one is
    // loaded it changes nothing, and a reading not waited for is waited for when it goes.
    void an_early_font_configuration_changes_no_font() {
        { const FontConfigReading unwaited; }
        FontConfigReading reading;
        reading.wait();
        World w;
        w.start();
        const QFontInfo info(form1->font());
        QCOMPARE(info.family(), QString("Liberation Sans"));
        QCOMPARE(info.pixelSize(), 11);
    }

    void every_caption_of_the_main_window_is_whole() {
        World w;
        w.start();
        form1->show();
        auto* pages = control<QTabWidget>(form1, "PageControl1");
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            const QStringList cut = cut_captions(form1);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        }
    }
};

TORVAN_UI_TEST(WindowFontTest);

}  // namespace torvan::uitest

#include "test_window_font.moc"
