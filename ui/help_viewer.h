// The program's help: one HTML document, shown in a window of its own at the section that
// belongs to a help context.
#pragma once
#include <QString>

class QTextBrowser;

namespace torvan {

inline constexpr const char* kHelpFileName = "torvan2.html";

// The section (anchor) of the help document for a help context: 1 the contents, 2 the
// angular shift mode, 3 the main window, 4 the measured reflections, 5 the selection.
// Any other context opens the contents.
QString help_section(int context);

// Shows the document `file` (an absolute path) at the section of `context`, in the help
// window, which is made on first use and kept until the user closes it.
void show_help_document(const QString& file, int context);

// The help window, or nullptr while none is open.
QTextBrowser* help_window();

}  // namespace torvan
