#include "help_viewer.h"

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace torvan {
namespace {
QPointer<QTextBrowser> viewer;
}

QString help_section(int context) {
    switch (context) {
        case 2: return "zero-shift";
        case 3: return "main-window";
        case 4: return "measured-reflections";
        case 5: return "selection";
        default: return "contents";
    }
}

void show_help_document(const QString& file, int context) {
    if (!viewer) {
        viewer = new QTextBrowser;
        viewer->setObjectName("HelpWindow");
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->setWindowTitle("TORVAN Help");
        viewer->resize(620, 640);
    }
    viewer->show();  // laid out before it scrolls to the section
    QUrl url = QUrl::fromLocalFile(file);
    url.setFragment(help_section(context));
    viewer->setSource(url, QTextDocument::HtmlResource);
    viewer->raise();
    viewer->activateWindow();
}

QTextBrowser* help_window() { return viewer; }

}  // namespace torvan
