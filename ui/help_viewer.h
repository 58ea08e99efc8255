// The program's help: one HTML document, shown in a window of its own at the section that
// belongs to a topic.
#pragma once
#include <QString>

class QTextBrowser;

namespace torvan {

inline constexpr const char* kHelpFileName = "torvan2.html";

// Shows the document `file` (an absolute path) at the section of `topic` (help_topics.h), in
// the help window, which is made on first use and kept until the user closes it.
void show_help_document(const QString& file, int topic);

// The help window, or nullptr while none is open.
QTextBrowser* help_window();

}  // namespace torvan
