// The peak-measuring window: the measured profile with the peak list as numbered markers
// coloured by peak type, the list in a grid of its own, a read-out of angle and d under the
// cursor, zoom by a dragged rectangle, scale and shift arrows, adding a peak by a click and
// deleting one by a right click or a double click on its row, keeping chosen peak types
// (Peak Kill), and the panel of the automatic peak search.
#pragma once
#include <QMainWindow>

#include "plot_view.h"
#include "ui_tform7.h"

class QMenu;

namespace torvan {

class TForm7 final : public QMainWindow {
public:
    TForm7();
    Ui::TForm7 ui;
    QMenu* PopupMenu2 = nullptr;  // profile file formats

    // The frame of the last redraw (margins 3 and 20, the displayed range as 32-bit floats,
    // scales, the vertical factor vzoom, the display mode the picture was drawn in) with the
    // zoom, the arrows and the reset: frame.press_x, frame.press_y, frame.dragging and
    // frame.shift_last are the window's press_x, press_y, dragging and shift_last. Its zoom
    // and reset leave the main window's range boxes alone; a dotted line follows the pointer,
    // and the black rectangle shows once a drag would zoom.
    PlotView frame{{.left = 3, .bottom = 20, .range_as_float = true, .band = Qt::black, .cursor_line = true}};
    int grid_row = 0;  // row of StringGrid2 selected last (0 = none)

    // draw_pattern, clear_search_grid and fill_search_grid.
    void draw();
    // draw_pattern of a hidden window: the picture is made when the window shows.
    void draw_when_shown() { picture_stale_ = true; }
    void clear_grid();
    void fill_grid();
    // After a command of this window changed the peak list: its grid, every other list of the
    // peaks, this picture and the Diagram.
    void show_new_peaks();
    // Lists the peaks in both grids, or empties them when there are none.
    void show_peaks();

    ScreenPoint to_screen(double x, double y) const { return frame.to_screen(x, y); }
    WorldPoint to_world(int px, int py) const { return frame.to_world(px, py); }

    void init_crea();  // creation: place, panels and arrows, the search off
    void init_active();  // activation: hides the Diagram, lists the peaks and draws
    void OnMouseDown(int x, int y);  // button down on the picture: a drag may start
    void onmouve_image1(int x, int y);  // pointer move: angle and d under it, the cursor line or the zoom band
    // Button up: a zoom, a peak added, or (right button) the peak under the press deleted
    void OnMouseUp(Qt::MouseButton button, int x, int y);
    void modifie_echelle(int position);  // scale arrows: the vertical factor
    void shifte_spectre(int position);  // shift arrows: the range moves by whole degrees
    void reset_diagramme();  // reset: back to the full range and scale
    void on_select_raw(int row);  // a row chosen in the peak list
    void on_double_click();  // double click on a row: that peak is deleted
    void kill_alpha2();  // Peak Kill: opens the panel of the peak types to keep
    void BitBtn7Click();  // OK of Peak Kill: only the checked peak types stay
    void set_derivee_seconde();  // shows or hides the second derivative
    void aide_en_ligne();  // Help on this window
    // File commands.
    void Lit_fichier_raw();  // opens a .raw profile; the measured peaks stay
    void lit_fichier_rietveld();  // opens a .dat profile in place of the measured peaks
    void lit_fichier_cpi();  // opens a .cpi profile in place of the measured peaks
    void lit_fichier_philips();  // opens an .rd profile in place of the measured peaks
    void read_file();  // pops up its profile menu
    void efface_mesures();  // erases the measured peaks
    void efface_fichier();  // erases the profile; the peaks stay
    void retour();  // Return: hides the window and shows the Diagram
    // Saving peaks and profiles; the new angle range.
    void sauve_brucker_dif();  // saves the measured peaks as .dif
    void sauve_column_dif();  // saves the measured peaks as .prn columns
    void sauve_bruker_raw();  // saves the profile as .raw
    void sauve_cpi_raw();  // saves the profile as .cpi
    void WINFITFormatdat1Click();  // its Save menu opens: the search panel closes
    void change_data_diag();  // "re-Draw": takes the range boxes, crops and redraws
    QString save_dialog1_name;  // the name chosen in the save dialog last
    // The search panel.
    void peak_search();  // opens the search panel
    void go_peaksearch();  // "Search": a new peak list from the profile
    void fin_de_search();  // "Close": the search panel closes
    void lit_threshold();  // threshold slider
    void lit_width_mini();  // least-width slider
    void lit_width_maxi();  // greatest-width slider

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void build_definition();
    void bind_events();
    void lay_out();
    bool on_picture(int x, int y) const;
    void draw_profile(const std::vector<int>& points);
    void draw_second_derivative(const std::vector<int>& points);
    void draw_markers();
    void sauve(int format_number);

    bool back_from_modal_ = false;
    bool picture_stale_ = false;  // a redraw was asked for while hidden
};

}  // namespace torvan
