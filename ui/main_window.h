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
    Tform1();
    ~Tform1() override;

    Ui::Tform1 ui;
    Ui::TabSheet1Page page1;  // measured reflections
    Ui::TabSheet2Page page2;  // initial cell parameters
    Ui::TabSheet3Page page3;  // selection of the reflections
    Ui::TabSheet4Page page4;  // cell refinement
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QMenu* PopupMenu1 = nullptr;  // peak file formats ("File", page 1)
    QMenu* PopupMenu2 = nullptr;  // cell file formats ("File", page 2)
    QMenu* PopupMenu3 = nullptr;  // peak save formats ("Save", page 1)

    // The application's help file: a bare name until Help is first used.
    QString help_file;

    void init_crea();
    void init();
    void change_onglet();
    void change_angles();
    void pointe_raies_diag();
    void edit_fichier_dif();
    void edit_raies_calculees();
    void edit_raw();
    void Impression_resultats();
    void erase_peak();
    void erase_indx();
    void erase_profil();
    void raze_tout();
    void aide();
    void Apropos1Click();
    void sortie();
    // Cell page.
    void enter_keyb_param();
    void parametres_cry();
    void set_systeme();
    void set_numero();
    void verification();
    void calcul_diagramme();
    void rase_raies_indx();
    void Voir_conditions();
    void entree_lambda();
    void import_cell_torvan();
    void import_cel_icsd();
    void sauve_maille();
    // Saving peaks and profiles; the new angle range.
    void save_bruker_dif();
    void save_column_dif();
    void save_brukker_raw();
    void save_cpi_raw();
    void relit_theta_range();
    QString save_dialog2_name;  // the name chosen in the save dialog last
    // Refinement driver.
    void go_affinement();
    void shift_selection();
    void BitBtn17Click();
    // Refinement page.
    void change_param();
    void resto_param();
    void change_lambda_affi();
    void select_peak(int row);
    void click_stringgrid8();
    // Selection page.
    void selection_automatique();
    void reset_select();
    // The indices typed into pair `row` of the list of selected reflections.
    void modifie_indices(int row);
    // Measured-reflections page and the peak and profile loaders.
    void enter_refl_keyb();
    void load_fichier_raie();
    void rase_dif();
    void enregistrer_dif();
    void theta_to_dhkl(int col, int row);
    void Charger_mesures_brucker();
    void charger_mesures_xfit();
    void charger_mesures_winfit();
    void Charger_mesures_philips();
    void charger_profil_bruker();
    void charger_profil_rietveld();
    void charger_profil_cpi();
    void charger_profil_philips();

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
    void build_pages();
    void build_popup_menus();
    void prepare_cell_page();
    void setup_grid_painting();
    void bind_events();
    void bind_menu(QAction* item, Handler handler);
    void bind_click(const char* control, Handler handler);
    void bind_refinement_page();
    void bind_selection_page();
    void bind_peak_page();
};

}  // namespace torvan
