// The main window: the "Current values" and information panels, the four pages, the main
// menu and the pop-up menus. Each page is a definition of its own; the window keeps no data.
#pragma once
#include <QMainWindow>

#include "ui_tabsheet1.h"
#include "ui_tabsheet2.h"
#include "ui_tabsheet3.h"
#include "ui_tabsheet4.h"
#include "ui_tform1.h"

class QMenu;

namespace torvan {

class Tform1 final : public QMainWindow {
public:
    Tform1();  // the whole window
    // For the start: what the first paint shows (the frame in its place, the four tabs and the
    // first page, with their start values and bindings). finish() makes the rest, and must
    // come before any user input is handled.
    struct FirstPageOnly {};
    explicit Tform1(FirstPageOnly);
    void finish();
    ~Tform1() override;

    // Every control none until its page is made: pages 2 to 4 come after the first paint.
    Ui::Tform1 ui{};
    Ui::TabSheet1Page page1{};  // measured reflections
    Ui::TabSheet2Page page2{};  // initial cell parameters
    Ui::TabSheet3Page page3{};  // selection of the reflections
    Ui::TabSheet4Page page4{};  // cell refinement
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QMenu* PopupMenu1 = nullptr;  // peak file formats ("File", page 1)
    QMenu* PopupMenu2 = nullptr;  // cell file formats ("File", page 2)
    QMenu* PopupMenu3 = nullptr;  // peak save formats ("Save", page 1)

    // The application's help file: a bare name until Help is first used.
    QString help_file;
    // The unit the tolerance and zero term boxes hold their angles in: theta once a switch
    // has written them in theta.
    bool typed_angles_theta = false;

    void init_first_page();  // creation, what the first paint shows: empty peak grid, colours, panel place
    void init_crea();  // creation, the rest: the working data's start values, stale reports removed
    void init();  // activation: places the window and brings up the Diagram
    void change_onglet();  // colours the strip and memo of the page shown
    void change_angles();  // theta/2-theta switch: every list, caption and plot in the new unit
    void pointe_raies_diag();  // page 1 "Diagram": brings up the peak window
    void edit_fichier_dif();  // Edit > Measured peaks: writes and shows dif.out
    void edit_raies_calculees();  // Edit > Calculated Peaks: writes and shows indx.out
    void edit_raw();  // Edit > Raw diagram: writes and shows raw.out
    void Impression_resultats();  // "Edit/Print", Edit > Results: opens the refinement report
    void erase_peak();  // Erase > Peak data: the measured peaks and the pairs go
    void erase_indx();  // Erase > Cell parameters: the calculated reflections and the pairs go
    void erase_profil();  // Erase > Profile: the profile goes
    void raze_tout();  // Erase > All: every piece of working data goes
    void aide();  // Help: the help file's contents
    void Apropos1Click();  // About: shows the About box
    void sortie();  // Exit: closes the window, which ends the program
    // Cell page.
    void enter_keyb_param();  // page 2 "Keyboard": shows the cell controls
    void parametres_cry();  // page 2 "File": the cell-format pop-up
    void set_systeme();  // a system chosen in ListBox1: its space groups and tied cell boxes
    void set_numero();  // focus into edit1: what the old cell made is cleared
    void verification();  // focus out of edit1: checks the cell box typed in and copies it to its tied boxes
    void calcul_diagramme();  // "Calc.": reads the page and generates the calculated reflections
    bool calc_from_page();    // the same; false when the page was refused and nothing changed
    void rase_raies_indx();  // page 2 "Erase": the calculated reflections go
    void Voir_conditions();  // "Display Cond.": brings up the existence-conditions dialog
    void entree_lambda();  // focus into edit7: the reflections and refinement grids of the old wavelength go
    void import_cell_torvan();  // opens a .cry cell file
    void import_cel_icsd();  // opens an .ics cell file
    void sauve_maille();  // page 2 "Save", Save > Cell: writes the cell to a .cry file
    // Saving peaks and profiles; the new angle range.
    void save_bruker_dif();  // saves the measured peaks as .dif
    void save_column_dif();  // saves the measured peaks as .prn columns
    void save_brukker_raw();  // saves the profile as .raw
    void save_cpi_raw();  // saves the profile as .cpi
    void relit_theta_range();  // "Change": takes the range boxes and the wavelength, crops and redraws
    QString save_dialog2_name;  // the name chosen in the save dialog last
    // Refinement driver.
    void go_affinement();  // "Compute": runs the refinement and shows its result
    void shift_selection();  // CheckBox7 checked: opens the zero-term model panel
    void BitBtn17Click();  // OK of the zero-term panel: constant shift or sample displacement
    // Refinement page.
    void change_param();  // "Exchange": the refined values become the start values
    void resto_param();  // "Restore": back to the saved start cell
    void change_lambda_affi();  // focus out of Edit34: a new start wavelength, reflections and pairs renewed
    void select_peak(int row);  // a row chosen in the Before or After grid: marks that pair
    void click_stringgrid8();  // a click in the Before or After grid: refills both
    // Selection page.
    void selection_automatique();  // "Automatic Selection": pairs every peak within the tolerance
    void reset_select();  // focus into the tolerance box: every pair is forgotten
    // The indices typed into pair `row` of the list of selected reflections.
    void modifie_indices(int row);
    // Measured-reflections page and the peak and profile loaders.
    void enter_refl_keyb();  // page 1 "Keyboard": shows the peak grid for typing
    void load_fichier_raie();  // page 1 "File": the peak-format pop-up
    void rase_dif();  // page 1 "Erase": the measured peaks go
    void enregistrer_dif();  // page 1 "Save": the peak save pop-up
    void theta_to_dhkl(int col, int row);  // a cell chosen in StringGrid2: the typed peaks are taken
    void Charger_mesures_brucker();  // opens a .dif peak file
    void charger_mesures_xfit();  // opens a .txt peak file (asks the wavelength)
    void charger_mesures_winfit();  // opens a .dat peak file (asks the wavelength)
    void Charger_mesures_philips();  // opens a .di peak file
    void charger_profil_bruker();  // opens a .raw profile
    void charger_profil_rietveld();  // opens a .dat profile
    void charger_profil_cpi();  // opens a .cpi profile
    void charger_profil_philips();  // opens a .rd profile

    // Shows a pop-up menu 170 pixels right of and 110 below the window's corner.
    void popup_menu(QMenu* menu);
    // Help on the control with the focus, or its nearest container with a help context.
    void help_on_focus();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    using Handler = void (Tform1::*)();
    void build_first_page();
    void build_other_pages();
    void build_popup_menus();
    void prepare_cell_page();
    void setup_grid_painting(QWidget* page);
    void bind_frame_and_first_page();
    void bind_other_pages();
    void bind_menu(QAction* item, Handler handler);
    void bind_click(const char* control, Handler handler);
    void bind_refinement_page();
    void bind_selection_page();
    void bind_peak_page();
};

}  // namespace torvan
