/*
 * Shows the help document in a single help window, which the first call makes. Each call shows,
 * raises and activates it, then scrolls it to the topic's section.
 */
#include "help_viewer.h"

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

#include "help_topics.h"

namespace torvan {
namespace {
// Closing the window deletes it, and this guarded pointer then turns null. The next call then
// builds a new window, and help_window returns nullptr until it does.
QPointer<QTextBrowser> viewer;
}

void show_help_document(const QString& file, int topic) {
    if (!viewer) {
        viewer = new QTextBrowser;
        viewer->setObjectName("HelpWindow");
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->setWindowTitle("TORVAN Help");
        viewer->resize(620, 640);
    }
    viewer->show();  // laid out before it scrolls to the section
    QUrl url = QUrl::fromLocalFile(file);
    url.setFragment(help_section(topic));
    viewer->setSource(url, QTextDocument::HtmlResource);
    viewer->raise();
    viewer->activateWindow();
}

QTextBrowser* help_window() { return viewer; }

}  // namespace torvan
