// The "Diagram" window: the whole state of the work on one angle axis. The profile as a black
// line, the measured reflections as bars, the calculated reflections as green lines below the
// axis and the pairs as numbered marks; a read-out of angle and d under the cursor, zoom by a
// dragged rectangle, scale and shift arrows, a reset and a theta/2-theta switch.
#pragma once
#include <QWidget>

#include "plot_view.h"
#include "ui_tform6.h"

class QMenu;

namespace torvan {

class Tform6 final : public QWidget {
public:
    Tform6();
    Ui::Tform6 ui;
    QMenu* PopupMenu2 = nullptr;  // profile file formats

    // The frame of the last redraw (margins 3 and 50, displayed range, scales, vertical
    // factor, the display mode the picture was drawn in) with the zoom, the arrows and the
    // reset: diag.shift_last, diag.press_x, diag.press_y and diag.dragging are the window's
    // diag_shift_last, diag_press_x, diag_press_y and diag_dragging. Its zoom and reset show
    // the new range in the main window; its rectangle is grey and shows from the press on.
    PlotView diag{{.left = 3, .bottom = 50, .shows_range = true, .band = QColor(128, 128, 128)}};

    // Redraws the picture from the working data (draw_diagram).
    void draw();
    // The captions of the calculated reflections, the measured reflections and the profile:
    // each names its data while they are there, and is hidden once they are gone.
    void show_captions();

    ScreenPoint diagram_to_screen(double x, double y) const { return diag.to_screen(x, y); }
    WorldPoint diagram_to_world(int px, int py) const { return diag.to_world(px, py); }
    void diagram_plot_to(int mode, double x, double y);
    void diagram_draw_axis(double x_from, double y, double x_to);

    void init_crea();  // creation: place, tolerance 0.1 and the window shown
    void init_active();  // activation: ends any drag
    void undisplay_edit8();  // the pointer left the picture: the read-out clears
    void affiche_theta(int x, int y);  // pointer move: angle and d under it, and the zoom band
    void souris_onmouseDown(int x, int y);  // button down on the picture: a drag may start
    // Button up: a zoom to the dragged rectangle, or a pair picked or unpicked
    void MouseUp_image1(Qt::MouseButton button, int x, int y);
    void echelle_modi(int position);  // scale arrows: the vertical factor
    void shifte_diagramme(int position);  // shift arrows: the range moves by whole degrees
    void reset_dessin();  // reset: back to the full range and scale
    void change_theta_2theta();  // its theta/2-theta switch: the main window's follows
    void efface_diagramme_raw();  // erases the profile, as Erase > Profile
    void charge_spectre();  // pops up its profile menu
    // Its profile menu: open_profile with kind 1 to 4.
    void lit_fichier_brucker();  // opens a .raw profile
    void lit_fichier_rietfeld();  // opens a .dat profile
    void lit_fichier_cpi();  // opens a .cpi profile
    void lit_fichier_philips();  // opens an .rd profile
    void dessine_spectre();  // redraws the picture
    // "Reset the selected reflections": every pair is forgotten.
    void raze_selection();

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void build_definition();
    void bind_events();
    void lay_out();
    void draw_calculated();
    void draw_profile();
    void draw_peaks();
    void draw_pairs();
};

}  // namespace torvan
