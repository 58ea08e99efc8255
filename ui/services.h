// Everything modal or external the windows do goes through here, so tests can script it:
// message boxes, the Yes/No/Cancel question, file dialogs, the report viewer and help.
#pragma once
#include <QMessageBox>
#include <QString>
#include <memory>

namespace torvan {

enum class Answer { yes, no, cancel };

// One open or save dialog: what it starts with and, when accepted, what was chosen.
struct FileDialog {
    QString title;
    QString filter;        // "Bruker (*.dif);;All files (*)"
    int filter_index = 1;  // 1-based, in and out
    QString file_name;     // in: proposed name; out: the chosen absolute path
    QString directory;     // where the dialog opens (empty: the current directory)
};

class Services {
public:
    virtual ~Services() = default;
    virtual void error(const QString& text) = 0;
    virtual void info(const QString& text) = 0;
    // A beep, then the question with Yes, No and Cancel; closing the box is Cancel.
    virtual Answer ask(const QString& text) = 0;
    virtual bool open_file(FileDialog& dialog) = 0;
    virtual bool save_file(FileDialog& dialog) = 0;
    // Shows a text file (an absolute path) in the desktop's viewer; never through a shell.
    virtual void open_report(const QString& absolute_path) = 0;
    // Opens the help document at the section of a topic (help_topics.h).
    virtual void help(const QString& help_file, int topic) = 0;
};

// The installed services (the Qt ones unless a test installed others).
Services& services();
// Installs `s` (not owned); nullptr goes back to the Qt services.
void set_services(Services* s);

// The real dialogs and boxes.
class QtServices final : public Services {
public:
    void error(const QString& text) override;
    void info(const QString& text) override;
    Answer ask(const QString& text) override;
    bool open_file(FileDialog& dialog) override;
    bool save_file(FileDialog& dialog) override;
    void open_report(const QString& absolute_path) override;
    // `help_file`, or else the copy installed beside the program; a message when neither is there.
    void help(const QString& help_file, int topic) override;
    QString program_dir;  // where the installed copy is; empty: the program's own folder
};

// What a window manager's title bar takes beside the title: the window's icon, three
// buttons and the bar's margins.
inline constexpr int kTitleBarRoom = 120;

// A box with plain text, wide enough for its whole title in the title bar.
std::unique_ptr<QMessageBox> make_message_box(QMessageBox::Icon icon, const QString& title, const QString& text,
                                              QMessageBox::StandardButtons buttons);

// Routes the core's error box, messages and hourglass to the services and the Qt cursor.
void install_qt_ui_hooks();

}  // namespace torvan
