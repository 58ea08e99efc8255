// Window tests: scripted services (no modal loop ever runs), a temporary current directory,
// fresh working data and fresh windows for every test.
#pragma once
#include <QAbstractEventDispatcher>
#include <QDir>
#include <QObject>
#include <QStringList>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <optional>
#include <vector>

#include "help_topics.h"
#include "main_window.h"
#include "refinement_driver.h"
#include "refinement_page.h"
#include "services.h"
#include "torvan_api.h"
#include "windows.h"
#include "working_data.h"

namespace torvan::uitest {

struct HelpCall {
    QString file;
    int topic;  // help_topics.h
};

class ScriptedServices final : public Services {
public:
    QStringList errors, infos, questions, reports;
    std::vector<HelpCall> helps;
    std::deque<Answer> answers;             // next answers to ask(); Cancel when empty
    std::deque<FileDialog> dialog_results;  // accepted dialogs; cancelled when empty
    std::vector<FileDialog> dialogs_seen;

    void error(const QString& t) override { errors << t; }
    void info(const QString& t) override { infos << t; }
    Answer ask(const QString& t) override {
        questions << t;
        if (answers.empty()) return Answer::cancel;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    bool open_file(FileDialog& d) override { return dialog(d); }
    bool save_file(FileDialog& d) override { return dialog(d); }
    void open_report(const QString& p) override { reports << p; }
    void help(const QString& f, int c) override { helps.push_back({f, c}); }

private:
    bool dialog(FileDialog& d) {
        dialogs_seen.push_back(d);
        if (dialog_results.empty()) return false;
        d = dialog_results.front();
        dialog_results.pop_front();
        return true;
    }
};

// One test's world. Files to find at start go into dir() before start().
class World {
public:
    World() : old_cwd_(QDir::currentPath()) {
        QDir::setCurrent(dir_.path());
        reset_working_data();
        refinement_library = &calcul;
        set_services(&svc);
    }
    ~World() {
        destroy_windows();
        set_services(nullptr);
        refinement_library = &calcul;
        QDir::setCurrent(old_cwd_);
    }
    void start() { create_windows(); }
    std::filesystem::path dir() const { return std::filesystem::path(dir_.path().toStdString()); }
    ScriptedServices svc;

private:
    QString old_cwd_;
    QTemporaryDir dir_;
};

// Until nothing is left to do: the repaints queued, and those queued in turn by what runs
// then (a view laying itself out on a timer). Bounded, should anything keep queueing work.
inline void settle() {
    QCoreApplication::sendPostedEvents();
    for (int round = 0; round < 100 && QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
         ++round) {
    }
}

// The whole content of a file, byte for byte; empty when it cannot be read.
inline std::string file_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A file dialog the user accepted on `p`, with the filter at `filter_index`.
inline FileDialog chosen(const std::filesystem::path& p, int filter_index = 1) {
    FileDialog d;
    d.file_name = QString::fromStdString(p.string());
    d.filter_index = filter_index;
    return d;
}

// What the library does with its report, for stand-ins of it: a new file takes the name.
inline void write_report_as_the_library_does() {
    std::ofstream(".torvan.out.new") << "report\r\n";
    std::filesystem::rename(".torvan.out.new", torvan_api::kReportName);
}

// Runs the application's event loop until the program ends it: its exit code, or nullopt when
// it was still running after five seconds.
inline std::optional<int> run_until_the_program_ends() {
    QTimer watchdog;
    bool timed_out = false;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timed_out = true;
        QApplication::exit(7);
    });
    watchdog.start(5000);
    const int rc = QApplication::exec();
    if (timed_out) return std::nullopt;
    return rc;
}

template <typename T>
T* control(QObject* window, const char* name) {
    return window ? window->findChild<T*>(name) : nullptr;
}

// Test classes register themselves; the test main runs each in turn.
using Factory = std::function<QObject*()>;
std::vector<Factory>& registry();
struct Register {
    explicit Register(Factory f) { registry().push_back(std::move(f)); }
};
#define TORVAN_UI_TEST(Class) \
    static ::torvan::uitest::Register register_##Class([] { return static_cast<QObject*>(new Class); })

}  // namespace torvan::uitest
