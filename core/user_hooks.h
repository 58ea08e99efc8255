// The core's only ways to reach the user: an error box, an information message
// and the hourglass cursor. The windows install Qt versions; tests install a recorder.
#pragma once
#include <string>

namespace torvan {

struct UiHooks {
    virtual ~UiHooks() = default;
    virtual void show_error(const std::string& text) = 0;
    virtual void show_info(const std::string& text) = 0;
    virtual void set_busy(bool busy) = 0;
};

// Installs `hooks` (not owned; nullptr restores the default, which writes to stderr).
void set_ui_hooks(UiHooks* hooks);
UiHooks& ui_hooks();

// A modal error box with the text and one OK button; the caller then stops its action.
void show_error(const std::string& text);
// An information message (after a file was written).
void show_info(const std::string& text);

// Shows the hourglass for its lifetime, whichever way the action ends.
class BusyCursor {
public:
    BusyCursor() { ui_hooks().set_busy(true); }
    ~BusyCursor() { ui_hooks().set_busy(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace torvan
