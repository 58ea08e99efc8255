// The peak-measuring window: the measured profile with the peak list as numbered markers
// coloured by peak type, the list in a grid of its own, a read-out of angle and d under the
// cursor, zoom by a dragged rectangle, scale and shift arrows, adding a peak by a click and
// deleting one by a right click or a double click on its row, keeping chosen peak types
// (Peak Kill), and the panel of the automatic peak search.
#pragma once
#include <QMainWindow>

#include "plot_frame.h"
#include "ui_tform7.h"

class QMenu;

namespace torvan {

class TForm7 final : public QMainWindow {
public:
    TForm7();
    Ui::TForm7 ui;
    QMenu* PopupMenu2 = nullptr;  // profile file formats

    // The frame of the last redraw: margins 3 and 20, the displayed range as 32-bit floats,
    // scales, the vertical factor vzoom, and the display mode the picture was drawn in.
    PlotFrame frame{3, 20, true};
    int grid_row = 0;      // row of StringGrid2 selected last (0 = none)
    int press_x = 0;       // where a button went down on the picture
    int press_y = 0;
    bool dragging = false;
    int shift_last = 180;  // position of the shift arrows at the last shift

    // draw_pattern, clear_search_grid and fill_search_grid.
    void draw();
    void clear_grid();
    void fill_grid();
    // Lists the peaks in both grids, or empties them when there are none.
    void show_peaks();

    ScreenPoint to_screen(double x, double y) const { return frame.to_screen(x, y); }
    WorldPoint to_world(int px, int py) const { return frame.to_world(px, py); }

    void init_crea();
    void init_active();
    void OnMouseDown(int x, int y);
    void onmouve_image1(int x, int y);
    void OnMouseUp(Qt::MouseButton button, int x, int y);
    void modifie_echelle(int position);
    void shifte_spectre(int position);
    void reset_diagramme();
    void on_select_raw(int row);
    void on_double_click();
    void kill_alpha2();
    void BitBtn7Click();
    void set_derivee_seconde();
    void aide_en_ligne();
    // File commands.
    void Lit_fichier_raw();
    void lit_fichier_rietveld();
    void lit_fichier_cpi();
    void lit_fichier_philips();
    void read_file();
    void efface_mesures();
    void efface_fichier();
    void retour();
    // Saving peaks and profiles; the new angle range.
    void sauve_brucker_dif();
    void sauve_column_dif();
    void sauve_bruker_raw();
    void sauve_cpi_raw();
    void WINFITFormatdat1Click();
    void change_data_diag();
    QString save_dialog1_name;  // the name chosen in the save dialog last
    // The search panel.
    void peak_search();
    void go_peaksearch();
    void fin_de_search();
    void lit_threshold();
    void lit_width_mini();
    void lit_width_maxi();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void build_definition();
    void bind_events();
    void lay_out();
    void end_drag();
    bool on_picture(int x, int y) const;
    void draw_profile(const std::vector<int>& points);
    void draw_second_derivative(const std::vector<int>& points);
    void draw_markers();
    void sauve(int format_number);

    bool back_from_modal_ = false;
};

}  // namespace torvan
