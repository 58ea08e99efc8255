#include "diagram_window.h"

#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <algorithm>
#include <filesystem>

#include "colours.h"
#include "file_loading.h"
#include "file_name_text.h"
#include "guarded.h"
#include "label_text.h"
#include "main_window.h"
#include "number_cells.h"
#include "number_text.h"
#include "radio_group.h"
#include "routines.h"
#include "window_bounds.h"
#include "window_font.h"
#include "windows.h"
#include "working_data.h"

namespace torvan {
namespace {

const QColor kGrey(128, 128, 128);
const QColor kGreen(0, 128, 0);

// Labels fit their caption, its words and then a file's name, as the window definition's
// self-sizing labels do, up to `room` pixels: a longer name is elided in the middle, the
// caption whole in its tooltip.
void set_caption(QLabel* label, const QString& words, const QString& name, int room) {
    // Every command refreshes the captions: one that shows its text in the same room is left
    // as it is, unmeasured.
    constexpr const char* kRoom = "torvan_caption_room";
    if (full_text(label) == words + name && label->property(kRoom) == room) return;
    // One pixel over the rounded advance: the elision measures the unrounded width.
    const int needs = label->fontMetrics().horizontalAdvance(words + name) + 1;
    label->resize(std::max(0, std::min(needs, room)), label->height());
    if (full_text(label) != words + name) show_fitted(label, words, name);  // a resize fits it again
    label->setProperty(kRoom, room);
}

}  // namespace

void draw_diagram() {
    // Nobody sees a hidden picture (the peak window hides it): it is drawn when it shows again.
    if (form6 && form6->isVisible()) form6->draw();
}

Tform6::Tform6() : QWidget(nullptr, Qt::Window) {
    ui.setupUi(this);
    setAttribute(Qt::WA_ShowWithoutActivating);  // appearing must not take the focus from the main window
    build_definition();
    bind_events();
    init_crea();
}

// What the window definition holds beyond the layout: colours, fonts, arrows, the pop-up menu.
void Tform6::build_definition() {
    set_colour(this, bgr(0xC0C0C0));
    setMouseTracking(true);  // moves off the picture clear the read-out
    ui.Panel1->setFont(window_font(13));
    for (int i = 0; i < 2; ++i) radio_item(ui.RadioGroup1, i)->setFont(window_font(16, true));
    set_item_index(ui.RadioGroup1, 1);
    QPalette silver = ui.Edit4->palette();
    silver.setColor(QPalette::Base, bgr(0xC0C0C0));
    ui.Edit4->setPalette(silver);
    set_colour(ui.Label3, kGrey);
    set_text_colour(ui.Label3, QColor(0, 255, 0));
    QFont serif({"Liberation Serif", "DejaVu Serif"});
    serif.setStyleHint(QFont::Serif);
    serif.setPixelSize(13);
    ui.Label4->setFont(serif);

    diag.attach(ui.Image1, ui.UpDown1, ui.UpDown2, [this] { draw(); });

    ui.BitBtn3->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    ui.BitBtn5->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    ui.BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName("PopupMenu2");
    const struct {
        const char* name;
        const char* caption;
        void (Tform6::*handler)();
    } items[] = {{"DiffracATFileRAW1", "&BrukerFormat (*.raw)", &Tform6::lit_fichier_brucker},
                 {"RietveldFileDAT1", "&Rietveld Format (*.dat)", &Tform6::lit_fichier_rietfeld},
                 {"CPIFileCPI1", "&CPI Format (*.cpi)", &Tform6::lit_fichier_cpi},
                 {"PhilipsFormatrd1", "&Philips Format (*.rd)", &Tform6::lit_fichier_philips}};
    for (const auto& item : items) {
        QAction* a = PopupMenu2->addAction(item.caption);
        a->setObjectName(item.name);
        connect(a, &QAction::triggered, this, [this, h = item.handler] { guarded([this, h] { (this->*h)(); }); });
    }
}

void Tform6::bind_events() {
    on_item_click(ui.RadioGroup1, [this] { change_theta_2theta(); });
    ui.Image1->on_press = [this](Qt::MouseButton, int x, int y) { souris_onmouseDown(x, y); };
    ui.Image1->on_move = [this](int x, int y) { affiche_theta(x, y); };
    ui.Image1->on_release = [this](Qt::MouseButton b, int x, int y) { MouseUp_image1(b, x, y); };
    ui.UpDown1->on_changing = [this](int p) { shifte_diagramme(p); };
    ui.UpDown2->on_changing = [this](int p) { echelle_modi(p); };
    auto click = [this](QAbstractButton* b, void (Tform6::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    click(ui.BitBtn3, &Tform6::charge_spectre);
    click(ui.BitBtn5, &Tform6::efface_diagramme_raw);
    click(ui.BitBtn4, &Tform6::reset_dessin);
    click(ui.BitBtn2, &Tform6::raze_selection);
}

void Tform6::init_crea() {
    ui.Label2->clear();
    ui.Label3->clear();
    ui.Label1->clear();
    set_outer_bounds(this, QRect(0, 456, 1020, 280));
    set_colour(ui.Panel1, QColor(225, 255, 244));
    lay_out();
    diag.vfactor = 1.0;
    marks.marked_peak = -1;
    marks.marked_calc = -1;
    work_values.angle_tolerance = 0.1;
    ui.UpDown1->set_position(180);
    diag.shift_last = 180;
    if (form1)
        if (auto* tol = form1->findChild<QLineEdit*>("Edit26"))
            tol->setText(fixed(work_values.angle_tolerance, 6, 3));
    show();
}

// The picture fills the inside of the window between a 15-pixel strip for the captions of
// the measured reflections and the profile, and one for the calculated reflections above
// the bar. The inside is what the frame leaves of the window's bounds.
void Tform6::lay_out() {
    const int bar = ui.Panel1->height();
    ui.Image1->setGeometry(0, 15, width(), std::max(0, height() - bar - 30));
    ui.Panel1->setGeometry(0, ui.Image1->height() + 30, width(), bar);
}

void Tform6::resizeEvent(QResizeEvent*) {
    lay_out();
    guarded([this] { draw(); });
}

bool Tform6::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) guarded([this] { init_active(); });
    // Whatever changed while it was hidden (the peak window's commands) is shown.
    if (e->type() == QEvent::Show) guarded([this] { draw(); });
    return QWidget::event(e);
}

void Tform6::mouseMoveEvent(QMouseEvent*) { guarded_move([this] { undisplay_edit8(); }); }

void Tform6::diagram_plot_to(int mode, double x, double y) { plot_to(diag, ui.Image1->canvas, mode, x, y); }

void Tform6::diagram_draw_axis(double x_from, double y, double x_to) {
    draw_axis(diag, ui.Image1->canvas, x_from, y, x_to);
}

void Tform6::draw() {
    PlotPicture* picture = ui.Image1;
    PlotCanvas& canvas = picture->canvas;
    const RedrawScope redraw(picture);

    show_captions();
    const int w = picture->width(), h = picture->height();
    canvas.resize(w, h);
    canvas.clear();
    const bool theta = item_index(ui.RadioGroup1) == 0;
    if (work_values.angle_max == 0 || !diag.set_up(w, h, work_values.angle_min, work_values.angle_max, theta)) {
        // A blank picture has no frame: the read-out, the zoom and the picks stay off.
        diag.turn_off(w, h);
        return;
    }
    diagram_draw_axis(diag.xmin, 0, diag.xmax);
    draw_calculated();
    draw_profile();
    draw_peaks();
    draw_pairs();
}

// Each caption names the data drawn under it, and goes with them.
void Tform6::show_captions() {
    const bool calculated = calc_refl.calc_count > 0;
    ui.Label3->setVisible(calculated);
    if (calculated) {
        ui.Label3->move(ui.Label3->x(), ui.Panel1->y() - 15);
        set_caption(ui.Label3, crystal.cell_file_name.empty() ? "Calculated reflections " : "Calculated reflections: ",
                    file_part_text(crystal.cell_file_name), width() - ui.Label3->x() - 2);
    } else {
        show_fitted(ui.Label3, QString());
    }
    const bool measured = peaks.peak_count > 0;
    ui.Label2->setVisible(measured);
    if (measured) {
        ui.Label2->move(ui.Label2->x(), 0);
        set_colour(ui.Label2, Qt::white);
        set_caption(ui.Label2, "Measured reflections: ", file_part_text(peaks.peak_file_name),
                    ui.Panel1->width() / 2 - ui.Label2->x() - 4);  // the left half of the top line
    } else {
        show_fitted(ui.Label2, QString());
    }
    const bool observed = !profile.profile_file_name.empty();
    ui.Label1->setVisible(observed);
    if (observed) {
        // The right half of the top line.
        set_caption(ui.Label1, "Observed profile: ", file_part_text(profile.profile_file_name),
                    ui.Panel1->width() / 2 - 4);
        ui.Label1->move(ui.Panel1->width() - 2 - ui.Label1->width(), ui.Label2->y());
        set_colour(ui.Label1, Qt::white);
        set_text_colour(ui.Label1, QColor(255, 0, 0));
    } else {
        show_fitted(ui.Label1, QString());
    }
}

void Tform6::draw_calculated() {
    if (calc_refl.calc_count <= 0) return;
    PlotCanvas& canvas = ui.Image1->canvas;
    canvas.set_pen(kGreen);
    for (int i = 1; i <= calc_refl.calc_count; ++i) {
        const double a = diag.display(calc_refl.calc_2theta[i]);
        if (a < diag.xmin) continue;
        if (a > diag.xmax) break;  // the list is in increasing order
        const ScreenPoint p = diagram_to_screen(a, 0);
        canvas.move_to(p.x, p.y);
        canvas.line_to(p.x, diag.height - 1);
    }
}

void Tform6::draw_profile() {
    if (profile.profile_file_name.empty()) return;
    PlotCanvas& canvas = ui.Image1->canvas;
    canvas.set_pen(Qt::black);
    // No point in the range, or a name without points: no line.
    canvas.polyline(profile_vertices(diag, profile_polyline(work_values.angle_min, work_values.angle_max)));
    canvas.set_pen(Qt::black);
}

void Tform6::draw_peaks() {
    if (peaks.peak_count <= 0) return;
    PlotCanvas& canvas = ui.Image1->canvas;
    // No range test: what lies off the picture is clipped.
    for (int i = 1; i <= peaks.peak_count; ++i) {
        const double x = diag.display(peaks.peak_angle[i]);
        const ScreenPoint p = diagram_to_screen(x, 0);
        canvas.set_pen(kGrey);
        canvas.move_to(p.x, p.y);
        canvas.line_to(p.x, 1);
        canvas.set_pen(Qt::black);
        diagram_plot_to(0, x, 0);
        diagram_plot_to(1, x, peaks.peak_intensity[i]);
    }
    canvas.set_pen(Qt::black);
}

void Tform6::draw_pairs() {
    if (selection.sel_count <= 0) return;
    PlotCanvas& canvas = ui.Image1->canvas;
    canvas.set_brush(QColor(255, 255, 0));  // behind the numbers
    const int h = diag.height;
    for (int i = 1; i <= selection.sel_count; ++i) {
        const double obs = diag.display(selection.sel_obs_2theta[i]);
        const double calc = diag.display(selection.sel_calc_2theta[i]);
        const QColor colour = i == marks.marked_sel ? QColor(255, 0, 0) : QColor(0, 0, 255);
        const QString number = QString::number(i);
        ScreenPoint p = diagram_to_screen(obs, 0);
        canvas.text_out(p.x - 4, 15, number);
        canvas.set_pen(colour);
        canvas.move_to(p.x, p.y);
        canvas.line_to(p.x, 15);
        p = diagram_to_screen(calc, 0);
        canvas.text_out(p.x - 4, h - 15, number);
        canvas.move_to(p.x, p.y);
        canvas.line_to(p.x, h - 15);
        canvas.set_pen(Qt::black);
    }
}

void Tform6::affiche_theta(int x, int y) {
    if (!diag.on()) return;  // nothing drawn yet
    const double angle = diagram_to_world(x, y).x;
    ui.Edit4->setText(QString::fromStdString(cursor_readout(angle, diag.theta, work_values.work_lambda, 8, "  d=")));
    diag.track(x, y);
}

void Tform6::undisplay_edit8() { ui.Edit4->clear(); }

void Tform6::souris_onmouseDown(int x, int y) { diag.press(x, y); }

void Tform6::MouseUp_image1(Qt::MouseButton button, int x, int y) {
    diag.end_drag();  // also for a release above the picture, so the band does not follow a free pointer
    if (y < 0) return;
    if (!diag.zooms(x)) {
        if (diag.on()) diagram_pick(button, x, y);  // a blank picture shows nothing to pick
        return;
    }
    diag.zoom(x, y);  // whatever the button and the main window's page
}

void Tform6::echelle_modi(int position) { diag.scale(position); }

void Tform6::shifte_diagramme(int position) { diag.shift(position); }

void Tform6::reset_dessin() { diag.reset(); }

void Tform6::change_theta_2theta() {
    if (!form1) return;
    // The main window's switch follows, refreshes its angles and redraws both plots.
    set_item_index(form1->page1.radiogroup1, item_index(ui.RadioGroup1));
    form1->change_angles();
}

void Tform6::efface_diagramme_raw() {
    // Gone everywhere, as Erase > Profile: points kept without their file would still be
    // cropped, searched, saved and reported.
    if (form1) {
        form1->erase_profil();
        return;
    }
    forget_profile();
    draw_diagram();
}

void Tform6::charge_spectre() { PopupMenu2->popup(frameGeometry().topLeft() + QPoint(150, 200)); }

void Tform6::init_active() { diag.end_drag(); }

void Tform6::dessine_spectre() { draw_diagram(); }

}  // namespace torvan
