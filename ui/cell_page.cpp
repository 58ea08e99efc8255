// Page 2, "Initial cell parameters": system, space group, cell, "Calc." and the cell files.
// The logic is the core's (cell_entry.h); here texts move between the boxes and the data.
#include <QCheckBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>
#include <array>
#include <optional>

#include "angles.h"
#include "cell_entry.h"
#include "colours.h"
#include "conditions_window.h"
#include "errors.h"
#include "file_formats.h"
#include "file_name_text.h"
#include "label_text.h"
#include "main_window.h"
#include "number_cells.h"
#include "number_text.h"
#include "pairing.h"
#include "routines.h"
#include "services.h"
#include "space_groups.h"
#include "vcl_grid.h"
#include "windows.h"
#include "working_data.h"

namespace torvan {
namespace {

// Number (1..6) of the cell box that had the focus when the a box was entered.
int focused_edit = 0;
// What the open and save dialogs of cell files propose on their next use.
QString open_dialog2_name;
QString save_dialog1_name;

Ui::TabSheet2Page& page() { return form1->page2; }

QLineEdit* cell_box(int n) {
    auto& p = page();
    QLineEdit* boxes[6] = {p.edit1, p.edit2, p.edit3, p.edit4, p.edit5, p.edit6};
    return boxes[n - 1];
}

void set_box_colour(QLineEdit* box, QColor c) {
    QPalette p = box->palette();
    p.setColor(QPalette::Base, c);
    box->setPalette(p);
}

std::optional<std::string> selected_item(const QListWidget* list) {
    const QList<QListWidgetItem*> items = list->selectedItems();
    if (items.isEmpty()) return std::nullopt;
    return items.first()->text().toStdString();
}

void select_row(QListWidget* list, int row) {
    const QSignalBlocker quiet(list);  // a choice made by code is no click
    list->setCurrentRow(row);
}

// Places the caption label over the grid without letting a long file name leave the panel.
void place_caption(int left, const QString& before, const QString& name = {}, const QString& after = {}) {
    QLabel* l = page().Label22;
    show_fitted(l, before, name, after);  // elided once placed when the name is longer than the panel
    left = std::max(0, left);
    l->setGeometry(left, l->y(), page().Panel3->width() - left, l->height());
}

// What "Keyboard" and "File" bring up; hidden until then.
std::array<QWidget*, 5> entry_controls(Ui::TabSheet2Page& p) {
    return {p.Panel2, p.Panel3, p.Color95Button6, p.Color95Button7, p.Color95Button8};
}

void show_entry_controls() {
    for (QWidget* w : entry_controls(page())) w->setVisible(true);
}

// The pairs go with the reflections they were made of, and so do their grids.
void forget_pairs() {
    selection.sel_count = 0;
    clear_selection_list();
    clear_result_grid();
    clear_start_grid();
}

// The calculated reflections go, with both their lists; the pairs stay.
void drop_reflections() {
    calc_refl.calc_count = 0;
    clear_calc_grid();
    clear_calc_list();
}

// The lines of the cell being typed go with their grids, as those of a wavelength being
// typed do: lines of the old cell would be paired as the new one's.
void note_focused_edit() {
    drop_reflections();
    for (int n = 1; n <= 6; ++n)
        if (cell_box(n)->hasFocus()) focused_edit = n;
}

void check_cell_edit() {
    if (focused_edit < 1) return;
    QLineEdit* box = cell_box(focused_edit);
    const CellEditCheck r = torvan::check_cell_edit(focused_edit, box->text().toStdString());
    if (!r.converted) {
        box->setFocus(Qt::OtherFocusReason);
        services().error(QString::fromStdString(r.refusal));
        return;
    }
    for (int n : r.tied_to) cell_box(n)->setText(QString::fromStdString(r.text));
    show_start_cell();  // Compute starts from the cell just stored
}

void set_cell_constraints() {
    const CellConstraints c = cell_constraints(crystal.system_code);
    for (int n = 1; n <= 6; ++n) {
        set_box_colour(cell_box(n), bgr(c.tied[n - 1] ? 0xC0C0C0 : 0xFFFFFF));
        if (!c.fixed_text[n - 1].empty()) cell_box(n)->setText(QString::fromUtf8(c.fixed_text[n - 1]));
    }
    auto& p = form1->page4;
    QCheckBox* refine[6] = {p.CheckBox1, p.CheckBox2, p.CheckBox3, p.CheckBox4, p.CheckBox5, p.CheckBox6};
    for (int i = 0; i < 6; ++i) {
        refine[i]->setChecked(c.refined[i]);
        refine[i]->setEnabled(c.refined[i]);
    }
    for (QCheckBox* b : {p.CheckBox7, p.CheckBox8}) {
        b->setChecked(false);
        b->setEnabled(true);
    }
}

// False, with the message, when the system's data file cannot be read: the list is then
// empty, so that no group of another system stays offered, and the caller goes on.
bool load_space_groups() {
    QListWidget* list = page().ListBox2;
    list->setVisible(true);
    list->clear();
    std::vector<std::string> symbols;
    try {
        symbols = read_space_group_symbols(work_values.start_dir, crystal.system_code);
    } catch (const IoError& e) {
        services().error(QString::fromUtf8(e.what()));
        return false;
    }
    list->addItem("No ext.");
    for (const std::string& s : symbols) list->addItem(QString::fromStdString(s));
    return true;
}

// An ".ics" symbol that is not in the list falls back to "No ext." (no conditions), said aloud.
void select_system_and_group(bool fall_back_to_no_ext) {
    set_lattice_letter();
    if (const int i = find_system_item(crystal.system_code); i >= 0) select_row(page().ListBox1, i);
    if (crystal.space_group.empty()) return;
    QListWidget* list = page().ListBox2;
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i) items.push_back(list->item(i)->text().toStdString());
    if (const int j = find_space_group_item(items, crystal.space_group); j >= 0) {
        select_row(list, j);
    } else if (fall_back_to_no_ext && list->count() > 0) {
        select_row(list, 0);
        services().error("The space group " + QString::fromStdString(crystal.space_group) +
                         " is not in the list of the system: \"No ext.\" (no reflection conditions) is selected.");
    }
}

// What the user typed is taken with the ties of the chosen system; a cell just imported is
// taken as its file gives it.
enum class Ties { follow, as_imported };

PageRead read_cell_params(Ties ties = Ties::follow) {
    auto& p = page();
    CellPageEntries shown;
    shown.system_item = selected_item(p.ListBox1);
    shown.group_item = selected_item(p.ListBox2);
    for (int n = 1; n <= 6; ++n) shown.boxes[n - 1] = cell_box(n)->text().toStdString();
    shown.boxes[6] = form1->ui.edit7->text().toStdString();
    shown.boxes[7] = form1->ui.Edit30->text().toStdString();
    shown.boxes[8] = form1->ui.Edit31->text().toStdString();
    const CellPageEntries e = ties == Ties::follow ? with_system_ties(shown) : shown;
    const double lambda = work_values.work_lambda;
    const PageRead r = read_cell_page(e, display_theta());
    // The tied boxes show what was taken; a refused page keeps what the user typed.
    if (r != PageRead::bad_number)
        for (int n = 2; n <= 6; ++n)
            if (e.boxes[n - 1] != shown.boxes[n - 1]) cell_box(n)->setText(QString::fromStdString(e.boxes[n - 1]));
    if (r == PageRead::complete) show_current_values();
    show_start_cell();  // Compute starts from the cell read
    follow_wavelength(lambda);  // also when the reading stopped after the wavelength
    return r;
}

void refresh_cell_tab(bool from_ics) {
    show_entry_controls();
    load_space_groups();
    select_system_and_group(from_ics);
    set_cell_constraints();
    show_cell_params();
    show_start_values();
    const bool theta = display_theta();
    form1->ui.edit7->setText(fixed(work_values.work_lambda, 8, 5));
    form1->ui.Edit30->setText(fixed(shown_angle(work_values.angle_min, theta), 7, 2));
    form1->ui.Edit31->setText(fixed(shown_angle(work_values.angle_max, theta), 7, 2));
    selection.sel_count = 0;
    read_cell_params(Ties::as_imported);
    const bool limits = work_values.work_lambda > 0 && work_values.angle_max > 0;
    if (limits) {
        calc_reflections();  // refills both lists
        page().Color95Button8->setVisible(true);
    }
    const QString name = file_part_text(crystal.cell_file_name);
    const int width = QFontMetrics(form1->font()).horizontalAdvance("Calc. diagram (" + name + ")");
    place_caption((page().Panel3->width() - width) / 4, "Calc. diagram (", name, ")");
    if (work_values.work_lambda == 0 || work_values.angle_max == 0)
        services().error("Lambda or Angle limits not defined. Type the values and press Calc. button");
    draw_diagram();
}

void change_system(const std::string& item) {
    crystal.system_code = system_code_of_item(item);
    load_space_groups();
    set_cell_constraints();
}

void import_cell(bool ics_command) {
    forget_pairs();
    if (!ics_command) open_dialog2_name.clear();
    FileDialog d;
    d.title = "Open a cell file";
    d.filter = QString::fromStdString(open_dialog_filter(FileKind::cell));
    d.filter_index = ics_command ? 2 : 1;
    d.file_name = open_dialog2_name;
    const bool chosen = services().open_file(d);
    if (chosen) open_dialog2_name = d.file_name;
    const std::optional<CellFileKind> kind =
        chosen && !d.file_name.isEmpty()
            ? import_cell_file(d.file_name.toStdString(), ics_command ? CellFileKind::ics : CellFileKind::cry)
            : std::nullopt;
    if (!kind) {
        draw_diagram();  // without the pairs
        return;
    }
    refresh_cell_tab(*kind == CellFileKind::ics);
}

// A failed write leaves any old file of that name whole (the writer replaces it only once
// complete).
bool write_cell_file(const FileFormat& cry, const QString& name) {
    try {
        cry.write(name.toStdString());
        return true;
    } catch (const IoError& e) {
        services().error("The cell file " + name + " could not be written; a file of that name was left as it was.\n" +
                         QString::fromStdString(e.what()));
        return false;
    }
}

}  // namespace

void clear_calc_grid() { VclGrid(form1->page2.StringGrid1).clear(); }

void fill_calc_grid() {
    const bool theta = display_theta();
    VclGrid g(form1->page2.StringGrid1, VclGrid::Refill{});
    g.clear();
    const int count = calc_refl.calc_count;
    g.set_row_count(count < 15 ? 15 : count + 1);
    const auto header = calc_grid_header(theta);
    for (int c = 0; c < 3; ++c) g.set_cells(c, 0, QString::fromStdString(header[static_cast<std::size_t>(c)]));
    for (int i = 1; i <= count; ++i) {
        const auto row = calc_grid_row(i, theta);
        for (int c = 0; c < 3; ++c) g.set_cells(c, i, QString::fromStdString(row[static_cast<std::size_t>(c)]));
    }
    // Reflections made by any command (an import, Exchange, a new range) are shown at once.
    if (count > 0) show_entry_controls();
}

void show_cell_params() {
    const TCell& c = crystal.cell;
    const double v[6] = {c.a, c.b, c.c, c.alpha, c.beta, c.gamma};
    // 4 decimals, as the cell files hold them: the boxes are read back by "Calc." and "Save".
    for (int n = 1; n <= 6; ++n) cell_box(n)->setText(fixed(v[n - 1], 8, 4));
    show_entry_controls();
}

void calc_reflections() {
    form1->ui.PageControl1->setCurrentWidget(form1->TabSheet2);
    regenerate_reflections();
}

void regenerate_reflections() {
    if (check_and_generate_reflections()) page().Color95Button8->setVisible(true);
    // Both lists of the reflections show what is generated, whichever command asked.
    fill_calc_grid();
    fill_calc_list();
}

GenerationInputs generation_inputs() {
    return {work_values.work_lambda, work_values.full_angle_min, work_values.full_angle_max,
            crystal.cell,           crystal.system_code,         crystal.space_group};
}

void follow_generation_inputs(const GenerationInputs& before, bool always) {
    const GenerationInputs now = generation_inputs();
    if (now == before && !always) return;
    if (now.lambda != before.lambda) clear_result_grid();  // Exchange would bring the old wavelength back
    if (calc_refl.calc_count <= 0) return;
    // Lines of another wavelength or range would be paired and refined as these.
    regenerate_reflections();
    pair_by_indices();
    fill_selection_list();  // and the start list
}

void Tform1::prepare_cell_page() {
    for (QWidget* w : entry_controls(page2)) w->setVisible(false);
    page2.ListBox2->setVisible(false);  // until a system is chosen
}

void Tform1::enter_keyb_param() { show_entry_controls(); }

void Tform1::parametres_cry() {
    popup_menu(PopupMenu2);
    show_entry_controls();
}

void Tform1::set_systeme() {
    if (const auto item = selected_item(page2.ListBox1)) change_system(*item);
}

void Tform1::set_numero() {
    note_focused_edit();
    crystal.cell_file_name.clear();
    place_caption(35, "Calculated diagram");  // the Diagram's own caption follows the data after every command
    clear_result_grid();
    clear_start_grid();
    set_cell_constraints();
    draw_diagram();  // without the lines dropped
}

void Tform1::verification() { check_cell_edit(); }

void Tform1::calcul_diagramme() { calc_from_page(); }

bool Tform1::calc_from_page() {
    // Generating after a refused box would work from values the user did not type; a refused
    // page changes nothing, the pairs included.
    if (read_cell_params() == PageRead::bad_number) return false;
    forget_pairs();
    crystal.cell_initial = crystal.cell;
    calc_reflections();  // refills both lists
    show_start_values();
    draw_diagram();
    return true;
}

void Tform1::rase_raies_indx() {
    drop_reflections();  // the selection page lists them too
    draw_diagram();
}

void Tform1::Voir_conditions() {
    if (!fconditions) return;
    // Brought to the front even when already open: its activation lists the current conditions.
    fconditions->show();
    fconditions->raise();
    fconditions->activateWindow();
}

void Tform1::entree_lambda() {
    drop_reflections();
    clear_start_grid();
    clear_result_grid();  // and the refined values
    draw_diagram();       // without the lines dropped
}

void Tform1::import_cell_torvan() { import_cell(false); }
void Tform1::import_cel_icsd() { import_cell(true); }

void Tform1::sauve_maille() {
    const GenerationInputs before = generation_inputs();
    const PageRead read = read_cell_params();
    // A cell with a zero gives no lines: those of the cell before go, and one message says why.
    const bool no_cell = read != PageRead::bad_number && has_zero_parameter(crystal.cell);
    if (no_cell && generation_inputs() != before) drop_reflections();
    follow_generation_inputs(before);  // the page's wavelength and range are read too
    draw_diagram();                    // in the range read
    // Saving after a refused number would write values the user did not type.
    if (read == PageRead::bad_number) return;
    if (no_cell) {
        services().error("No cell parameters!");
        return;
    }
    FileDialog d;
    d.title = "Save the cell";
    const FileFormat& cry = *find_format("cry");
    d.filter = QString::fromStdString(save_dialog_filter({FileKind::cell}));
    d.file_name = save_dialog1_name;
    if (!services().save_file(d)) return;
    save_dialog1_name = d.file_name;
    QString name = d.file_name;
    if (name.isEmpty()) return;
    const QString extension = QString::fromUtf8(cry.extension.data(), static_cast<qsizetype>(cry.extension.size()));
    if (!name.contains(extension)) name += extension;
    if (QFileInfo::exists(name) && services().ask("This file already exists. Do you want to continue?") != Answer::yes)
        return;
    if (!write_cell_file(cry, name)) return;
    crystal.cell_file_name = name.toStdString();
    crystal.cell_initial = crystal.cell;
    place_caption(10, "Calculated pattern (", file_part_text(crystal.cell_file_name), ")");
    draw_diagram();
}

}  // namespace torvan
