// Every item of the main menu and the pop-up menus, in order, with its caption and name;
// items whose commands are not built yet are there but cannot be chosen.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "harness.h"

namespace torvan::uitest {

// One expected row of a menu listing. It goes through line() and is compared with walk's output,
// so caption, name and works must match the action's text (ampersands included), objectName and
// enabled state exactly.
struct Item {
    const char* path;  // captions of the menus above, joined by " > "
    const char* caption;
    const char* name;  // "" for a separator
    bool works;        // its command is built
};

// Main menu, as the window shows it.
const Item kMainMenu[] = {
    {"", "&File", "Rpertoire1", true},
    {"&File", "&Open", "Importmeasuredpeaksfile1", true},
    {"&File > &Open", "&Peaks File", "DiffactAtFile1", true},
    {"&File > &Open > &Peaks File", "&Bruker Format (*.dif)", "SiemensFormatdif1", true},
    {"&File > &Open > &Peaks File", "&XFIT Format (*.txt)", "XFITFormat1", true},
    {"&File > &Open > &Peaks File", "&WINFIT Format (*.dat)", "WINFITFormatdat1", true},
    {"&File > &Open > &Peaks File", "&Philips Format (*.di)", "PhilipsFormat2", true},
    {"&File > &Open", "&Cell File", "CellFile1", true},
    {"&File > &Open > &Cell File", "&TORVAN Format (*.cry)", "TORVANFilecry1", true},
    {"&File > &Open > &Cell File", "&ICSD Format (*.ics)", "CSIformt1", true},
    {"&File > &Open", "Pro&file File", "ProfileFile1", true},
    {"&File > &Open > Pro&file File", "&Bruker Format (*.raw)", "SiemensFormatraw1", true},
    {"&File > &Open > Pro&file File", "&Rietveld Format (*.dat)", "RietveldFormatdat1", true},
    {"&File > &Open > Pro&file File", "&CPI Format (*.cpi)", "CPIFormatcpi1", true},
    {"&File > &Open > Pro&file File", "&Philips Format (*.rd)", "PhilipsFormat1", true},
    {"&File", "-", "", true},
    {"&File", "Save", "Save1", true},
    {"&File > Save", "&Peaks", "Peaks1", true},
    {"&File > Save > &Peaks", "&Bruker Format (*.dif)", "BrukerFormatdif1", true},
    {"&File > Save > &Peaks", "&Column Format (*.prn)", "ColumnFormatprn1", true},
    {"&File > Save", "&Cell", "Cell1", true},
    {"&File > Save", "&Profile", "profile1", true},
    {"&File > Save > &Profile", "&Bruker Format (*.raw)", "BrukerFormatraw1", true},
    {"&File > Save > &Profile", "&CPI Format (*.cpi)", "CpiFormat1", true},
    {"&File", "-", "", true},
    {"&File", "&Edit", "Edit28", true},
    {"&File > &Edit", "&Measured peaks", "PeakFile1", true},
    {"&File > &Edit", "&Calculated Peaks", "CalculatedPeaks1", true},
    {"&File > &Edit", "&Raw diagram ", "RawdiagramFile1", true},
    {"&File > &Edit", "Re&sults", "Results1", true},
    {"&File", "-", "", true},
    {"&File", "&Exit", "Exit1", true},
    {"", "E&rase", "Reset1", true},
    {"E&rase", "&Peak data", "Peakdata1", true},
    {"E&rase", "&Cell parameters", "Cellparameters1", true},
    {"E&rase", "&Profile", "Profile2", true},
    {"E&rase", "&All", "All1", true},
    {"", "&About", "Apropos1", true},
    {"", "&Exit", "Quitter1", true},
    {"", "&Help", "help1", true},
};

// In pop-up rows the path holds the pop-up menu's objectName rather than captions, because the
// test lists each pop-up under its object name; none has submenus.
const Item kPopups[] = {
    {"PopupMenu1", "&Bruker Format (*.dif)", "DiffracATfiledif1", true},
    {"PopupMenu1", "&XFIT Format (*.txt)", "XFITfiletxt1", true},
    {"PopupMenu1", "&WINFIT Format (*.dat)", "WINFITfiletxt1", true},
    {"PopupMenu1", "&Philips Format (*.di)", "PhilipsFormatdi1", true},
    {"PopupMenu2", "&TORVAN Format (*.cry)", "TORVANFormatcry1", true},
    {"PopupMenu2", "&ICSD Format (*.ics)", "ICSDFormat1", true},
    {"PopupMenu3", "&Bruker Format (*.dif)", "BrukerFormatdif2", true},
    {"PopupMenu3", "&Column Format (*.prn)", "ColumnFormatprn2", true},
};

// One line per item: path | caption | name | enabled.
QString line(const QString& path, const QString& caption, const QString& name, bool enabled) {
    // For example, ("&File", "&Open", "Importmeasuredpeaksfile1", true) gives "&File | &Open |
    // Importmeasuredpeaksfile1 | on".
    return path + " | " + caption + " | " + name + " | " + (enabled ? "on" : "off");
}

// Depth-first: a submenu's own row comes before its items. That row takes the menu's title and
// objectName but the action's enabled state. Its items get the parent path plus " > " and the
// title. From an empty path, a top menu's items get just its title, e.g. "&File" rather than " >
// &File".
void walk(const QString& path, const QList<QAction*>& actions, QStringList& out) {
    for (QAction* a : actions) {
        // Separators are written as "-", nameless and "on" whatever their enabled state, to match
        // the table's separator rows.
        if (a->isSeparator()) {
            out << line(path, "-", "", true);
            continue;
        }
        if (QMenu* m = a->menu()) {
            out << line(path, m->title(), m->objectName(), a->isEnabled());
            walk(path.isEmpty() ? m->title() : path + " > " + m->title(), m->actions(), out);
        } else {
            out << line(path, a->text(), a->objectName(), a->isEnabled());
        }
    }
}

class MenuTest : public QObject {
    Q_OBJECT
private slots:
    void main_menu_holds_every_item() {
        // Each test builds and starts its own World before reading form1, so the two tests share
        // no window state.
        World w;
        w.start();
        QStringList seen, expected;
        // Starts from the menu bar's own actions with an empty path, so the top-level menus get
        // the path "".
        walk("", form1->ui.MainMenu1->actions(), seen);
        for (const Item& i : kMainMenu) expected << line(i.path, i.caption, i.name, i.works);
        // The lists are compared whole and in order: an extra, missing, renamed, reordered or
        // wrongly enabled item fails the test.
        QCOMPARE(seen, expected);
        // Also checks that the window's menu bar is this same MainMenu1 object, so the walked menu
        // is the one shown.
        QCOMPARE(form1->menuBar(), form1->ui.MainMenu1);
    }

    void popup_menus_hold_every_item() {
        World w;
        w.start();
        QStringList seen, expected;
        // The pop-ups are read one level deep, in the order 1, 2, 3, with no separator handling,
        // so kPopups must follow that order.
        for (QMenu* m : {form1->PopupMenu1, form1->PopupMenu2, form1->PopupMenu3})
            for (QAction* a : m->actions()) seen << line(m->objectName(), a->text(), a->objectName(), a->isEnabled());
        for (const Item& i : kPopups) expected << line(i.path, i.caption, i.name, i.works);
        QCOMPARE(seen, expected);
    }
};

TORVAN_UI_TEST(MenuTest);

}  // namespace torvan::uitest

#include "test_menus.moc"
