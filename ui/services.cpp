/*
 * Routes the program's message boxes, file dialogs, report viewing and help through one
 * replaceable Services object, with the Qt implementation as the default. Every message box is
 * built by make_message_box: it is parented on the active window, shows plain text and is widened
 * to fit its title. File dialogs pass the proposed name and a 1-based filter index in through
 * FileDialog, and get the chosen name and index back through it. Once install_qt_ui_hooks runs,
 * QtHooks sends the UiHooks errors and information to the current services and shows busy state as
 * the wait cursor.
 */
#include "services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QUrl>
#include <memory>

#include "help_viewer.h"
#include "user_hooks.h"

namespace torvan {
namespace {

QtServices qt_services;
// services() dereferences this pointer, and set_services maps null back to the Qt object, so it
// never holds null.
Services* current = &qt_services;

QWidget* dialog_parent() { return QApplication::activeWindow(); }

void message_box(QMessageBox::Icon icon, const QString& title, const QString& text) {
    const std::unique_ptr<QMessageBox> box = make_message_box(icon, title, text, QMessageBox::Ok);
    box->exec();
}

// Selects the filter at a 1-based index and reads the chosen index back.
bool run_file_dialog(FileDialog& d, QFileDialog::AcceptMode mode) {
    QFileDialog dlg(dialog_parent(), d.title, d.directory, d.filter);
    dlg.setAcceptMode(mode);
    dlg.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite);  // the commands ask their own question
    const QStringList filters = dlg.nameFilters();
    // An index outside the list, such as 3 with two filters, selects nothing and leaves the
    // dialog's first filter.
    if (d.filter_index >= 1 && d.filter_index <= filters.size()) dlg.selectNameFilter(filters[d.filter_index - 1]);
    if (!d.file_name.isEmpty()) dlg.selectFile(d.file_name);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    d.file_name = QFileInfo(dlg.selectedFiles().first()).absoluteFilePath();
    // indexOf gives -1 for a filter not in the list, which becomes 0 here and is raised to 1 on
    // the next line.
    d.filter_index = static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1;
    if (d.filter_index < 1) d.filter_index = 1;
    return true;
}

struct QtHooks final : UiHooks {
    void show_error(const std::string& text) override { services().error(QString::fromStdString(text)); }
    void show_info(const std::string& text) override { services().info(QString::fromStdString(text)); }
    // Each true pushes a wait cursor and each false pops one. The check on overrideCursor makes an
    // unmatched false do nothing.
    void set_busy(bool busy) override {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
};
QtHooks qt_hooks;

}  // namespace

std::unique_ptr<QMessageBox> make_message_box(QMessageBox::Icon icon, const QString& title, const QString& text,
                                              QMessageBox::StandardButtons buttons) {
    auto box = std::make_unique<QMessageBox>(icon, title, text, buttons, dialog_parent());
    box->setTextFormat(Qt::PlainText);  // file names and titles come from files
    // A window manager elides a title wider than its bar ("E...r"): the box is made at least
    // as wide as the title in a bold title font, its icon and its buttons need.
    QFont bar = QApplication::font();
    bar.setBold(true);
    // A bold title 300 pixels wide gives a minimum width of 300 plus kTitleBarRoom. A spacer
    // spanning every column in a new bottom row enforces it, and only when the box's layout is a
    // grid.
    const int width = QFontMetrics(bar).horizontalAdvance(title) + kTitleBarRoom;
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    return box;
}

Services& services() { return *current; }
// A null pointer puts the Qt services back in place.
void set_services(Services* s) { current = s ? s : &qt_services; }

void install_qt_ui_hooks() { set_ui_hooks(&qt_hooks); }

void QtServices::error(const QString& text) { message_box(QMessageBox::Critical, "Error", text); }
void QtServices::info(const QString& text) { message_box(QMessageBox::Information, "Information", text); }

Answer QtServices::ask(const QString& text) {
    QApplication::beep();
    const std::unique_ptr<QMessageBox> box = make_message_box(
        QMessageBox::Question, "Confirm", text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box->setEscapeButton(QMessageBox::Cancel);
    // Escape is mapped to Cancel, and any result other than Yes or No also counts as cancel.
    switch (box->exec()) {
    case QMessageBox::Yes: return Answer::yes;
    case QMessageBox::No: return Answer::no;
    default: return Answer::cancel;
    }
}

bool QtServices::open_file(FileDialog& dialog) { return run_file_dialog(dialog, QFileDialog::AcceptOpen); }
bool QtServices::save_file(FileDialog& dialog) { return run_file_dialog(dialog, QFileDialog::AcceptSave); }

void QtServices::open_report(const QString& absolute_path) {
    // The report is written; only the viewer is missing, which is no error.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(absolute_path)))
        services().info("The report was written to " + absolute_path +
                        ".\nNo program was found to show it: open it with a text editor.");
}

void QtServices::help(const QString& help_file, int topic) {
    const QFileInfo asked(help_file);
    // An empty program_dir falls back to the executable's directory.
    const QString dir = program_dir.isEmpty() ? QCoreApplication::applicationDirPath() : program_dir;
    const QFileInfo installed(QDir(dir).filePath(asked.fileName()));
    // The path as given is tried first, then the same file name beside the program. Only when both
    // are missing does an error name both directories.
    if (asked.isFile())
        show_help_document(asked.absoluteFilePath(), topic);
    else if (installed.isFile())
        show_help_document(installed.absoluteFilePath(), topic);
    else
        services().error("The help file " + asked.fileName() + " is missing: it is neither in " +
                         asked.absolutePath() + " nor beside the program in " + QDir(dir).absolutePath() + ".");
}

}  // namespace torvan
