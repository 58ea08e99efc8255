// The long runs: seeds played each in a program of its own (a crash under the sanitizers
// ends only that one), a failing sequence printed, shortened by replaying candidates in
// fresh programs, and kept as a regression case.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>

#include "monkey.h"

namespace torvan::monkey {
namespace fs = std::filesystem;
namespace {

// Exit code of a child whose play or replay ended in a failure the program itself reported.
// run_child then takes the signature from the child's FAIL line instead of calling the exit a
// crash.
constexpr int kFailureExit = 3;

// The path counts as one line of numbers, and back.
std::string paths_line(const PathCounts& p) {
    // The fields are written in this fixed order, space-separated, and parse_paths reads them back
    // in the same order. A field added here must be added there at the same place, or every later
    // count is read into the wrong member.
    std::ostringstream out;
    out << p.wavelength_loads << " " << p.refused_generations << " " << p.repairings;
    for (long n : p.refined) out << " " << n;
    for (long n : p.judged) out << " " << n;
    out << " " << p.ill_conditioned << " " << p.unsettled << " " << p.no_fit;
    return out.str();
}

// Reads the fields in the order paths_line writes them. If the line is cut short, filling stops at
// the first missing field.
PathCounts parse_paths(const std::string& line) {
    std::istringstream in(line);
    PathCounts p;
    in >> p.wavelength_loads >> p.refused_generations >> p.repairings;
    for (long& n : p.refined) in >> n;
    for (long& n : p.judged) in >> n;
    in >> p.ill_conditioned >> p.unsettled >> p.no_fit;
    return p;
}

// Prints for the reader of the run. For each system name it prints the refinements that ended
// normally, followed in brackets by how many of those had their fit judged.
void print_paths(const PathCounts& p) {
    std::cout << "paths: loads that changed the wavelength while a list was held " << p.wavelength_loads
              << ", generations refused while a list was held " << p.refused_generations
              << ", re-pairings (pairs kept through a new list) " << p.repairings
              << "\nrefinements ended normally (fit judged) by system:";
    for (std::size_t i = 0; i < system_names.size(); ++i)
        std::cout << " " << system_names[i] << " " << p.refined[i] << " (" << p.judged[i] << ")";
    std::cout << "\nfits not judged: normal equations too ill-conditioned for floats " << p.ill_conditioned
              << ", nine updates from the start not settled " << p.unsettled << ", no fit to judge " << p.no_fit
              << std::endl;
}

// run_child parses this output, so these prefixes are how a child reports to its parent: the
// "played ", "depth ", "paths " and "FAIL " lines. Renaming a prefix silently zeroes that count in
// the parent.
void print_result(const PlayResult& r) {
    std::cout << "played " << r.played << "\ndepth " << r.with_peaks << " " << r.with_reflections << " "
              << r.with_pairs << " " << r.with_refined_cell << " " << r.on_pairs << "\npaths " << paths_line(r.paths)
              << std::endl;
    if (r.failure) std::cout << "FAIL " << r.failure->signature << "\n" << r.failure->detail << std::endl;
}

// Everything the parent learns from one child process. depth holds the five numbers of the child's
// depth line, in the order they are printed.
struct ChildOutcome {
    bool failed = false;
    std::string signature;
    std::string output;  // what the child printed, for the report
    int played = 0;
    std::array<long, 5> depth{};
    PathCounts paths;
    bool setup_error = false;  // the child could not run as asked: nothing of the program
};

// Runs this program with `args` in a process of its own.
ChildOutcome run_child(const QStringList& args, int timeout_ms) {
    QProcess p;
    // Keeping standard error apart means the stdout parse below sees only the program's own report
    // lines. It also means the sanitizer SUMMARY line is searched for only in stderr.
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QCoreApplication::applicationFilePath(), args);
    ChildOutcome o;
    if (!p.waitForStarted()) {
        o.failed = true;
        o.signature = "harness: the child did not start";
        return o;
    }
    const bool finished = p.waitForFinished(timeout_ms);
    // When the child times out it is killed and then waited for again. This reaps the process, so
    // whatever output it produced before the kill can still be read.
    if (!finished) {
        p.kill();
        p.waitForFinished();
    }
    const std::string out = p.readAllStandardOutput().toStdString();
    const std::string err = p.readAllStandardError().toStdString();
    o.output = out + err;
    // Scans stdout line by line. A later played, depth or paths line overwrites an earlier one,
    // but only the first FAIL line sets the signature.
    for (std::size_t at = 0; at < out.size();) {
        std::size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(at, end - at);
        if (line.starts_with("played ")) o.played = std::stoi(line.substr(7));
        if (line.starts_with("depth ")) {
            std::istringstream in(line.substr(6));
            for (long& d : o.depth) in >> d;
        }
        if (line.starts_with("paths ")) o.paths = parse_paths(line.substr(6));
        if (line.starts_with("FAIL ") && o.signature.empty()) o.signature = line.substr(5);
        at = end + 1;
    }
    // The order of these checks matters. A set-up exit is tested first, so it is never counted as
    // a failure. A hang comes next, then any other abnormal end. For example, exit code 3 with a
    // FAIL line keeps the program's signature, while exit code 3 without one, or exit code 1,
    // becomes a crash signature.
    if (finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == kSetupExit) {
        o.setup_error = true;
    } else if (!finished) {
        o.failed = true;
        o.signature = "hang: no end within " + std::to_string(timeout_ms / 1000) + " s";
    } else if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        o.failed = true;
        if (p.exitCode() != kFailureExit || o.signature.empty()) {
            // A crash: the sanitizer's summary line names the fault and its place.
            const std::size_t s = err.find("SUMMARY: ");
            // Takes the text after "SUMMARY: " up to the end of that line, or up to the end of
            // stderr if no newline follows.
            if (s != std::string::npos)
                o.signature = "crash: " + err.substr(s + 9, err.find('\n', s) - s - 9);
            else if (p.exitStatus() != QProcess::NormalExit)
                o.signature = "crash: killed by a signal";
            else
                o.signature = "crash: exit code " + std::to_string(p.exitCode());
        }
    }
    return o;
}

// The steps are written under a fixed name in dir, so each call overwrites the previous candidate.
// Each replay gets 60 s before it counts as a hang.
ChildOutcome replay_in_child(const std::vector<Step>& steps, const fs::path& dir, const char* name,
                             const QString& resolved_out = {}) {
    const fs::path file = dir / name;
    write_case(file, {}, steps);
    QStringList args{"--replay", QString::fromStdString(file.string())};
    if (!resolved_out.isEmpty()) args << "--out" << resolved_out;
    return run_child(args, 60000);
}

}  // namespace

// Removes chunks of steps whose size halves each round, from half the list down to one step. After
// a successful removal the index stays put, so the steps that slid into that place are tried next.
// Whole passes repeat while any removal succeeded. At least one step always remains, because a
// chunk covering the whole list is never tried. For example, with 8 steps the chunks tried are 4,
// 2 and 1.
std::vector<Step> shrink(std::vector<Step> steps, const std::function<bool(const std::vector<Step>&)>& still_fails) {
    bool progress = true;
    while (progress && steps.size() > 1) {
        progress = false;
        for (std::size_t chunk = steps.size() / 2; chunk >= 1; chunk /= 2) {
            for (std::size_t i = 0; i < steps.size() && steps.size() > 1;) {
                const std::size_t n = std::min(chunk, steps.size() - i);
                if (n == steps.size()) break;
                std::vector<Step> candidate(steps.begin(), steps.begin() + static_cast<long>(i));
                candidate.insert(candidate.end(), steps.begin() + static_cast<long>(i + n), steps.end());
                if (still_fails(candidate)) {
                    steps = std::move(candidate);
                    progress = true;
                } else {
                    i += n;
                }
            }
        }
    }
    return steps;
}

// The parent reads this journal back after the child ends, and that is how it learns the steps a
// seed drew, even after a crash.
int run_child_play(uint64_t seed, const QString& journal) {
    std::ofstream j;
    if (!journal.isEmpty()) j.open(journal.toStdString(), std::ios::binary);
    const PlayResult r = play_seed(seed, steps_of_seed(seed), [&](const Step& s) {
        if (j) j << format_step(s) << std::endl;  // flushed: a crash leaves the steps up to it
    });
    print_result(r);
    return r.failure ? kFailureExit : 0;
}

// With resolved_out, writes r.steps, the steps as the replay resolved them. The parent keeps these
// as the case when the replay ends with the same failure.
int run_child_replay(const QString& file, const QString& resolved_out) {
    const PlayResult r = replay(read_case(file.toStdString()));
    if (!resolved_out.isEmpty()) write_case(resolved_out.toStdString(), {}, r.steps);
    print_result(r);
    return r.failure ? kFailureExit : 0;
}

// Plays consecutive seeds from first_seed, each in its own child process, until the time runs out.
// The clock is checked only between seeds, so a run can overrun by up to one child's timeout.
// Returns 1 at the first failing seed, kSetupExit on a set-up error, and 0 otherwise.
int run_for(double seconds, uint64_t first_seed, const fs::path& out_dir, bool verbose) {
    QTemporaryDir tmp;
    const fs::path dir = tmp.path().toStdString();
    const QString journal = QString::fromStdString((dir / "journal.txt").string());
    QElapsedTimer clock;
    clock.start();
    long actions = 0;
    int seeds = 0;
    std::array<long, 5> depth{};
    PathCounts paths;
    auto print_depth = [&] {
        print_paths(paths);
        // The share is integer percent. For example, 37 actions with pairs out of 120 prints 30.
        std::cout << "actions after which there were peaks " << depth[0] << ", calculated reflections " << depth[1]
                  << ", pairs " << depth[2] << ", a refined cell " << depth[3]
                  << "\nactions played with pairs (begun with pairs in memory) " << depth[4] << " of " << actions << " ("
                  << (actions ? 100 * depth[4] / actions : 0) << " %)" << std::endl;
    };
    // Missing test data stops the run before any child starts, so nothing is reported about the
    // program.
    if (const auto missing = missing_testdata()) {
        std::cout << "monkey: set-up error: " << *missing << "; no seed played, nothing of the program tested"
                  << std::endl;
        return kSetupExit;
    }
    std::cout << "monkey: seeds from " << first_seed << " for " << seconds << " s" << std::endl;
    for (uint64_t seed = first_seed; clock.elapsed() < seconds * 1000; ++seed) {
        // Each child opens the same journal anew and truncates it, so after each seed the file
        // holds only that seed's steps. A seed gets ten minutes before it counts as a hang.
        const ChildOutcome o = run_child({"--play", QString::number(seed), "--journal", journal}, 600000);
        ++seeds;
        actions += o.played;
        for (std::size_t i = 0; i < depth.size(); ++i) depth[i] += o.depth[i];
        paths += o.paths;
        std::cout << "seed " << seed << ": " << o.played << " actions" << (o.failed ? ", FAILED" : "") << std::endl;
        // A set-up error ends the whole run. The seed's counts have already been added above.
        if (o.setup_error) {
            std::cout << "monkey: set-up error in seed " << seed << ":\n" << o.output
                      << "monkey: stopped; this says nothing of the program, and no case is kept" << std::endl;
            return kSetupExit;
        }
        const std::vector<Step> steps = read_case(journal.toStdString());
        if (verbose)
            for (const Step& s : steps) std::cout << "    " << format_step(s) << "\n";
        if (!o.failed) continue;

        std::cout << "\n" << o.signature << "\n--- output of seed " << seed << " ---\n" << o.output
                  << "--- the " << steps.size() << " steps of seed " << seed << " ---\n";
        for (const Step& s : steps) std::cout << format_step(s) << "\n";
        std::cout << "--- shortening (every try is a fresh program) ---" << std::endl;
        int tries = 0;
        // A candidate counts as still failing only when it fails with the same signature. This
        // keeps the shortening from drifting onto a different failure.
        const std::vector<Step> shortest = shrink(steps, [&](const std::vector<Step>& c) {
            const ChildOutcome t = replay_in_child(c, dir, "candidate.txt");
            std::cout << "  try " << ++tries << ": " << c.size() << " steps, " << (t.failed ? t.signature : "passes")
                      << std::endl;
            return t.failed && t.signature == o.signature;
        });
        // The answers the dialogs chose, written out, so the case reads as what happened.
        const QString resolved = QString::fromStdString((dir / "resolved.txt").string());
        // One more replay of the shortest steps, this time asking the child to write out the
        // resolved steps.
        const ChildOutcome last = replay_in_child(shortest, dir, "shortest.txt", resolved);
        // A crash ends the replay before it writes them: then the steps stay as drawn.
        const std::vector<Step> kept =
            !last.signature.starts_with("crash") && last.signature == o.signature ? read_case(resolved.toStdString()) : shortest;
        // The case is named by its seed. Its header records the original and shortened step counts
        // and the signature.
        fs::create_directories(out_dir);
        const fs::path case_file = out_dir / ("seed-" + std::to_string(seed) + ".txt");
        write_case(case_file,
                   {"seed " + std::to_string(seed) + ", " + std::to_string(steps.size()) + " steps shortened to " +
                        std::to_string(kept.size()),
                    o.signature},
                   kept);
        std::cout << "\nFAILED: seed " << seed << ": " << o.signature << "\nshortened to " << kept.size()
                  << " steps, kept as " << case_file.string() << ":\n";
        for (const Step& s : kept) std::cout << "  " << format_step(s) << "\n";
        // Only the first failing seed is shortened and kept. The summary covers the seeds played
        // up to and including it.
        std::cout << "monkey: " << seeds << " seeds, " << actions << " actions played" << std::endl;
        print_depth();
        return 1;
    }
    // Reached only when the time ran out with every seed passing.
    std::cout << "monkey: " << seeds << " seeds, " << actions << " actions played, no new failure" << std::endl;
    print_depth();
    return 0;
}

}  // namespace torvan::monkey
