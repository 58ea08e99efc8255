/*
 * Keeps one current set of UI hooks, by default one that writes to stderr, and passes show_error
 * and show_info to it. The default adds an "Error: " prefix to errors and ignores busy changes.
 */
#include "user_hooks.h"

#include <cstdio>

namespace torvan {
namespace {

struct StderrHooks final : UiHooks {
    void show_error(const std::string& text) override { std::fprintf(stderr, "Error: %s\n", text.c_str()); }
    void show_info(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void set_busy(bool) override {}
};

StderrHooks default_hooks;
UiHooks* current = &default_hooks;

}  // namespace

// nullptr falls back to the default, so current is never null and ui_hooks can dereference it
// without a check.
void set_ui_hooks(UiHooks* hooks) { current = hooks ? hooks : &default_hooks; }
UiHooks& ui_hooks() { return *current; }
void show_error(const std::string& text) { current->show_error(text); }
void show_info(const std::string& text) { current->show_info(text); }

}  // namespace torvan
