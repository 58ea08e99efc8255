// One run of the program under random user actions: the table of actions, how each is drawn
// and played through the real controls, and the checks after it.
//
// A row of the table finds what the user could reach now (visible, enabled controls of the
// visible windows), so a new window's buttons, boxes, grids and pictures are played as soon
// as they exist. A new kind of control, or a command that is not a control, is a new row.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <map>

#include "monkey.h"
#include "plot_picture.h"
#include "services.h"
#include "ui/harness.h"
#include "working_data.h"

namespace torvan::monkey {
namespace fs = std::filesystem;
namespace {

// ---------------------------------------------------------------- controls by path

bool is_popup(const QWidget* w) { return w->windowType() == Qt::Popup; }

// The program's windows the user can reach now.
std::vector<QWidget*> user_windows() {
    // Sorting by object name makes the order of the list, and so what a pick from the same Rng
    // state lands on, independent of the order in which Qt happens to list its top-level widgets.
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !is_popup(w) && !w->objectName().isEmpty()) out.push_back(w);
    std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) { return a->objectName() < b->objectName(); });
    return out;
}

// Unlike user_windows this does not require the window to be visible, so callers that need a shown
// window (activate, close, resize) check isVisible themselves; with two windows of one name the
// first that Qt lists wins.
QWidget* window_named(const std::string& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!is_popup(w) && w->objectName().toStdString() == name) return w;
    return nullptr;
}

// "Window:Name" for a control whose name is unique in its window, otherwise its parent's path
// and "/Class#n", n counting the parent's children of that class.
std::string path_of(QWidget* w) {
    // Example: a uniquely named "Edit34" in window "Tform1" gives "Tform1:Edit34", while the
    // second unnamed QLineEdit under a uniquely named panel gives "Tform1:Panel/QLineEdit#1". The
    // recursion ends at the window, which returns its bare name. Class matching is exact, so
    // subclasses are not counted among the siblings.
    QWidget* top = w->window();
    if (w == top) return top->objectName().toStdString();
    // The uniqueness test searches the whole window recursively, which is the same search
    // find_path uses to resolve the name again.
    if (!w->objectName().isEmpty() && top->findChildren<QWidget*>(w->objectName()).size() == 1)
        return top->objectName().toStdString() + ":" + w->objectName().toStdString();
    QWidget* parent = w->parentWidget();
    int n = 0;
    // n counts only earlier widget siblings of exactly this class, so it is the control's 0-based
    // position among them.
    for (QObject* o : parent->children()) {
        if (o == w) break;
        if (o->isWidgetType() && std::string(o->metaObject()->className()) == w->metaObject()->className()) ++n;
    }
    return path_of(parent) + "/" + w->metaObject()->className() + "#" + std::to_string(n);
}

// Inverse of path_of: it splits at the last '/', resolves the parent recursively, then returns the
// nth widget child of exactly that class, where the n-- == 0 test makes n 0-based. A segment
// without '#' gives null, and a non-numeric count makes std::stoi throw.
QWidget* find_path(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        QWidget* parent = find_path(path.substr(0, slash));
        if (!parent) return nullptr;
        const std::string seg = path.substr(slash + 1);
        const std::size_t hash = seg.rfind('#');
        if (hash == std::string::npos) return nullptr;
        const std::string cls = seg.substr(0, hash);
        int n = std::stoi(seg.substr(hash + 1));
        for (QObject* o : parent->children())
            if (o->isWidgetType() && o->metaObject()->className() == cls && n-- == 0) return static_cast<QWidget*>(o);
        return nullptr;
    }
    // With no '/', the text before ':' is the window name. With no ':' at all, the window itself
    // is returned.
    const std::size_t colon = path.find(':');
    QWidget* top = window_named(path.substr(0, colon));
    if (!top || colon == std::string::npos) return top;
    const auto found = top->findChildren<QWidget*>(QString::fromStdString(path.substr(colon + 1)));
    // A name that now matches zero or several controls yields null, so a step recorded against a
    // control that has since gained a namesake no longer applies.
    return found.size() == 1 ? found.first() : nullptr;
}

// Qt's own helpers (the menu bar's overflow button) are no part of the program.
bool reachable(const QWidget* w) {
    // This is null-tolerant and also requires the control's window to be visible, so controls of
    // hidden windows are never drawn or played.
    return w && w->isVisible() && w->isEnabled() && w->window()->isVisible() && !w->objectName().startsWith("qt_menubar");
}

template <typename T>
std::vector<T*> reachable_controls() {
    std::vector<T*> out;
    for (QWidget* top : user_windows())
        for (QWidget* w : top->findChildren<QWidget*>())
            if (auto* t = dynamic_cast<T*>(w); t && reachable(w)) out.push_back(t);
    return out;
}

template <typename T>
T* reachable_at(const std::string& path) {
    auto* t = dynamic_cast<T*>(find_path(path));
    return t && reachable(t) ? t : nullptr;
}

void settle() {
    // A handler run in one round can post further events or deletions, so three rounds let such
    // short chains finish before the next step looks for controls or the checks read the data.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        // Deferred deletions are dispatched by their own event type here, so widgets scheduled for
        // deletion are gone before controls are searched again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// What a click into a window does first: the window comes to the front and is activated.
void touch(QWidget* w) {
    QWidget* win = w->window();
    // An already active window is left alone, so no activation handlers run and no settle happens.
    if (QApplication::activeWindow() == win) return;
    // Both calls are made so that QApplication::activeWindow reports the window at once. The
    // settle then runs the activation handlers, which may hide or refill controls; this is why
    // callers test reachable again after touch.
    win->activateWindow();
    QApplication::setActiveWindow(win);
    settle();
}

// Only a QMenu counts as an open popup, so any other kind of popup does not block the rows that
// require no_popup.
QMenu* open_popup() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

std::string popup_path(QMenu* m) {
    // The key is the owner window's name, ':' and the menu's name; a menu without a parent gives
    // ":" followed by its name. The popup row compares this key to check that the same menu is
    // still open when the step is played.
    QWidget* owner = m->parentWidget() ? m->parentWidget()->window() : nullptr;
    return (owner ? owner->objectName().toStdString() : std::string()) + ":" + m->objectName().toStdString();
}

// Once form1 is gone or hidden, draw returns nothing and play returns false, which ends a seed's
// sequence.
bool program_running() { return form1 && form1->isVisible(); }

// ---------------------------------------------------------------- texts typed

const std::map<std::string, std::vector<const char*>, std::less<>> kSoundTexts = {
    {"edit1", {"4.1569", "3.749", "5.4309", "4", "3.2498", "5.75"}},
    {"edit2", {"4.1569", "3.749", "7.97", "3.2498"}},
    {"edit3", {"4.1569", "5.2066", "9.514", "4.96"}},
    {"edit4", {"90", "55.3", "91.7"}},
    {"edit5", {"90", "101.5", "104.9"}},
    {"edit6", {"90", "120", "89.8"}},
    {"edit7", {"1.5406", "1.54056", "1.5418", "0.7093", "1.7902", "1.93735"}},
    {"Edit34", {"1.5406", "1.54056", "1.5418", "0.7107", "1.7902", "1.93735"}},
    {"Edit30", {"10", "5", "20", "0", "2"}},
    {"Edit31", {"80", "90", "60", "150", "179"}},
    {"Edit26", {"0.1", "0.05", "0.3", "1", "0.01"}},
    {"Edit29", {"0", "0.01", "-0.02"}},
    {"StringGrid3", {"1 0 0", "1 1 0", "1 1 1", "2 0 0", "2 1 1", "-1 1 0", "0 0 0"}},  // indices of a pair
    {"StringGrid2", {"21.36", "30.39", "37.44", "43.51", "49.0", "100", "10.5"}},         // peaks, intensities
    {"Edit57", {"1.5406", "1.5418", "0.7107"}},
};

// Built once as a function-local static. The texts probe number parsing at its edges: empty input,
// overflow and underflow, non-finite words, wrong separators, stray whitespace and signs, very
// long digit runs, hex and partial exponents, and grid-style index triples with large or wrong
// counts.
const std::vector<std::string>& odd_texts() {
    static const std::vector<std::string> t = {
        "", "1e999", "-1e999", "nan", "inf", "-0", "0", "1,5", "1.5.5", " 2", "2 ", "+3", "1e308", "-1e308",
        "1e-320", "99999999999999999999", std::string(300, '9'), std::string(1500, '7'), "abc", "\xEF\xBC\x91",
        "\xD9\xA3", "\xC2\xBD", "0x10", "1e", "-", ".", "1 2 3 4", "\t5", "32767 32767 32767", "-32768 0 0",
        "99999 0 0", "1 1", "1.5 0 0"};
    return t;
}

std::string draw_text(Rng& r, const std::string& key) {
    // A control listed in kSoundTexts mostly gets one of its plausible values, chosen by
    // r.chance(65). Any other control goes straight to the random number or the odd texts.
    if (auto it = kSoundTexts.find(key); it != kSoundTexts.end() && r.chance(65)) return r.pick(it->second);
    // The fraction is appended without zero padding, so "12." plus a draw of 7 gives "12.7";
    // fractions such as .007 are never drawn by this branch.
    if (r.chance(15)) return std::to_string(r.between(-5, 200)) + (r.chance(50) ? "." + std::to_string(r.below(1000)) : "");
    return r.pick(odd_texts());
}

// Typed as keys: ASCII through key codes, anything else as the text of a key event.
void type_text(QWidget* w, const std::string& text) {
    // The string is walked as UTF-16 code units, so a character outside the basic plane is sent as
    // two separate key events, one per surrogate half.
    for (QChar ch : QString::fromStdString(text)) {
        // Only printable ASCII goes through keyClick with a char, which Qt maps to a key code.
        // Tab, other control characters and non-ASCII characters are sent as Key_unknown carrying
        // the text, so a "\t" inside a text does not move the focus.
        if (ch.unicode() >= 0x20 && ch.unicode() < 0x7F)
            QTest::keyClick(w, static_cast<char>(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void select_all_and_type(QWidget* box, const std::string& text) {
    // Ctrl+A selects the whole contents first, so the typed text replaces them instead of being
    // inserted at the cursor.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // An empty text deletes the selection, which leaves the box empty; typing nothing would leave
    // it unchanged.
    if (text.empty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        type_text(box, text);
}

const std::map<std::string, Qt::Key, std::less<>> kKeys = {
    {"tab", Qt::Key_Tab},   {"backtab", Qt::Key_Backtab}, {"enter", Qt::Key_Return}, {"escape", Qt::Key_Escape},
    {"up", Qt::Key_Up},     {"down", Qt::Key_Down},       {"space", Qt::Key_Space},  {"f1", Qt::Key_F1},
    {"delete", Qt::Key_Delete}};

void press_key(const std::string& name) {
    // An unknown key name is ignored without any event, but the step still counts as applied.
    const auto it = kKeys.find(name);
    if (it == kKeys.end()) return;
    // The target falls back from the focus widget to the active window and then to form1, so a key
    // press always has a receiver.
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    if (!target) target = form1;
    // Backtab is sent with Shift, as a real keyboard produces it.
    if (it->second == Qt::Key_Backtab)
        QTest::keyClick(target, Qt::Key_Backtab, Qt::ShiftModifier);
    else
        QTest::keyClick(target, it->second);
}

Qt::MouseButton button_of(const std::string& s) {
    // Any other string, an empty one included, gives the left button.
    return s == "right" ? Qt::RightButton : s == "middle" ? Qt::MiddleButton : Qt::LeftButton;
}

// A missing argument reads as 0 or as empty. A non-numeric one makes std::stoi throw, and
// Session::play rethrows that after clearing its own state.
int arg_int(const Step& s, std::size_t i) { return i < s.args.size() ? std::stoi(s.args[i]) : 0; }
std::string arg(const Step& s, std::size_t i) { return i < s.args.size() ? s.args[i] : std::string(); }

// ---------------------------------------------------------------- the table

struct Expectation {
    std::string signature, detail;
};

// One kind of user action. Its weight is relative to the weights of the rows enabled at that
// moment, and enabled is asked again at every draw.
struct Row {
    const char* name;
    int weight;
    std::function<bool()> enabled;
    std::function<Step(Rng&)> draw;     // only when enabled
    // A false result makes the drivers skip the step without running the checks; the step stays in
    // the record.
    std::function<bool(Step&)> play;    // false: the step no longer applies
};

// Every row that acts on controls needs both conditions. With a menu open, only the popup and
// dismiss rows can be drawn.
bool no_popup() { return program_running() && !open_popup(); }

// Collects the leaf commands of every main window's menu bar. Submenus are walked recursively, so
// an action that only opens a submenu is never drawn itself; disabled, hidden, unnamed and
// separator actions are left out.
std::vector<QAction*> menu_commands() {
    std::vector<QAction*> out;
    std::function<void(QMenu*)> walk = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->menu())
                walk(a->menu());
            else if (!a->isSeparator() && a->isEnabled() && a->isVisible() && !a->objectName().isEmpty())
                out.push_back(a);
        }
    };
    for (QWidget* top : user_windows())
        if (auto* mw = qobject_cast<QMainWindow*>(top))
            for (QAction* a : mw->menuBar()->actions())
                if (a->menu()) walk(a->menu());
    return out;
}

// How often a command or button comes up against the others (1 when not named): the ones
// that lead deeper into the work (a cell, the reflections, the pairs, a refinement) more
// often, those that end the program seldom, so that sequences go deep and run long. A cell
// import drops every pair, so it comes up less often than the pairing and "Compute": the
// seeds that open with pairs keep them for a while.
const std::map<std::string, int, std::less<>> kFavoured = {
    {"TORVANFilecry1", 2},        {"CSIformt1", 3},           {"XFITFormat1", 5},
    {"SiemensFormatraw1", 4},     {"WINFITFormatdat1", 2},    {"RietveldFormatdat1", 3},
    {"CPIFormatcpi1", 3},         {"Tform1:BitBtn2", 4},      {"Tform1:Color95Button9", 10},
    {"Tform1:Color95Button10", 8}, {"Tform1:Color95Button15", 2}, {"Tflilambda:BitBtn8", 4},
    {"Tform1:Color95Button2", 3},
    // Loads of peaks and profiles in other wavelengths, "Change" and a typed start wavelength
    // while lists and pairs are held: the lists are generated again and the pairs re-paired.
    {"SiemensFormatdif1", 5},     {"Tform1:BitBtn12", 3},     {"Tform1:Edit34", 3},
    {"Exit1", 0},                 {"Quitter1", 0}};

// Menu commands are keyed by their bare object name and widgets by their path. This is why
// kFavoured holds "XFITFormat1" next to "Tform1:BitBtn2".
std::string favour_key(const QAction* a) { return a->objectName().toStdString(); }
std::string favour_key(QWidget* w) { return path_of(w); }

// Precondition: all is non-empty, which every caller's enabled test ensures. An unlisted item
// weighs 4 and a listed one weighs 4 times its entry. Example: button "Tform1:Color95Button9" (10)
// and two unlisted buttons weigh 40, 4 and 4; x drawn below 48 picks the first when x < 40, the
// second for 40..43 and the third for 44..47.
template <typename T>
T* pick_favoured(Rng& r, const std::vector<T*>& all) {
    auto weight = [](T* o) {
        const auto it = kFavoured.find(favour_key(o));
        return it == kFavoured.end() ? 4 : 4 * it->second;
    };
    int total = 0;
    for (T* o : all) total += weight(o);
    // Now and then even a command of weight 0 comes up: the program's end is a path too.
    if (total == 0 || r.chance(1)) return r.pick(all);
    int x = r.below(total);
    for (T* o : all) {
        if (x < weight(o)) return o;
        x -= weight(o);
    }
    return all.back();
}

// The order of the rows sets their order in the cumulative pick of Session::draw. Session::play
// finds a row by its name.
std::vector<Row> make_rows() {
    std::vector<Row> rows;

    rows.push_back({"menu", 10, [] { return no_popup() && !menu_commands().empty(); },
                    [](Rng& r) {
                        // Only the action's object name is recorded, so a replay finds the command
                        // by name even if the menus were rebuilt in between.
                        QAction* a = pick_favoured<QAction>(r, menu_commands());
                        return Step{"menu", {a->objectName().toStdString()}, {}, {}};
                    },
                    [](Step& s) {
                        // The command list is built afresh when the step is played, so a command
                        // that has since become disabled, hidden or removed is not found and the
                        // step does not apply.
                        for (QAction* a : menu_commands())
                            if (a->objectName().toStdString() == arg(s, 0)) {
                                // The main window is activated first, as a click on its menu bar
                                // would do, even when the action belongs to another main window.
                                touch(form1);
                                a->trigger();
                                return true;
                            }
                        return false;
                    }});

    // With a menu open, only this row (40) and dismiss (8) are enabled, so an open menu is mostly
    // answered by one of its items.
    rows.push_back({"popup", 40, [] { return open_popup() != nullptr; },
                    [](Rng& r) {
                        QMenu* m = open_popup();
                        std::vector<QAction*> items;
                        for (QAction* a : m->actions())
                            if (!a->isSeparator() && !a->objectName().isEmpty()) items.push_back(a);
                        // A menu whose items are all unnamed or separators can only be dismissed,
                        // so the draw records a dismiss step instead.
                        if (items.empty()) return Step{"dismiss", {}, {}, {}};
                        return Step{"popup", {popup_path(m), r.pick(items)->objectName().toStdString()}, {}, {}};
                    },
                    [](Step& s) {
                        QMenu* m = open_popup();
                        // The step applies only if the same menu, identified by owner window and
                        // name, is open. findChild searches the menu's children for the action by
                        // name.
                        if (!m || popup_path(m) != arg(s, 0)) return false;
                        QAction* a = m->findChild<QAction*>(QString::fromStdString(arg(s, 1)));
                        if (!a) return false;
                        m->close();  // as a click on an item does, disabled ones included
                        if (a->isEnabled()) a->trigger();
                        return true;
                    }});

    // This row closes the open menu without choosing anything, which sends the program down its
    // cancelled-menu path.
    rows.push_back({"dismiss", 8, [] { return open_popup() != nullptr; },
                    [](Rng&) { return Step{"dismiss", {}, {}, {}}; },
                    [](Step&) {
                        QMenu* m = open_popup();
                        if (!m) return false;
                        m->close();
                        return true;
                    }});

    rows.push_back({"click", 24, [] { return no_popup() && !reachable_controls<QAbstractButton>().empty(); },
                    [](Rng& r) {
                        // Buttons are weighted through kFavoured by their paths, so the listed
                        // buttons come up more often.
                        return Step{"click", {path_of(pick_favoured<QAbstractButton>(r, reachable_controls<QAbstractButton>()))}, {}, {}};
                    },
                    [](Step& s) {
                        auto* b = reachable_at<QAbstractButton>(arg(s, 0));
                        if (!b || !no_popup()) return false;
                        // touch can hide the button or its window, and that still counts as a
                        // played step because the activation has already had its effects.
                        touch(b);
                        if (!reachable(b)) return true;  // its window's activation hid it
                        // The click lands on the button's centre with no modifiers, so press and
                        // release both fall inside the button.
                        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
                        return true;
                    }});

    // Editable boxes, without the editors that item views open for cells: such an editor's parent
    // is the view's viewport and the viewport's parent is the view. Cell editing is left to the
    // cell row.
    auto boxes = [] {
        std::vector<QLineEdit*> out;
        for (QLineEdit* e : reachable_controls<QLineEdit>())
            if (!e->isReadOnly() && !dynamic_cast<QAbstractItemView*>(e->parentWidget() ? e->parentWidget()->parentWidget() : nullptr))
                out.push_back(e);
        return out;
    };
    rows.push_back({"type", 18, [=] { return no_popup() && !boxes().empty(); },
                    [=](Rng& r) {
                        QLineEdit* e = pick_favoured<QLineEdit>(r, boxes());
                        static const std::vector<std::string> ends = {"tab", "tab", "tab", "backtab", "enter", "stay"};
                        // The text is chosen by the box's bare object name, which is how
                        // kSoundTexts is keyed.
                        return Step{"type", {path_of(e), draw_text(r, e->objectName().toStdString()), r.pick(ends)}, {}, {}};
                    },
                    [](Step& s) {
                        auto* e = reachable_at<QLineEdit>(arg(s, 0));
                        // Read-only is checked again because the box may have become read-only
                        // since the draw.
                        if (!e || e->isReadOnly() || !no_popup()) return false;
                        touch(e);
                        if (!reachable(e)) return true;  // its window's activation hid it
                        // A real click gives the box the focus first, so its focus-in handlers run
                        // before any typing.
                        QTest::mouseClick(e, Qt::LeftButton, {}, e->rect().center());
                        if (!reachable(e)) return true;  // the click's own handler hid it
                        select_all_and_type(e, arg(s, 1));
                        // "stay" sends no key, so the box keeps the focus and the text stays
                        // uncommitted until a later step moves the focus.
                        if (arg(s, 2) != "stay") press_key(arg(s, 2));
                        return true;
                    }});

    // A click into a read-only box: focus handlers run on it too.
    rows.push_back({"focus", 4, [] { return no_popup() && !reachable_controls<QLineEdit>().empty(); },
                    [](Rng& r) { return Step{"focus", {path_of(r.pick(reachable_controls<QLineEdit>()))}, {}, {}}; },
                    [](Step& s) {
                        auto* e = reachable_at<QLineEdit>(arg(s, 0));
                        if (!e || !no_popup()) return false;
                        touch(e);
                        if (!reachable(e)) return true;  // its window's activation hid it
                        QTest::mouseClick(e, Qt::LeftButton, {}, e->rect().center());
                        return true;
                    }});

    // Every cell the user can edit, a blank one without an item too (a new row typed in).
    auto editable = [](QTableWidget* t, const QModelIndex& i) {
        // For a blank cell with no item, QTableWidget's model still reports its flags, so a blank
        // editable cell counts.
        return i.isValid() && (t->model()->flags(i) & Qt::ItemIsEditable);
    };
    // Enumerates every editable cell of every reachable table, skipping tables that allow neither
    // F2 nor double-click, the only two ways play opens an editor.
    auto editable_cells = [=] {
        std::vector<std::pair<QTableWidget*, QModelIndex>> out;
        for (QTableWidget* t : reachable_controls<QTableWidget>()) {
            if (!(t->editTriggers() & (QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked))) continue;
            for (int r = 0; r < t->rowCount(); ++r)
                for (int c = 0; c < t->columnCount(); ++c)
                    if (const QModelIndex i = t->model()->index(r, c); editable(t, i)) out.emplace_back(t, i);
        }
        return out;
    };
    rows.push_back({"cell", 10, [=] { return no_popup() && !editable_cells().empty(); },
                    [=](Rng& r) {
                        // The structured binding copies the table pointer and the index out of the
                        // freshly built list.
                        const auto [t, i] = r.pick(editable_cells());
                        return Step{"cell",
                                    {path_of(t), std::to_string(i.row()), std::to_string(i.column()),
                                     draw_text(r, t->objectName().toStdString()), r.chance(80) ? "enter" : "escape"},
                                    {},
                                    {}};
                    },
                    [=](Step& s) {
                        auto* t = reachable_at<QTableWidget>(arg(s, 0));
                        if (!t || !no_popup()) return false;
                        touch(t);  // first: the window's activation may refill the grid
                        // The index is rebuilt from row and column after the activation, and a
                        // cell that no longer exists or is no longer editable counts as played
                        // with nothing typed.
                        const QModelIndex i = t->model()->index(arg_int(s, 1), arg_int(s, 2));
                        if (!reachable(t) || !editable(t, i)) return true;
                        // Scrolling first puts the cell inside the viewport, so the click at its
                        // visual rectangle hits the cell.
                        t->scrollTo(i);
                        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(i).center());
                        // F2 is preferred when the table allows it; otherwise the editor is opened
                        // by a double-click.
                        if (t->editTriggers() & QAbstractItemView::EditKeyPressed)
                            QTest::keyClick(t, Qt::Key_F2);
                        else
                            QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(i).center());
                        // Only a line edit that now has the focus inside this table is typed into.
                        // If the editor did not open, the step still counts as applied.
                        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                        if (!editor || !t->isAncestorOf(editor)) return true;
                        select_all_and_type(editor, arg(s, 3));
                        QTest::keyClick(editor, arg(s, 4) == "escape" ? Qt::Key_Escape : Qt::Key_Return);
                        return true;
                    }});

    rows.push_back({"grid", 4, [] { return no_popup() && !reachable_controls<QTableWidget>().empty(); },
                    [](Rng& r) {
                        QTableWidget* t = r.pick(reachable_controls<QTableWidget>());
                        // max(1, ...) keeps below() from getting 0. Example: a table with 0 rows
                        // draws row 0, whose index is invalid at play, so the step applies without
                        // a click.
                        return Step{"grid",
                                    {path_of(t), std::to_string(r.below(std::max(1, t->rowCount()))),
                                     std::to_string(r.below(std::max(1, t->columnCount())))},
                                    {},
                                    {}};
                    },
                    [](Step& s) {
                        auto* t = reachable_at<QTableWidget>(arg(s, 0));
                        if (!t || !no_popup()) return false;
                        touch(t);
                        const QModelIndex i = t->model()->index(arg_int(s, 1), arg_int(s, 2));
                        if (!reachable(t) || !i.isValid()) return true;
                        t->scrollTo(i);
                        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(i).center());
                        return true;
                    }});

    // Only lists with at least one item, so below(l->count()) never gets 0.
    auto lists = [] {
        std::vector<QListWidget*> out;
        for (QListWidget* l : reachable_controls<QListWidget>())
            if (l->count() > 0) out.push_back(l);
        return out;
    };
    rows.push_back({"item", 12, [=] { return no_popup() && !lists().empty(); },
                    [=](Rng& r) {
                        QListWidget* l = r.pick(lists());
                        return Step{"item", {path_of(l), std::to_string(r.below(l->count()))}, {}, {}};
                    },
                    [](Step& s) {
                        auto* l = reachable_at<QListWidget>(arg(s, 0));
                        if (!l || !no_popup()) return false;
                        touch(l);  // first: the window's activation may refill the list
                        // The item is fetched after the activation, which may have refilled the
                        // list; a vanished index counts as played without a click.
                        QListWidgetItem* it = l->item(arg_int(s, 1));
                        if (!reachable(l) || !it) return true;
                        l->scrollToItem(it);
                        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(it).center());
                        return true;
                    }});

    // Enabled whenever the program runs with no menu open, so this row and the others using
    // no_popup can always be drawn.
    rows.push_back({"key", 5, no_popup,
                    [](Rng& r) {
                        std::vector<std::string> names;
                        for (const auto& [n, k] : kKeys) names.push_back(n);
                        return Step{"key", {r.pick(names)}, {}, {}};
                    },
                    [](Step& s) {
                        if (!no_popup() || !kKeys.contains(arg(s, 0))) return false;
                        press_key(arg(s, 0));
                        return true;
                    }});

    // Characters typed at whatever has the focus: a grid starts editing, a list jumps.
    rows.push_back({"keys", 3, no_popup, [](Rng& r) { return Step{"keys", {draw_text(r, "StringGrid3")}, {}, {}}; },
                    [](Step& s) {
                        if (!no_popup()) return false;
                        QWidget* target = QApplication::focusWidget();
                        // Without a focus widget the step does not apply, unlike press_key, which
                        // falls back to a window.
                        if (!target) return false;
                        type_text(target, arg(s, 0));
                        return true;
                    }});

    rows.push_back({"slider", 4, [] { return no_popup() && !reachable_controls<QSlider>().empty(); },
                    [](Rng& r) {
                        // The draw records key names, and play maps them to keys, so an unknown
                        // name makes the step not apply.
                        static const std::vector<std::string> keys = {"home", "end", "pageup", "pagedown", "left", "right"};
                        return Step{"slider", {path_of(r.pick(reachable_controls<QSlider>())), r.pick(keys)}, {}, {}};
                    },
                    [](Step& s) {
                        static const std::map<std::string, Qt::Key, std::less<>> keys = {
                            {"home", Qt::Key_Home}, {"end", Qt::Key_End},   {"pageup", Qt::Key_PageUp},
                            {"pagedown", Qt::Key_PageDown}, {"left", Qt::Key_Left}, {"right", Qt::Key_Right}};
                        auto* slider = reachable_at<QSlider>(arg(s, 0));
                        const auto key = keys.find(arg(s, 1));
                        if (!slider || !no_popup() || key == keys.end()) return false;
                        touch(slider);
                        // A slider hidden by the activation counts as played without the key.
                        if (!reachable(slider)) return true;
                        QTest::keyClick(slider, key->second);
                        return true;
                    }});

    auto pictures = [] { return reachable_controls<PlotPicture>(); };
    // Start points lie inside the picture when r.chance(90) holds and otherwise up to 20 pixels
    // outside it. The kind below 10 chooses the gesture: kinds 0 to 3 a jittered click, kind 4 a
    // vertical stroke of zero width, kinds 5 to 9 a drag ending up to 40 pixels outside the
    // picture.
    rows.push_back({"mouse", 14, [=] { return no_popup() && !pictures().empty(); },
                    [=](Rng& r) {
                        PlotPicture* p = r.pick(pictures());
                        // Sizes are read at draw time; play uses the recorded coordinates even if
                        // the picture has been resized since.
                        const int w = p->width(), h = p->height();
                        const int x1 = r.chance(90) ? r.below(std::max(1, w)) : r.between(-20, w + 20);
                        const int y1 = r.chance(90) ? r.below(std::max(1, h)) : r.between(-20, h + 20);
                        int x2 = x1, y2 = y1;
                        const int kind = r.below(10);
                        if (kind < 4) {  // a click, with the hand's jitter
                            x2 = x1 + r.between(-4, 4);
                            y2 = y1 + r.between(-3, 3);
                        } else if (kind < 5) {  // no width
                            y2 = r.between(-20, h + 20);
                        } else {  // a drag, ending anywhere, off the picture too
                            x2 = r.between(-40, w + 40);
                            y2 = r.between(-40, h + 40);
                        }
                        static const std::vector<std::string> buttons = {"left", "left", "left", "right", "middle"};
                        return Step{"mouse",
                                    {path_of(p), r.pick(buttons), std::to_string(x1), std::to_string(y1),
                                     std::to_string(x2), std::to_string(y2)},
                                    {},
                                    {}};
                    },
                    [](Step& s) {
                        auto* p = reachable_at<PlotPicture>(arg(s, 0));
                        if (!p || !no_popup()) return false;
                        touch(p);
                        if (!reachable(p)) return true;  // its window's activation hid it
                        const Qt::MouseButton b = button_of(arg(s, 1));
                        const QPoint from(arg_int(s, 2), arg_int(s, 3)), to(arg_int(s, 4), arg_int(s, 5));
                        // The press, two moves and release give the picture at least two move
                        // events with the button held. Example: from (10,20) to (50,60) moves
                        // through (30,40) and then (50,60).
                        QTest::mousePress(p, b, {}, from);
                        QTest::mouseMove(p, (from + to) / 2);
                        QTest::mouseMove(p, to);
                        QTest::mouseRelease(p, b, {}, to);
                        return true;
                    }});

    rows.push_back({"hover", 3, [=] { return no_popup() && !pictures().empty(); },
                    [=](Rng& r) {
                        PlotPicture* p = r.pick(pictures());
                        // The pointer sometimes moves over the picture's window instead of the
                        // picture, so leaving the picture is exercised too.
                        QWidget* target = r.chance(70) ? static_cast<QWidget*>(p) : p->window();
                        return Step{"hover",
                                    {path_of(target), std::to_string(r.between(-5, target->width() + 5)),
                                     std::to_string(r.between(-5, target->height() + 5))},
                                    {},
                                    {}};
                    },
                    [](Step& s) {
                        // find_path is used directly because the target may be a window, which
                        // reachable_at with PlotPicture would reject.
                        QWidget* w = find_path(arg(s, 0));
                        if (!reachable(w) || !no_popup()) return false;
                        // This is a move with no button held, which only the picture's hover
                        // handling sees.
                        QTest::mouseMove(w, QPoint(arg_int(s, 1), arg_int(s, 2)));
                        return true;
                    }});

    rows.push_back({"tab", 10, [] { return no_popup() && !reachable_controls<QTabWidget>().empty(); },
                    [](Rng& r) {
                        QTabWidget* t = r.pick(reachable_controls<QTabWidget>());
                        // below(t->count()) assumes at least one tab.
                        return Step{"tab", {path_of(t), std::to_string(r.below(t->count()))}, {}, {}};
                    },
                    [](Step& s) {
                        auto* t = reachable_at<QTabWidget>(arg(s, 0));
                        // The tab index is checked before and after the activation, because the
                        // activation could remove tabs; the tab is chosen by a click on its
                        // rectangle in the tab bar.
                        if (!t || !no_popup() || arg_int(s, 1) >= t->count()) return false;
                        touch(t);
                        if (!reachable(t) || arg_int(s, 1) >= t->count()) return true;
                        QTest::mouseClick(t->tabBar(), Qt::LeftButton, {}, t->tabBar()->tabRect(arg_int(s, 1)).center());
                        return true;
                    }});

    // Enabled only with two or more windows, so there is another window to bring forward.
    rows.push_back({"activate", 4, [] { return no_popup() && user_windows().size() > 1; },
                    [](Rng& r) { return Step{"activate", {r.pick(user_windows())->objectName().toStdString()}, {}, {}}; },
                    [](Step& s) {
                        QWidget* w = window_named(arg(s, 0));
                        if (!w || !w->isVisible() || !no_popup()) return false;
                        touch(w);
                        return true;
                    }});

    rows.push_back({"close", 2, no_popup,
                    [](Rng& r) {
                        auto all = user_windows();
                        QWidget* w = r.pick(all);
                        // form1 is drawn again up to three times. With form1 as the only window it
                        // is still drawn, so closing it and ending the program stays possible.
                        for (int i = 0; i < 3 && w == form1; ++i) w = r.pick(all);  // the program's end, seldom
                        return Step{"close", {w->objectName().toStdString()}, {}, {}};
                    },
                    [](Step& s) {
                        QWidget* w = window_named(arg(s, 0));
                        if (!w || !w->isVisible() || !no_popup()) return false;
                        w->close();
                        return true;
                    }});

    rows.push_back({"resize", 2, no_popup,
                    [](Rng& r) {
                        QWidget* w = r.pick(user_windows());
                        // Tiny sizes down to 0 by 0 exercise layouts and drawing at degenerate
                        // sizes; otherwise the sizes are ordinary window sizes.
                        const bool tiny = r.chance(40);
                        return Step{"resize",
                                    {w->objectName().toStdString(), std::to_string(tiny ? r.between(0, 60) : r.between(200, 1600)),
                                     std::to_string(tiny ? r.between(0, 90) : r.between(150, 1000))},
                                    {},
                                    {}};
                    },
                    [](Step& s) {
                        QWidget* w = window_named(arg(s, 0));
                        if (!w || !w->isVisible() || !no_popup()) return false;
                        w->resize(arg_int(s, 1), arg_int(s, 2));
                        return true;
                    }});

    // Never drawn: a kept case states with it what the data must still hold at that point
    // ("expect reflections 1": at least one calculated reflection), for faults that lose data
    // without breaking a rule.
    rows.push_back({"expect", 0, [] { return false; }, [](Rng&) { return Step{}; },
                    [](Step& s) {
                        // The counts are read from the global working data when the step plays. A
                        // name outside this map is an error in the case itself and throws
                        // runtime_error. Example: "expect pairs 3" with sel_count 2 throws an
                        // Expectation whose detail is "pairs = 2, at least 3 expected".
                        const std::map<std::string, long, std::less<>> counts = {
                            {"peaks", peaks.peak_count},
                            {"reflections", calc_refl.calc_count},
                            {"pairs", selection.sel_count},
                            {"profile", profile.profile_count}};
                        const auto it = counts.find(arg(s, 0));
                        if (it == counts.end()) throw std::runtime_error("expect: no count " + arg(s, 0));
                        if (it->second < arg_int(s, 1))
                            throw Expectation{"expectation " + arg(s, 0),
                                              arg(s, 0) + " = " + std::to_string(it->second) + ", at least " + arg(s, 1) + " expected"};
                        return true;
                    }});
    return rows;
}

// Error boxes that only a fault shows: a list indexed past its end, a number that is no
// number on its way to a box.
std::optional<std::string> fault_in_error_box(const QString& text) {
    // These are matched by text: any message containing "outside 1.." and this exact
    // floating-point message are reported as failures by Session::check.
    if (text.contains("outside 1..")) return "error box: list index out of range";
    if (text == "Invalid floating point operation") return "error box: non-finite number shown";
    return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------- the session

class MonkeyServices final : public Services {
public:
    explicit MonkeyServices(fs::path dir) : dir_(std::move(dir)) {}
    // Set only while Session::play runs; when it is null, questions are answered with cancel and
    // file dialogs with no file.
    Step* current = nullptr;
    // These flags are reset before each step. After the step, play clears the file or ask field
    // that the step did not use.
    bool dialog_used = false, question_used = false;
    bool opened = false;  // an open dialog was answered with a file
    std::optional<std::string> setup_error;  // a file the answer needs is missing
    // Scanned and then cleared by Session::check, and printed by the trace after each step.
    QStringList errors;

    void error(const QString& t) override { errors << t; }
    void info(const QString&) override {}
    Answer ask(const QString&) override {
        question_used = true;
        if (!current) return Answer::cancel;
        // Any value other than "yes" or "no", an empty one included, answers cancel.
        return current->ask == "yes" ? Answer::yes : current->ask == "no" ? Answer::no : Answer::cancel;
    }
    bool open_file(FileDialog& d) override {
        const bool chosen = dialog(d, false);
        // opened stays true for the rest of the step once any open dialog got a file; count_paths
        // reads it to detect a load.
        opened = opened || chosen;
        return chosen;
    }
    bool save_file(FileDialog& d) override { return dialog(d, true); }
    void open_report(const QString&) override {}
    void help(const QString&, int) override {}

private:
    bool dialog(FileDialog& d, bool save) {
        dialog_used = true;
        // An empty field or "cancel" answers the dialog as cancelled, returning false and choosing
        // no file.
        if (!current || current->file.empty() || current->file == "cancel") return false;
        if (current->file.starts_with("any:")) {
            // A seed field "any:N" is replaced in the step by the concrete file drawn for this
            // dialog's filter. The record therefore replays that file, and a second dialog in the
            // same step reuses it instead of drawing again.
            Rng r(std::stoull(current->file.substr(4)));
            current->file = draw_dialog_file(r, d.filter, d.filter_index, save);
        }
        // Thrown through the program, it would be its error box: the step ends here instead.
        try {
            // A failure to build the file answers the dialog as cancelled and is kept;
            // Session::play throws it as a SetupError after the step.
            d.file_name = QString::fromStdString(materialise(current->file, dir_).string());
        } catch (const SetupError& e) {
            setup_error = e.what();
            return false;
        }
        return true;
    }
    fs::path dir_;
};

// Members are built in declaration order: world exists before svc takes its directory, and screen
// and typed_angles exist before world.
struct Session::Impl {
    ScreenWatch screen;  // before the world: an editor committed while the windows go still finds it
    TypedAngles typed_angles;  // before the world, as the screen's watch
    uitest::World world;
    MonkeyServices svc{world.dir()};
    std::vector<Row> rows;
    // Only the first of these is reported by check, which then drops the rest.
    std::vector<Failure> during;  // found while a step ran
    QTimer watchdog;
    // The pair sources, lists, wavelength and result saved here are those in force after the last
    // check; count_paths and the checks compare the step's outcome against them.
    PairSources pairs_before;     // as the last check left them
    ListsBefore lists_before;
    CommandWatch commands;        // during the step
    double lambda_before = 0;
    std::optional<RefinementResult> result_before;
    // The request of the result held, taken when it came, and the pairs and result last judged.
    RefineRequest request;
    std::size_t request_system = 0;  // index into system_names
    bool request_counted = false;     // its verdict was counted
    // The result and pairs last passed to check_refinement, so the same pair is judged only once.
    std::optional<std::pair<RefinementResult, TSelection>> judged;
    PathCounts paths;
};

// The space-group files are copied into the world's directory first; fs::copy_file throws if one
// already exists there. The services are installed before the world starts, so every dialog from
// the start on is answered by svc.
Session::Session() : d_(new Impl) {
    const fs::path groups = fs::path(TORVAN_SOURCE_DIR) / "data/spacegroups";
    for (const auto& e : fs::directory_iterator(groups)) fs::copy_file(e.path(), d_->world.dir() / e.path().filename());
    set_services(&d_->svc);
    d_->world.start();
    form1->show();
    touch(form1);
    // The watches are installed after form1 has been shown and activated.
    watch_screen(d_->screen);
    watch_typed_angles(d_->typed_angles);
    watch_pairing(d_->commands);
    d_->rows = make_rows();
    // A step that never returns sits in a modal loop: say so, and end that loop.
    d_->watchdog.setSingleShot(true);
    d_->watchdog.setInterval(5000);
    // The timer fires inside whatever nested loop is blocking the step. A modal widget is reported
    // and rejected or closed; otherwise an open popup is reported and closed, so the step can
    // return.
    QObject::connect(&d_->watchdog, &QTimer::timeout, [this] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            d_->during.push_back({"modal loop", std::string("a modal ") + m->metaObject()->className() + " blocked the step"});
            if (auto* dlg = qobject_cast<QDialog*>(m))
                dlg->reject();
            else
                m->close();
        } else if (QWidget* p = QApplication::activePopupWidget()) {
            d_->during.push_back({"modal loop", std::string("a ") + p->metaObject()->className() + " ran its own loop"});
            p->close();
        }
    });
}

Session::~Session() {
    // The world's own services are restored before d_ is deleted, so the program never holds a
    // pointer to the destroyed svc.
    set_services(&d_->world.svc);
    delete d_;
}

// A weighted pick among the rows enabled right now. Example: menu 10, click 24 and type 18 enabled
// give 52; x = 30 passes menu (x becomes 20) and stops at click, since 20 < 24.
std::optional<Step> Session::draw(Rng& rng) {
    if (!program_running()) return std::nullopt;
    int total = 0;
    std::vector<const Row*> enabled;
    for (const Row& r : d_->rows)
        if (r.enabled()) {
            enabled.push_back(&r);
            total += r.weight;
        }
    if (enabled.empty()) return std::nullopt;
    int x = rng.below(total);
    // enabled.back() is the fallback if the cumulative walk finds no row.
    const Row* row = enabled.back();
    for (const Row* r : enabled) {
        if (x < r->weight) {
            row = r;
            break;
        }
        x -= r->weight;
    }
    Step s = row->draw(rng);
    // A file answer and a question answer are drawn for every step, so the Rng is consumed in the
    // same order whatever the step does; play drops those the step did not use.
    s.file = rng.chance(85) ? "any:" + std::to_string(rng.below(1000000)) : std::string("cancel");
    static const std::vector<std::string> answers = {"yes", "yes", "no", "cancel"};
    s.ask = rng.pick(answers);
    return s;
}

bool Session::play(Step& step) {
    if (!program_running()) return false;
    const Row* row = nullptr;
    // The last row with the step's name wins, and a name that matches no row throws, for example
    // from a case file.
    for (const Row& r : d_->rows)
        if (step.action == r.name) row = &r;
    if (!row) throw std::runtime_error("no action " + step.action);
    d_->svc.current = &step;
    // setup_error is not reset here, only the three flags.
    d_->svc.dialog_used = d_->svc.question_used = d_->svc.opened = false;
    d_->watchdog.start();
    bool applied = false;
    try {
        applied = row->play(step);
        settle();
    } catch (const Expectation& e) {
        d_->during.push_back({e.signature, e.detail});
        applied = true;
    } catch (...) {
        d_->watchdog.stop();
        d_->svc.current = nullptr;
        throw;
    }
    d_->watchdog.stop();
    d_->svc.current = nullptr;
    if (d_->svc.setup_error) throw SetupError(*d_->svc.setup_error);
    // Only what the step used stays in its record.
    if (!d_->svc.dialog_used) step.file.clear();
    if (!d_->svc.question_used) step.ask.clear();
    // TORVAN_MONKEY_TRACE=1: each step with the counts after it and the messages it showed.
    static const bool trace = qEnvironmentVariableIntValue("TORVAN_MONKEY_TRACE") != 0;
    if (trace) {
        std::cerr << (applied ? "" : "(skipped) ") << format_step(step).substr(0, 120) << "\n    peaks "
                  << peaks.peak_count << ", reflections " << calc_refl.calc_count << ", pairs " << selection.sel_count
                  << ", range " << work_values.angle_min << ".." << work_values.angle_max << ", lambda "
                  << std::setprecision(9) << work_values.work_lambda << std::setprecision(6) << "\n";
        for (const QString& e : d_->svc.errors) std::cerr << "    message: " << e.toStdString() << "\n";
    }
    return applied;
}

// The counts are accumulated by check over the whole session.
const PathCounts& Session::paths() const { return d_->paths; }

namespace {

// The messages of a generation that refuses its inputs.
bool refuses_generation(const QString& text) {
    // Exact messages, plus two families matched by prefix, that a generation shows when it refuses
    // its inputs.
    static const QStringList refusals = {"The wavelength =0", "Cell parameters error!", "No system!", "No space group!",
                                         "Theta range error", "Too many calculated reflections. Decrease the theta range",
                                         "Space group not found!"};
    return refusals.contains(text) || text.startsWith("Invalid floating point operation") ||
           text.startsWith("No space-group file");
}

// Any code that matches none of the entries before the last maps to the last index. system_names
// must be non-empty for size() - 1 to be valid.
std::size_t system_index(const std::string& code) {
    for (std::size_t i = 0; i + 1 < system_names.size(); ++i)
        if (code == system_names[i]) return i;
    return system_names.size() - 1;
}

// Counts the paths the step took, from what it found (the state the last check left) and what
// it left.
void count_paths(Session::Impl& d) {
    PathCounts& c = d.paths;
    const ListsBefore& before = d.lists_before;
    const bool list_before = !before.reflections.empty();
    // A wavelength load: lists existed, this step opened a file, and the working wavelength
    // changed.
    if (list_before && d.svc.opened && work_values.work_lambda != d.lambda_before) ++c.wavelength_loads;
    if (list_before && std::any_of(d.svc.errors.begin(), d.svc.errors.end(), refuses_generation)) ++c.refused_generations;
    // A re-pairing: no pairing command ran in the step, pairs existed before, pairs and
    // reflections exist now, and the reflection list changed.
    if (!d.commands.paired && !before.pairs.empty() && selection.sel_count > 0 && calc_refl.calc_count > 0 &&
        lists_now().reflections != before.reflections)
        ++c.repairings;
    // A result that differs from the one held at the last check is a new refinement; its system,
    // per-system count and request are taken now, and its first verdict is still to be counted.
    if (refine_state.result && refine_state.result != d.result_before) {
        d.request_system = system_index(crystal.system_code);
        d.request_counted = false;
        d.judged.reset();  // judged again, though the same as one before
        ++c.refined[d.request_system];
        d.request = refine_request_now(*refine_state.result);
    }
}

}  // namespace

// Failures found during the step come first, then a modal left open, then error boxes that show a
// fault. These three return before the paths are counted and before the error list and the saved
// states are renewed.
std::optional<Failure> Session::check() {
    if (!d_->during.empty()) {
        Failure f = d_->during.front();
        d_->during.clear();
        return f;
    }
    if (QWidget* m = QApplication::activeModalWidget())
        return Failure{"modal loop", std::string("a modal ") + m->metaObject()->className() + " is open"};
    for (const QString& e : d_->svc.errors)
        if (auto sig = fault_in_error_box(e)) return Failure{*sig, e.toStdString()};
    count_paths(*d_);
    d_->svc.errors.clear();
    // Each later check runs only while nothing is broken, but the saved states below are renewed
    // either way, so the next step is compared with this step's outcome.
    auto broken = check_working_data();
    if (broken.empty()) broken = check_new_pairs(d_->pairs_before);
    if (broken.empty()) broken = check_pair_indices(d_->pairs_before.pairs, d_->commands.paired);
    // The pairing record is reset after the pair checks that read it.
    d_->commands = {};
    d_->pairs_before = pair_sources();
    if (broken.empty()) broken = check_screen(d_->screen, d_->lists_before);
    if (broken.empty()) broken = check_loaded_data_shown();
    // lists_before is renewed only after check_screen has compared against the old lists.
    d_->lists_before = lists_now();
    d_->lambda_before = work_values.work_lambda;
    d_->result_before = refine_state.result;
    // check_typed_angles runs even after a failure because it also renews its state; its result
    // counts only if nothing else broke.
    const auto switched = check_typed_angles(d_->typed_angles);  // renews what the boxes stand for
    if (broken.empty()) broken = switched;
    // The result held, once for each result and pairs.
    if (broken.empty() && refine_state.result &&
        (!d_->judged || d_->judged->first != *refine_state.result || d_->judged->second != selection)) {
        d_->judged = std::pair(*refine_state.result, selection);
        const FitVerdict v = check_refinement(*refine_state.result, selection, d_->request);
        // Only the first verdict on a result is counted, in exactly one bucket: judged for its
        // system, or the reason it was not judged.
        if (!d_->request_counted) {  // the first verdict on the result
            PathCounts& c = d_->paths;
            ++(v.judged                                     ? c.judged[d_->request_system]
               : v.why_not == Unjudged::ill_conditioned ? c.ill_conditioned
               : v.why_not == Unjudged::unsettled       ? c.unsettled
                                                        : c.no_fit);
            d_->request_counted = true;
        }
        if (v.failure) broken.push_back(*v.failure);
    }
    if (!broken.empty()) return broken.front();
    return std::nullopt;
}

// ---------------------------------------------------------------- sequences

namespace {

// Counts the played steps after which each stage of the work is held; each bool adds 0 or 1.
void note_depth(PlayResult& r) {
    r.with_peaks += peaks.peak_count > 0;
    r.with_reflections += calc_refl.calc_count > 0;
    r.with_pairs += selection.sel_count > 0;
    r.with_refined_cell += refine_state.result.has_value();
}

}  // namespace

// A separate Rng derived from the seed sets the length, so choosing it does not consume the seed's
// own stream. The unsigned arithmetic wraps on overflow.
int steps_of_seed(uint64_t seed) { return Rng(seed * 31 + 7).between(20, 150); }

// Plays a recorded case in a fresh session. Skipped steps stay in the record but are not checked,
// and the first failure ends the run.
PlayResult replay(std::vector<Step> steps, const StepLog& before_each) {
    PlayResult result;
    Session s;
    for (Step& step : steps) {
        if (before_each) before_each(step);
        // The pairs are tested before the step plays, so on_pairs counts steps that started with
        // pairs held.
        const bool on_pairs = selection.sel_count > 0;
        const bool applied = s.play(step);
        // The stored step is the one play may have rewritten, for example with a drawn file in
        // place of its seed.
        result.steps.push_back(step);
        if (!applied) continue;
        ++result.played;
        result.on_pairs += on_pairs;
        note_depth(result);
        result.failure = s.check();
        result.paths = s.paths();
        if (result.failure) return result;
    }
    return result;
}

namespace {

// Two seeds in three open as a user at work does: sometimes a profile, then peaks (with the
// wavelength the "Lambda missing" dialog asks for) and the cell they belong to (its import
// calculates the reflections), the automatic pairing and a refinement, so that the random
// steps after them work on the pairs and the refined cell as often as on the lists before them.
// The peaks and the cell are sound and pair whole, mostly of a crystal of any system and
// wavelength, else the cubic one with a profile drawn as for any dialog.
std::vector<Step> opening(Rng& rng) {
    std::vector<Step> steps;
    // Unless r.chance(65) holds there is no opening, and the random steps start on an empty
    // program.
    if (!rng.chance(65)) return steps;
    // One crystal seed drives either opening, so the peaks, the cell and any profile belong to the
    // same crystal.
    const uint64_t crystal = static_cast<uint64_t>(rng.below(1000000));
    // Most of them a crystal of any system and wavelength, the rest the cubic one.
    if (rng.chance(75)) return crystal_opening(crystal);
    // Half of the cubic openings first load a raw profile whose file is drawn as for any dialog.
    if (rng.chance(50)) steps.push_back({"menu", {"SiemensFormatraw1"}, "any:" + std::to_string(rng.below(1000000)), {}});
    const std::vector<Step> rest = sound_opening(crystal);
    steps.insert(steps.end(), rest.begin(), rest.end());
    return steps;
}

}  // namespace

namespace {

// The automatic pairing on the selection page, then "Compute" on the refinement page.
void pair_and_refine(std::vector<Step>& steps) {
    // The page indices 2 and 3 are recorded as tab steps, so the clicks find their buttons on the
    // pages the tabs show.
    steps.push_back({"tab", {"Tform1:PageControl1", "2"}, {}, {}});
    steps.push_back({"click", {"Tform1:Color95Button9"}, {}, {}});
    steps.push_back({"tab", {"Tform1:PageControl1", "3"}, {}, {}});
    steps.push_back({"click", {"Tform1:Color95Button10"}, {}, {}});
}

}  // namespace

// Peaks, the wavelength answer from the list, the cell, then pairing and refinement; each file
// field names the crystal seed, and materialise builds the matching file.
std::vector<Step> sound_opening(uint64_t crystal_seed) {
    const std::string crystal = std::to_string(crystal_seed);
    std::vector<Step> steps;
    steps.push_back({"menu", {"XFITFormat1"}, "pair-peaks:" + crystal, {}});
    // Item 1 of the wavelength list is recorded for every sound opening, whatever the crystal
    // seed.
    steps.push_back({"item", {"Tflilambda:ListBox3", "1"}, {}, {}});
    steps.push_back({"click", {"Tflilambda:BitBtn8"}, {}, {}});
    steps.push_back({"menu", {"TORVANFilecry1"}, "pair-cell:" + crystal, {}});
    pair_and_refine(steps);
    return steps;
}

std::vector<Step> crystal_opening(uint64_t crystal_seed) {
    const std::string crystal = std::to_string(crystal_seed);
    // An Rng derived only from the crystal seed, so the opening's choices depend on the crystal
    // alone.
    Rng r(crystal_seed * 5 + 2);
    // The Lambda dialog's list: Mo, Cu, Co, Fe in the order of anode_table.
    const CrystalInfo info = crystal_info(crystal_seed);
    // The list index is the crystal's anode number minus one.
    const Step answer{"item", {"Tflilambda:ListBox3", std::to_string(info.anode - 1)}, {}, {}};
    const Step ok{"click", {"Tflilambda:BitBtn8"}, {}, {}};
    std::vector<Step> steps;
    if (r.chance(30)) {
        const bool rietveld = r.chance(50);
        steps.push_back({"menu", {rietveld ? "RietveldFormatdat1" : "CPIFormatcpi1"},
                         (rietveld ? "xtal-riet:" : "xtal-cpi:") + crystal, {}});
        // A profile that carries its wavelength brings up no question, so no answer steps are
        // added for it.
        if (!info.profile_names_wavelength) {  // the dialog asks
            steps.push_back(answer);
            steps.push_back(ok);
        }
    }
    // Peaks come either from an XFIT file, which is followed by the wavelength answer, or from a
    // dif file, which is followed by no answer.
    if (r.chance(50)) {
        steps.push_back({"menu", {"XFITFormat1"}, "xtal-peaks:" + crystal, {}});
        steps.push_back(answer);
        steps.push_back(ok);
    } else {
        steps.push_back({"menu", {"SiemensFormatdif1"}, "xtal-dif:" + crystal, {}});
    }
    steps.push_back({"menu", {"TORVANFilecry1"}, "xtal-cell:" + crystal, {}});
    pair_and_refine(steps);
    return steps;
}

// The opening's steps are played first, then drawn steps, all within count. A draw that returns
// nothing ends the sequence early, and the first failure ends it with that failure.
PlayResult play_seed(uint64_t seed, int count, const StepLog& before_each) {
    PlayResult result;
    Session s;
    Rng rng(seed);
    // The opening consumes rng before any draw, so the drawn steps of a seed also depend on its
    // opening.
    std::vector<Step> planned = opening(rng);
    for (int i = 0; i < count; ++i) {
        // A planned step longer than count is cut off, as count bounds planned and drawn steps
        // together.
        std::optional<Step> step = i < static_cast<int>(planned.size()) ? planned[static_cast<std::size_t>(i)] : s.draw(rng);
        if (!step) break;
        if (before_each) before_each(*step);
        const bool on_pairs = selection.sel_count > 0;
        const bool applied = s.play(*step);
        result.steps.push_back(*step);
        if (!applied) continue;
        ++result.played;
        result.on_pairs += on_pairs;
        note_depth(result);
        result.failure = s.check();
        result.paths = s.paths();
        if (result.failure) return result;
    }
    return result;
}

PathCounts& PathCounts::operator+=(const PathCounts& o) {
    wavelength_loads += o.wavelength_loads;
    refused_generations += o.refused_generations;
    repairings += o.repairings;
    // refined and judged are summed over the same index range, one entry per crystal system.
    for (std::size_t i = 0; i < refined.size(); ++i) {
        refined[i] += o.refined[i];
        judged[i] += o.judged[i];
    }
    ill_conditioned += o.ill_conditioned;
    unsettled += o.unsettled;
    no_fit += o.no_fit;
    return *this;
}

// TORVAN_SOURCE_DIR is also the root of the space-group files copied in the Session constructor.
fs::path cases_dir() { return fs::path(TORVAN_SOURCE_DIR) / "tests/fixtures/monkey"; }

}  // namespace torvan::monkey
