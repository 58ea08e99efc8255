#include "peak_window.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "angles.h"
#include "colours.h"
#include "diagram_window.h"
#include "file_loading.h"
#include "file_name_text.h"
#include "guarded.h"
#include "help_topics.h"
#include "help_viewer.h"
#include "label_text.h"
#include "main_window.h"
#include "number_cells.h"
#include "number_text.h"
#include "peak_editing.h"
#include "peak_search.h"
#include "routines.h"
#include "services.h"
#include "style_icons.h"
#include "vcl_grid.h"
#include "window_bounds.h"
#include "window_font.h"
#include "windows.h"
#include "working_data.h"

namespace torvan {
namespace {

const QColor kMagenta = bgr(0xFF00FF);
// Tick labels and peak numbers: as large as the 15 rows under the axis ticks hold.
constexpr int kPlotTextPixels = 12;

// Marker and grid text colour of a peak type: 2 K-alpha1 blue, 3 K-alpha2 red, 4 L1 green,
// 5 L2 purple; 0 (not classified) and 1 (K-alpha, hand-added) black.
QColor type_colour(int32_t type) {
    switch (type) {
    case 2: return bgr(0xFF0000);
    case 3: return bgr(0x0000FF);
    case 4: return bgr(0x008000);
    case 5: return bgr(0x800080);
    default: return Qt::black;
    }
}

QString text_of(const std::string& s) { return QString::fromStdString(s); }

// The peak grid's cells: white, the text in its peak's colour, centred as the grid centres it
// (blanks included) from the cell's top; selection and focus change nothing.
class PeakCellPainter final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int row = index.row() + 1;
        const QString text = index.data().toString();
        const QRect r = option.rect;
        const int tw = option.fontMetrics.horizontalAdvance(text);
        painter->save();
        painter->fillRect(r, Qt::white);
        painter->setFont(option.font);
        painter->setPen(row <= peaks.peak_count ? type_colour(peak_type[row]) : QColor(Qt::black));
        painter->drawText(QRect(r.left() + (r.width() - 2 - tw) / 2, r.top(), tw, r.height()),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        painter->restore();
    }
};

}  // namespace

void draw_pattern() {
    if (!Form7) return;
    // Nobody sees a hidden picture: it is drawn once, when the window shows again.
    if (Form7->isVisible())
        Form7->draw();
    else
        Form7->draw_when_shown();
}

void clear_search_grid() {
    if (Form7) Form7->clear_grid();
}

void fill_search_grid() {
    if (Form7) Form7->fill_grid();
}

void follow_wavelength(double before) {
    if (work_values.work_lambda == before) return;
    show_wavelength();
    if (peaks.peak_count > 0) fill_search_grid();
}

TForm7::TForm7() : QMainWindow(nullptr) {
    ui.setupUi(this);
    build_definition();
    bind_events();
    init_crea();
}

// What the window definition holds beyond the layout: colours, fonts, arrows, icons, the
// grid's painting and the pop-up menu.
void TForm7::build_definition() {
    ui.Image1->canvas.set_font(window_font(kPlotTextPixels));  // tick labels and peak numbers
    set_colour(ui.Panel1, bgr(0xFFFF00));
    ui.Panel1->setContentsMargins(ui.Edit4->geometry().right() + 1, 0, 0, 0);  // a long name stops at the read-out
    set_colour(ui.Panel4, bgr(0x008000));
    set_text_colour(ui.Panel4, Qt::white);
    const struct {
        QLabel* panel;
        uint32_t colour;
    } legend[] = {{ui.Panel5, 0x000000},  {ui.Panel7, 0xFF0000},  {ui.Panel8, 0x0000FF},  {ui.Panel9, 0x008000},
                  {ui.Panel10, 0x800080}, {ui.Panel14, 0x000000}, {ui.Panel15, 0xFF0000}, {ui.Panel16, 0x0000FF},
                  {ui.Panel17, 0x008000}, {ui.Panel18, 0x800080}};
    for (const auto& l : legend) {
        set_colour(l.panel, bgr(l.colour));
        set_text_colour(l.panel, Qt::white);
    }
    for (QWidget* hidden : {static_cast<QWidget*>(ui.Panel2), static_cast<QWidget*>(ui.Panel12),
                            static_cast<QWidget*>(ui.Panel4), static_cast<QWidget*>(ui.Panel11),
                            static_cast<QWidget*>(ui.Panel19), static_cast<QWidget*>(ui.Panel21)})
        hidden->hide();
    ui.Panel2->raise();  // both open over the help text
    ui.Panel12->raise();

    frame.attach(ui.Image1, ui.UpDown1, ui.UpDown2, [this] { draw(); });

    const struct {
        QAbstractButton* button;
        QStyle::StandardPixmap icon;
    } icons[] = {{ui.BitBtn10, QStyle::SP_FileDialogContentsView}, {ui.BitBtn9, QStyle::SP_DialogDiscardButton},
                 {ui.BitBtn3, QStyle::SP_DialogOpenButton},        {ui.BitBtn5, QStyle::SP_TrashIcon},
                 {ui.BitBtn2, QStyle::SP_DialogResetButton},       {ui.BitBtn12, QStyle::SP_BrowserReload},
                 {ui.BitBtn6, QStyle::SP_DialogOkButton},          {ui.BitBtn7, QStyle::SP_DialogOkButton}};
    for (const auto& i : icons) set_icon_when_shown(i.button, i.icon);
    ui.BitBtn1->setDefault(true);
    // Enter on a focused "Close" closes, as on any focused button of a dialog.
    ui.BitBtn6->setAutoDefault(true);
    ui.Panel2->installEventFilter(this);

    QTableWidget* grid = ui.StringGrid2;
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->setItemDelegate(new PeakCellPainter(grid));
    for (int c = 0; c < grid->columnCount(); ++c) grid->setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName("PopupMenu2");
    const char* items[][2] = {{"DiffracATFileRAW1", "&Bruker format file(*.raw)"},
                              {"MenuItem1", "&Rietveld Format (*.dat)"},
                              {"MenuItem2", "&CPI Format (*.cpi)"},
                              {"PhilipsFormatrd2", "&Philips Format (*.rd)"}};
    for (const auto& [name, caption] : items) PopupMenu2->addAction(caption)->setObjectName(name);
}

void TForm7::bind_events() {
    ui.Image1->on_press = [this](Qt::MouseButton, int x, int y) { OnMouseDown(x, y); };
    ui.Image1->on_move = [this](int x, int y) { onmouve_image1(x, y); };
    ui.Image1->on_release = [this](Qt::MouseButton b, int x, int y) { OnMouseUp(b, x, y); };
    ui.UpDown1->on_changing = [this](int p) { shifte_spectre(p); };
    ui.UpDown2->on_changing = [this](int p) { modifie_echelle(p); };
    using Handler = void (TForm7::*)();
    auto click = [this](QAbstractButton* b, Handler handler) {
        connect(b, &QAbstractButton::clicked, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    auto menu = [this](QAction* item, Handler handler) {
        connect(item, &QAction::triggered, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    click(ui.BitBtn4, &TForm7::reset_diagramme);
    click(ui.BitBtn9, &TForm7::kill_alpha2);
    click(ui.BitBtn7, &TForm7::BitBtn7Click);
    click(ui.BitBtn3, &TForm7::read_file);
    click(ui.BitBtn5, &TForm7::efface_fichier);
    click(ui.BitBtn2, &TForm7::efface_mesures);
    click(ui.BitBtn10, &TForm7::peak_search);
    click(ui.BitBtn1, &TForm7::go_peaksearch);
    click(ui.BitBtn6, &TForm7::fin_de_search);
    click(ui.BitBtn12, &TForm7::change_data_diag);
    connect(ui.TrackBar1, &QSlider::valueChanged, this, [this] { guarded([this] { lit_threshold(); }); });
    connect(ui.TrackBar2, &QSlider::valueChanged, this, [this] { guarded([this] { lit_width_mini(); }); });
    connect(ui.TrackBar3, &QSlider::valueChanged, this, [this] { guarded([this] { lit_width_maxi(); }); });

    connect(ui.StringGrid2, &QTableWidget::currentCellChanged, this,
            [this](int row, int) { guarded([this, row] { on_select_raw(row + 1); }); });
    connect(ui.StringGrid2, &QTableWidget::cellDoubleClicked, this, [this] { guarded([this] { on_double_click(); }); });

    menu(ui.derivee, &TForm7::set_derivee_seconde);
    menu(ui.PeakSearch1, &TForm7::peak_search);
    menu(ui.PeakKill1, &TForm7::kill_alpha2);
    menu(ui.Help1, &TForm7::aide_en_ligne);
    menu(ui.Return1, &TForm7::retour);
    menu(ui.Quitter1, &TForm7::retour);
    menu(ui.DiffractATfileraw1, &TForm7::Lit_fichier_raw);
    menu(ui.Rietveldfiledat1, &TForm7::lit_fichier_rietveld);
    menu(ui.CPIfilecpi1, &TForm7::lit_fichier_cpi);
    menu(ui.PhilipsFormatrd1, &TForm7::lit_fichier_philips);
    // The pop-up's Philips item opens as the File menu's does.
    const Handler popup[] = {&TForm7::Lit_fichier_raw, &TForm7::lit_fichier_rietveld, &TForm7::lit_fichier_cpi,
                             &TForm7::lit_fichier_philips};
    for (int i = 0; i < 4; ++i) menu(PopupMenu2->actions().at(i), popup[i]);
    menu(ui.BruckerFormatdif1, &TForm7::sauve_brucker_dif);
    menu(ui.PhilipsFormatdi1, &TForm7::sauve_column_dif);
    menu(ui.BruckerFormatraw1, &TForm7::sauve_bruker_raw);
    menu(ui.Philipsformatrd3, &TForm7::sauve_cpi_raw);
    connect(ui.WINFITFormatdat1, &QMenu::aboutToShow, this, [this] { guarded([this] { WINFITFormatdat1Click(); }); });
}

void TForm7::init_crea() {
    set_outer_bounds(this, QRect(0, 60, 1020, 600));
    set_colour(this, bgr(0xF7FFFF));
    lay_out();
    ui.Panel2->move(365, 0);
    ui.Panel12->move(424, 40);
    ui.UpDown1->set_position(180);
    frame.shift_last = 180;
    peak_search_state.search_mode = false;
}

// The picture, 1010 pixels wide, fills the inside between the top panels and the bar.
void TForm7::lay_out() {
    QWidget* inside = centralWidget();
    const int bar = ui.Panel1->height();
    ui.Image1->setGeometry(0, ui.panel6->height(), 1010,
                           std::max(0, inside->height() - bar - ui.panel6->height() - 1));
    ui.Panel1->setGeometry(0, inside->height() - bar, inside->width(), bar);
}

void TForm7::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (picture_stale_) guarded([this] { draw(); });
}

void TForm7::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    lay_out();
    guarded([this] { draw(); });
}

// The search panel acts as a dialog whose default button is "Search": an Enter that none of its
// boxes or track bars takes comes up to the panel and runs the search.
bool TForm7::eventFilter(QObject* watched, QEvent* e) {
    if (watched == ui.Panel2 && e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier &&
            ui.BitBtn1->isVisibleTo(this) && ui.BitBtn1->isEnabled()) {
            ui.BitBtn1->click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

bool TForm7::event(QEvent* e) {
    // The window is activated again when a message box it opened closes; that is no new
    // activation (it would reset the vertical factor under the user's hands).
    if (e->type() == QEvent::WindowDeactivate) back_from_modal_ = QApplication::activeModalWidget() != nullptr;
    if (e->type() == QEvent::WindowActivate) {
        if (!back_from_modal_) guarded([this] { init_active(); });
        back_from_modal_ = false;
    }
    return QMainWindow::event(e);
}

void TForm7::init_active() {
    if (form6) form6->hide();
    frame.vfactor = 1.0;  // the scale arrows keep their position
    // The peaks keep their file's name: what this window changes in the list, the list's
    // fingerprint tells, so a new range reads the file again only while the list is the file's.
    frame.end_drag();
    show_fitted(ui.Panel1, file_part_text(profile.profile_file_name) + ":  " + text_of(profile.profile_title));
    show_peaks();
    draw();
}

void TForm7::show_peaks() {
    if (peaks.peak_count > 0)
        fill_grid();
    else
        clear_grid();
}

void TForm7::draw() {
    picture_stale_ = false;
    PlotPicture* picture = ui.Image1;
    PlotCanvas& canvas = picture->canvas;
    const int w = picture->width(), h = picture->height();
    // Without a range the picture stays as it is, unless there is no profile left to show.
    if (work_values.angle_max == 0 && profile.profile_count > 0) return;
    const RedrawScope redraw(picture);
    picture->clear_cursor_line();
    picture->clear_band();
    canvas.resize(w, h);
    canvas.clear();
    if (profile.profile_count <= 0 || work_values.angle_max == 0) {
        frame.turn_off(w, h);  // a blank picture: no read-out, no picks
        if (profile.profile_count <= 0) show_fitted(ui.Panel1, QString());  // no profile to name
        return;
    }
    show_fitted(ui.Panel1, file_part_text(profile.profile_file_name) + ": " + text_of(profile.profile_title));
    if (!frame.set_up(w, h, work_values.angle_min, work_values.angle_max, display_theta())) return;
    canvas.set_font_colour(Qt::black);
    if (!profile.profile_file_name.empty()) {
        // No point in the range: no line, nothing read beyond the profile.
        const std::vector<int> points = profile_polyline(work_values.angle_min, work_values.angle_max);
        draw_profile(points);
        if (peak_search_state.search_mode && ui.derivee->isChecked()) draw_second_derivative(points);
    }
    draw_markers();
    // The axis last: markers run the picture's height, and would cross its labels.
    canvas.set_pen(Qt::black);
    draw_axis(frame, canvas, frame.xmin, 0, frame.xmax);
}

void TForm7::draw_profile(const std::vector<int>& points) {
    PlotCanvas& canvas = ui.Image1->canvas;
    canvas.set_pen(Qt::black);
    canvas.polyline(profile_vertices(frame, points));
}

// On the intensity scale, around a zero line 180 pixels above the angle axis.
void TForm7::draw_second_derivative(const std::vector<int>& points) {
    PlotCanvas& canvas = ui.Image1->canvas;
    const std::span<const float> d = search_second_derivative();
    canvas.set_pen(kMagenta);
    const int zero_row = frame.height - 180 - frame.bottom;
    canvas.move_to(0, zero_row);
    canvas.line_to(frame.width, zero_row);
    std::vector<QPoint> vertices;
    vertices.reserve(points.size());
    int j = 0;
    for (int k : points) {
        ++j;
        if (k < 1 || static_cast<std::size_t>(k) > d.size()) continue;
        const int py = to_screen(frame.display(profile.profile_angle[k]), d[static_cast<std::size_t>(k - 1)]).y;
        vertices.emplace_back(frame.left + j, py - 180);
    }
    canvas.polyline(vertices);
    canvas.set_pen(Qt::black);
}

// The numbers go on after every line, so that no marker runs through a number; the number of
// a marker close to the one before it goes a row lower rather than over its neighbour's.
void TForm7::draw_markers() {
    PlotCanvas& canvas = ui.Image1->canvas;
    const int h = frame.height;
    std::vector<QRect> boxes;
    boxes.reserve(static_cast<std::size_t>(std::max(peaks.peak_count, 0)));
    for (int i = 1; i <= peaks.peak_count; ++i) {
        canvas.set_pen(type_colour(peak_type[i]));
        const int px = to_screen(frame.display(peaks.peak_angle[i]), 0).x;
        canvas.move_to(px, 0);
        canvas.line_to(px, h - 1);
        QRect box = canvas.text_box(px, 5, QString::number(i));
        // The number of a marker near the right edge moves left, to show whole; markers off
        // the picture keep theirs off it.
        if (px < frame.width && box.right() > frame.width - 2) box.moveRight(frame.width - 2);
        boxes.push_back(box);
    }
    if (boxes.empty()) return;
    const int row_step = boxes.front().height() + 1;
    const int above_ticks = frame.axis_row() - 1;
    const std::vector<QRect> placed = stack_labels(boxes, row_step, 2, above_ticks);
    for (int i = 1; i <= peaks.peak_count; ++i) {
        const QRect& box = placed[static_cast<std::size_t>(i - 1)];
        canvas.text_out(box.left(), box.top(), QString::number(i));
    }
}

namespace {

// The grid emptied, with its widths and header.
void reset_window_grid(VclGrid& g) {
    // Wide enough for "100.000" and "500" in the window's font.
    const int widths[] = {52, 52, 50, 26};
    for (int c = 0; c < 4; ++c) g.set_col_width(c, widths[c]);
    g.clear();
    g.set_cells(0, 0, display_theta() ? "Theta" : "2Theta");
    g.set_cells(1, 0, "Dhkl");
    g.set_cells(2, 0, "Int.");
    g.set_cells(3, 0, "N");
}

}  // namespace

void TForm7::clear_grid() {
    {
        VclGrid g(ui.StringGrid2, VclGrid::Refill{});
        reset_window_grid(g);
    }
    ui.Panel11->hide();
    ui.Panel4->hide();
    reset_peak_grid();
}

void TForm7::fill_grid() {
    sort_peaks_by_angle();
    const int n = peaks.peak_count;
    {
        VclGrid g(ui.StringGrid2, VclGrid::Refill{});
        reset_window_grid(g);
        g.set_row_count(std::max(n + 3, 20));
        const bool theta = display_theta();
        for (int i = 1; i <= n; ++i) {
            const double angle = peaks.peak_angle[i];
            double d = 0;
            g.set_cells(3, i, QString::number(i));
            g.set_cells(0, i, grid_number(shown_angle(angle, theta), 7, 3));
            g.set_cells(1, i, d_spacing(angle, work_values.work_lambda, d) ? fixed(d, 8, 3) : QString());
            g.set_cells(2, i, grid_number(peaks.peak_intensity[i], 8, 3));
        }
    }
    ui.Panel4->setText("Nb of selected peaks: " + QString::number(n));
    ui.Panel4->show();
    ui.Panel11->show();
    fill_peak_grid();  // page 1's grid and wavelength box, and the selection page's list
}

void TForm7::show_new_peaks() {
    fill_grid();
    draw();
    draw_diagram();  // it shows the measured peaks too
}

bool TForm7::on_picture(int x, int y) const {
    return x >= 0 && x <= ui.Image1->width() && y >= 0 && y <= ui.Image1->height();
}

void TForm7::OnMouseDown(int x, int y) { frame.press(x, y); }

void TForm7::onmouve_image1(int x, int y) {
    if (!on_picture(x, y) || !frame.on()) return;
    const double angle = to_world(x, y).x;
    ui.Edit4->setText(text_of(cursor_readout(angle, frame.theta, profile.profile_lambda, 7, " d=")));
    frame.track(x, y);
}

void TForm7::OnMouseUp(Qt::MouseButton button, int x, int y) {
    frame.end_drag();
    if (profile.profile_count <= 0 || !frame.on()) return;  // nothing shown to point at
    if (button == Qt::RightButton) {
        // The press column picks the marker.
        if (delete_peak(peak_at_column(frame, frame.press_x))) show_new_peaks();
        return;
    }
    if (!on_picture(x, y)) return;
    if (frame.zooms(x)) {
        frame.zoom(x, y);
        return;
    }
    // A click: a peak at the press column.
    double angle = to_world(frame.press_x, 0).x;
    if (frame.theta) angle *= 2;
    switch (add_peak(angle)) {
    case AddPeak::too_many:
        services().error(kTooManyPeaks);
        return;
    case AddPeak::added:
        show_new_peaks();
        return;
    default:
        return;  // one is there already: nothing added, nothing redrawn
    }
}

void TForm7::modifie_echelle(int position) { frame.scale(position); }

void TForm7::shifte_spectre(int position) { frame.shift(position); }

void TForm7::reset_diagramme() { frame.reset(); }

void TForm7::on_select_raw(int row) { grid_row = row; }

void TForm7::on_double_click() {
    ui.StringGrid2->viewport()->update();
    if (grid_row < 1 || grid_row > peaks.peak_count) return;
    VclGrid g(ui.StringGrid2);
    // Only a peak the user can see in its row: a row left blank deletes nothing.
    if (g.cells(3, grid_row) != QString::number(grid_row)) return;
    for (int c = 0; c < 4; ++c) g.set_cells(c, grid_row, QString());
    delete_peak(grid_row);
    show_new_peaks();
}

void TForm7::kill_alpha2() {
    if (peaks.peak_count == 0 || peak_search_state.satellite_state == 0) return;
    ui.Panel2->hide();
    ui.Panel12->show();
}

void TForm7::BitBtn7Click() {
    if (peaks.peak_count == 0) return;
    keep_peak_types({ui.CheckBox1->isChecked(), ui.CheckBox2->isChecked(), ui.CheckBox3->isChecked(),
                     ui.CheckBox4->isChecked(), ui.CheckBox5->isChecked()});
    ui.Panel12->hide();
    show_new_peaks();
}

void TForm7::set_derivee_seconde() { draw(); }  // the item checks and unchecks itself

void TForm7::aide_en_ligne() {
    const QString file = text_of(work_values.start_dir) + "/" + kHelpFileName;
    if (form1) form1->help_file = file;
    services().help(file, kHelpPeakWindow);
}

void TForm7::read_file() { PopupMenu2->popup(QPoint(frameGeometry().left() + 100, frameGeometry().height() - 10)); }

void TForm7::efface_mesures() {
    forget_peak_list();
    clear_grid();
    fill_peak_list();  // the selection page's list of measured reflections
    if (form1) show_peak_info();
    draw();
    draw_diagram();
}

// The plot area turns black, and stays so until the next redraw: the picture shown is the
// only copy there is. The peaks stay, and so do their lists: an emptied grid would hand an
// empty list back at the next selection in it.
void TForm7::efface_fichier() {
    forget_profile();
    show_profile_info();  // its panel and the bottom line name it no more
    show_peaks();
    PlotPicture* picture = ui.Image1;
    const RedrawScope redraw(picture);
    picture->clear_cursor_line();
    frame.end_drag();
    picture->canvas.resize(picture->width(), picture->height());
    picture->canvas.clear(Qt::black);
    frame.turn_off(picture->width(), picture->height());
}

void TForm7::retour() {
    ui.Panel2->hide();
    if (form6) {
        form6->dessine_spectre();
        form6->show();
    }
    hide();
}

void TForm7::peak_search() {
    ui.PeakSearch1->setChecked(peak_search_state.search_mode);  // undo the item's own toggle
    if (profile.profile_count <= 0) return;
    // The list stays as it is until "Search", and so do its grids.
    show_peaks();
    draw();
    ui.Panel2->show();
    ui.PeakSearch1->setChecked(true);
    const std::optional<ContaminationBoxes> boxes = prepare_peak_search();
    if (boxes) {
        ui.Edit5->setText(text_of(boxes->l1_lambda));
        ui.Edit6->setText(text_of(boxes->l1_percent));
        ui.Edit8->setText(text_of(boxes->l2_lambda));
        ui.Edit9->setText(text_of(boxes->l2_percent));
    }
    draw();
    ui.Edit1->setFocus();
}

void TForm7::go_peaksearch() {
    peaks.peak_count = 0;
    clear_grid();
    const ContaminationBoxes boxes{ui.Edit5->text().toStdString(), ui.Edit6->text().toStdString(),
                                   ui.Edit8->text().toStdString(), ui.Edit9->text().toStdString()};
    try {
        run_peak_search(search_parameters(ui.TrackBar1->value(), ui.TrackBar2->value(), ui.TrackBar3->value()),
                        boxes);
    } catch (...) {
        draw();  // the emptied list; otherwise the picture is drawn once, with the peaks found
        throw;
    }
    show_new_peaks();
    QApplication::beep();
}

void TForm7::fin_de_search() {
    ui.Panel2->hide();
    ui.PeakSearch1->setChecked(false);
    close_peak_search();
    show_peaks();
    draw();
}

void TForm7::lit_threshold() {
    peak_search_state.search_threshold = ui.TrackBar1->value() * 0.1;
    ui.Edit1->setText(fixed(peak_search_state.search_threshold, 3, 1));
}

void TForm7::lit_width_mini() {
    peak_search_state.search_min_width = ui.TrackBar2->value() * 0.01;
    ui.Edit2->setText(fixed(peak_search_state.search_min_width, 4, 2));
}

void TForm7::lit_width_maxi() {
    peak_search_state.search_max_width = ui.TrackBar3->value() * 0.1;
    ui.Edit3->setText(fixed(peak_search_state.search_max_width, 4, 2));
}

}  // namespace torvan
