#include "main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QListWidget>
#include <QMenu>
#include <QShortcut>
#include <QTabBar>
#include <QTableWidget>
#include <filesystem>

#include "about_window.h"
#include "angle_box.h"
#include "colours.h"
#include "diagram_window.h"
#include "file_formats.h"
#include "focus_filter.h"
#include "guarded.h"
#include "help_topics.h"
#include "help_viewer.h"
#include "number_cells.h"
#include "peak_window.h"
#include "radio_group.h"
#include "refinement_driver.h"
#include "refinement_page.h"
#include "routines.h"
#include "services.h"
#include "stale_reports.h"
#include "vcl_grid.h"
#include "window_bounds.h"
#include "windows.h"
#include "working_data.h"

namespace torvan {

namespace {
const QRect kOuterBounds(0, 0, 1020, 455);  // frame included
}  // namespace

Tform1::Tform1() : Tform1(FirstPageOnly{}) { finish(); }

// All the first paint shows: the frame in its place, the four tabs and the first page, with
// their start values and bindings.
Tform1::Tform1(FirstPageOnly) {
    ui.setupUi(this);
    // Captions in colour: red over the current values, navy over what a file brought.
    set_text_colour(ui.Label18, bgr(0x0000FF));
    set_text_colour(ui.Label47, bgr(0x800000));
    set_text_colour(ui.Label46, bgr(0x800000));
    build_first_page();
    set_outer_bounds(this, kOuterBounds);
    ui.Panel20->hide();
    ui.Panel21->hide();
    ui.Panel10->hide();
    ui.Panel10->raise();  // it opens over the pages
    set_colour(this, bgr(0xC0C0C0));
    set_item_index(page1.radiogroup1, 1);
    set_item_index(ui.RadioGroup2, -1);
    setup_grid_painting(TabSheet1);
    bind_frame_and_first_page();
    init_first_page();
}

// The pages behind the first, the pop-up menus, their bindings and the working data's start.
void Tform1::finish() {
    build_other_pages();
    prepare_cell_page();
    build_popup_menus();
    for (QWidget* page : {TabSheet2, TabSheet3, TabSheet4}) setup_grid_painting(page);
    bind_other_pages();
    init_crea();
}

// A cell of the pairs' grid still being edited is committed while the children are deleted,
// after this window's own part is gone: its handler must not run then. A window that ends
// before its other pages are made has no such grid.
Tform1::~Tform1() {
    if (page3.StringGrid3) disconnect(page3.StringGrid3, nullptr, this, nullptr);
}

// The strip shows all four tabs from the start; the pages behind the first are filled later.
void Tform1::build_first_page() {
    TabSheet1 = new QWidget;
    page1.setupUi(TabSheet1);
    TabSheet2 = new QWidget;
    TabSheet3 = new QWidget;
    TabSheet4 = new QWidget;
    ui.PageControl1->addTab(TabSheet1, "Measured reflections");
    ui.PageControl1->addTab(TabSheet2, "Initial cell parameters");
    ui.PageControl1->addTab(TabSheet3, "Selection of the reflections");
    ui.PageControl1->addTab(TabSheet4, "Cell refinement");
}

void Tform1::build_other_pages() {
    page2.setupUi(TabSheet2);
    page3.setupUi(TabSheet3);
    page4.setupUi(TabSheet4);
}

void Tform1::build_popup_menus() {
    struct Item {
        const char* name;
        const char* format;  // its row in the format table, which gives the caption
    };
    auto make = [this](const char* name, std::initializer_list<Item> items) {
        auto* m = new QMenu(this);
        m->setObjectName(name);
        for (const Item& it : items) {
            const std::string_view caption = find_format(it.format)->menu_item;
            QAction* a = m->addAction(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
            a->setObjectName(it.name);
        }
        return m;
    };
    PopupMenu1 = make("PopupMenu1", {{"DiffracATfiledif1", "dif"},
                                     {"XFITfiletxt1", "xfit"},
                                     {"WINFITfiletxt1", "winfit"},
                                     {"PhilipsFormatdi1", "di"}});
    PopupMenu2 = make("PopupMenu2", {{"TORVANFormatcry1", "cry"}, {"ICSDFormat1", "ics"}});
    PopupMenu3 = make("PopupMenu3", {{"BrukerFormatdif2", "dif"}, {"ColumnFormatprn2", "prn"}});
}

void Tform1::popup_menu(QMenu* menu) { menu->popup(frameGeometry().topLeft() + QPoint(170, 110)); }

void Tform1::setup_grid_painting(QWidget* page) {
    const QColor none;
    const struct {
        const char* grid;
        int* mark;
        QColor fill, text;
        bool silver;
    } grids[] = {
        {"StringGrid1", nullptr, none, none, false},
        {"StringGrid2", nullptr, none, none, false},
        {"StringGrid3", nullptr, none, none, false},
        {"StringGrid4", &marks.marked_peak, bgr(0xFFFF00), Qt::black, true},
        {"StringGrid5", &marks.marked_calc, bgr(0x0000FF), Qt::white, true},
        {"StringGrid6", &marks.marked_sel, bgr(0xEECBFF), Qt::black, false},
        {"StringGrid8", &marks.marked_sel, bgr(0xEECBFF), Qt::black, false},
    };
    for (const auto& g : grids) {
        auto* t = page->findChild<QTableWidget*>(g.grid);
        if (!t) continue;
        CellPaint p;
        if (g.mark) {
            int* mark = g.mark;
            p.marked_row = [mark] { return static_cast<int>(*mark); };
        }
        p.mark_fill = g.fill;
        p.mark_text = g.text;
        p.silver_rows = g.silver;
        setup_string_grid(t, std::move(p));
    }
}

void Tform1::bind_menu(QAction* item, Handler handler) {
    if (!handler) {
        // Its command is not built yet: shown, but it cannot be chosen.
        item->setEnabled(false);
        item->setStatusTip("Not available yet");
        return;
    }
    connect(item, &QAction::triggered, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
}

void Tform1::bind_click(const char* control, Handler handler) {
    auto* b = findChild<QAbstractButton*>(control);
    if (!b) return;  // on a page not built yet
    if (!handler) {
        b->setEnabled(false);
        return;
    }
    connect(b, &QAbstractButton::clicked, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
}

// The window's event table, in two parts: the frame, the first page and the main menu, then
// the other pages and the pop-up menus. A null handler is a command whose work is not built yet.
void Tform1::bind_frame_and_first_page() {
    // Frame and page control.
    ui.Panel1->installEventFilter(this);  // click: change_onglet
    connect(ui.PageControl1, &QTabWidget::currentChanged, this, [this] { guarded([this] { change_onglet(); }); });
    on_user_focus_enter(ui.PageControl1->tabBar(), [this] { change_onglet(); });
    take_focus_on_user_page_switch(ui.PageControl1);

    // Page 1: measured reflections.
    bind_click("Color95Button14", &Tform1::enter_refl_keyb);
    bind_click("Color95Button1", &Tform1::load_fichier_raie);
    bind_click("Color95Button2", &Tform1::pointe_raies_diag);
    bind_click("Color95Button3", &Tform1::rase_dif);
    bind_click("Color95Button4", &Tform1::enregistrer_dif);
    bind_peak_page();  // StringGrid2: edits, and cell selection theta_to_dhkl
    on_item_click(page1.radiogroup1, [this] { change_angles(); });

    // Current values.
    on_user_focus_enter(ui.edit7, [this] { entree_lambda(); });
    bind_click("BitBtn12", &Tform1::relit_theta_range);

    // Main menu.
    bind_menu(ui.SiemensFormatdif1, &Tform1::Charger_mesures_brucker);
    bind_menu(ui.XFITFormat1, &Tform1::charger_mesures_xfit);
    bind_menu(ui.WINFITFormatdat1, &Tform1::charger_mesures_winfit);
    bind_menu(ui.PhilipsFormat2, &Tform1::Charger_mesures_philips);
    bind_menu(ui.TORVANFilecry1, &Tform1::import_cell_torvan);
    bind_menu(ui.CSIformt1, &Tform1::import_cel_icsd);
    bind_menu(ui.SiemensFormatraw1, &Tform1::charger_profil_bruker);
    bind_menu(ui.RietveldFormatdat1, &Tform1::charger_profil_rietveld);
    bind_menu(ui.CPIFormatcpi1, &Tform1::charger_profil_cpi);
    bind_menu(ui.PhilipsFormat1, &Tform1::charger_profil_philips);
    bind_menu(ui.BrukerFormatdif1, &Tform1::save_bruker_dif);
    bind_menu(ui.ColumnFormatprn1, &Tform1::save_column_dif);
    bind_menu(ui.Cell1, &Tform1::sauve_maille);
    bind_menu(ui.BrukerFormatraw1, &Tform1::save_brukker_raw);
    bind_menu(ui.CpiFormat1, &Tform1::save_cpi_raw);
    bind_menu(ui.PeakFile1, &Tform1::edit_fichier_dif);
    bind_menu(ui.CalculatedPeaks1, &Tform1::edit_raies_calculees);
    bind_menu(ui.RawdiagramFile1, &Tform1::edit_raw);
    bind_menu(ui.Results1, &Tform1::Impression_resultats);
    bind_menu(ui.Exit1, &Tform1::sortie);
    bind_menu(ui.Peakdata1, &Tform1::erase_peak);
    bind_menu(ui.Cellparameters1, &Tform1::erase_indx);
    bind_menu(ui.Profile2, &Tform1::erase_profil);
    bind_menu(ui.All1, &Tform1::raze_tout);
    bind_menu(ui.Apropos1, &Tform1::Apropos1Click);
    bind_menu(ui.Quitter1, &Tform1::sortie);
    bind_menu(ui.help1, &Tform1::aide);

    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::ApplicationShortcut);
    connect(f1, &QShortcut::activated, this, [this] { guarded([this] { help_on_focus(); }); });
}

void Tform1::bind_other_pages() {
    // Page 2: initial cell parameters.
    bind_click("Color95Button15", &Tform1::enter_keyb_param);
    bind_click("Color95Button5", &Tform1::parametres_cry);
    bind_click("Color95Button6", &Tform1::sauve_maille);
    bind_click("Color95Button7", &Tform1::rase_raies_indx);
    bind_click("Color95Button8", &Tform1::Voir_conditions);  // "Display Cond."
    bind_click("BitBtn2", &Tform1::calcul_diagramme);
    // A choice by mouse or keys; choices made by code block the list's signals.
    connect(page2.ListBox1, &QListWidget::itemSelectionChanged, this, [this] { guarded([this] { set_systeme(); }); });
    on_user_focus_enter(page2.edit1, [this] { set_numero(); });
    on_user_focus_exit(page2.edit1, [this] { verification(); });

    // Page 3: selection.
    bind_selection_page();

    // Page 4: cell refinement.
    bind_click("Color95Button10", &Tform1::go_affinement);
    bind_click("Color95Button13", &Tform1::Impression_resultats);
    bind_refinement_page();
    connect(page4.CheckBox7, &QCheckBox::clicked, this, [this] { guarded([this] { shift_selection(); }); });
    bind_click("BitBtn17", &Tform1::BitBtn17Click);

    // Pop-up menus.
    bind_menu(PopupMenu1->findChild<QAction*>("DiffracATfiledif1"), &Tform1::Charger_mesures_brucker);
    bind_menu(PopupMenu1->findChild<QAction*>("XFITfiletxt1"), &Tform1::charger_mesures_xfit);
    bind_menu(PopupMenu1->findChild<QAction*>("WINFITfiletxt1"), &Tform1::charger_mesures_winfit);
    bind_menu(PopupMenu1->findChild<QAction*>("PhilipsFormatdi1"), &Tform1::Charger_mesures_philips);
    bind_menu(PopupMenu2->findChild<QAction*>("TORVANFormatcry1"), &Tform1::import_cell_torvan);
    bind_menu(PopupMenu2->findChild<QAction*>("ICSDFormat1"), &Tform1::import_cel_icsd);
    bind_menu(PopupMenu3->findChild<QAction*>("BrukerFormatdif2"), &Tform1::save_bruker_dif);
    bind_menu(PopupMenu3->findChild<QAction*>("ColumnFormatprn2"), &Tform1::save_column_dif);
}

void Tform1::init_first_page() {
    ui.PageControl1->setCurrentWidget(TabSheet1);
    reset_peak_grid();
    ui.Panel10->move((width() - ui.Panel10->width()) / 2, 240);
    set_colour(page1.radiogroup1, bgr(0xC0C0C0));
}

void Tform1::init_crea() {
    drop_refinement_result();
    delete_stale_reports(std::filesystem::current_path());
    work_values.start_dir = std::filesystem::current_path().string();
    help_file = kHelpFileName;
    refine_state.zero_shift = 0;
    refine_state.zero_model = 1;
    work_values.angle_min = 0;
    work_values.angle_max = 0;
    work_values.work_lambda = 0;
    peaks.peak_lambda1 = peaks.peak_lambda2 = peaks.peak_ratio = 0;
    profile.profile_lambda1 = profile.profile_lambda2 = profile.profile_ratio = 0;

    for (const char* b : {"Color95Button5", "Color95Button6", "Color95Button7", "Color95Button15", "Color95Button8"})
        if (auto* w = findChild<QWidget*>(b)) set_colour(w, bgr(0xFFE0B2));
    if (auto* w = findChild<QWidget*>("Color95Button9")) set_colour(w, bgr(0xD1D1FF));
    for (const char* b : {"Color95Button10", "Color95Button11", "Color95Button12", "Color95Button13"})
        if (auto* w = findChild<QWidget*>(b)) set_colour(w, bgr(0xFFFFAC));
}

void Tform1::init() {
    move(0, 0);
    change_onglet();
    if (form6) form6->show();
    set_colour(page1.Memo2, bgr(0xC0C0C0));
    marks.marked_sel = -1;
}

void Tform1::change_onglet() {
    QWidget* page = ui.PageControl1->currentWidget();
    if (page == TabSheet1) {
        set_colour(ui.Panel1, bgr(0xC0C0C0));
        set_colour(page1.Memo2, bgr(0xC0C0C0));
    } else if (page == TabSheet2) {
        set_colour(ui.Panel1, bgr(0xFFE0B2));
        set_colour(page2.Memo3, bgr(0xFFE0B2));
    } else if (page == TabSheet3) {
        set_colour(ui.Panel1, bgr(0xFFEEFF));
        set_colour(page3.Memo1, bgr(0xFFEEFF));
        for (const char* l : {"Label8", "Label9"})
            if (auto* w = findChild<QWidget*>(l)) set_colour(w, bgr(0xFFEEFF));
    } else if (page == TabSheet4) {
        set_colour(ui.Panel1, bgr(0xFFFFAC));
    }
}

void Tform1::change_angles() {
    const bool theta = display_theta();
    if (form6) set_item_index(form6->ui.RadioGroup1, item_index(page1.radiogroup1));
    auto caption = [this](const char* name, const QString& text) {
        if (auto* l = findChild<QLabel*>(name)) l->setText(text);
    };
    auto peak_caption = [](const char* name, const QString& text) {
        if (Form7)
            if (auto* l = Form7->findChild<QLabel*>(name)) l->setText(text);
    };
    show_measured_title();
    peak_caption("panel6_caption", theta ? "Observed reflections (theta)" : "Observed reflections (2theta)");
    for (const char* n : {"Label20"}) caption(n, theta ? "θ1 =" : "2θ1 =");
    for (const char* n : {"Label21"}) caption(n, theta ? "θ2 =" : "2θ2 =");
    peak_caption("Label20", theta ? "θ1 =" : "2θ1 =");
    peak_caption("Label21", theta ? "θ2 =" : "2θ2 =");
    for (const char* n : {"Label48", "Label51"}) caption(n, theta ? "θ1" : "2θ1");
    for (const char* n : {"Label49", "Label52"}) caption(n, theta ? "θ2" : "2θ2");
    peak_caption("Label51", theta ? "θ1" : "2θ1");
    peak_caption("Label52", theta ? "θ2" : "2θ2");
    caption("Label9", theta ? "°θ" : "°2θ");
    if (refine_state.zero_model == 1) caption("Label34", theta ? "Δθ" : "2Δθ");
    if (theta != typed_angles_theta) {
        // Their values stay, shown in the new unit as the range boxes' angles are: a typed one
        // converted exactly, the program's own shown again from the data.
        convert_angle_box(page3.Edit26, theta, 6, 3);
        if (refine_state.zero_model != 2) {
            if (page4.Edit29->isModified())
                convert_angle_box(page4.Edit29, theta, 8, 6);
            else
                page4.Edit29->setText(fixed(shown_zero(refine_state.zero_shift), 8, 6));
            if (refine_state.result && !page4.Edit32->text().isEmpty())
                page4.Edit32->setText(fixed(shown_zero(refine_state.result->zero), 8, 6));
        }
        typed_angles_theta = theta;
    }

    show_current_values();
    show_peak_info();
    show_profile_info();
    fill_calc_grid();
    fill_search_grid();  // the peak window's list, page 1's grid and the selection page's list
    fill_selection_list();
    fill_calc_list();
    fill_result_grid();  // the start grid came with the selection list
    // The plots show the new units at once, so what the mouse reads off them matches the boxes.
    draw_diagram();
    draw_pattern();
}

void Tform1::pointe_raies_diag() {
    // The plots keep their pictures to themselves: the clipboard is the user's.
    if (!Form7) return;
    Form7->show();
    Form7->raise();
    Form7->activateWindow();
}

void Tform1::edit_fichier_dif() {
    if (peaks.peak_count == 0) {
        services().error("No measured peaks!");
        return;
    }
    write_dif_out();
}

void Tform1::edit_raies_calculees() {
    if (calc_refl.calc_count == 0) {
        services().error("No calculated peaks!");
        return;
    }
    write_indx_out();
}

void Tform1::edit_raw() {
    if (profile.profile_count == 0) {
        services().error("No diagram!");
        return;
    }
    write_raw_out();
}

void Tform1::Impression_resultats() {
    // The report of the latest Compute alone: never one an earlier call or run left.
    const std::filesystem::path report = refine_state.report_path;
    std::error_code ec;
    if (report.empty() || !std::filesystem::is_regular_file(report, ec)) {
        services().error("No results");
        return;
    }
    services().open_report(QString::fromStdString(report.string()));
}

void Tform1::erase_peak() {
    erase_peak_data();
    clear_search_grid();  // the peak window's list and page 1's grid
    clear_peak_list();
    clear_selection_list();
    clear_result_grid();
    clear_start_grid();
    show_peak_info();
    draw_diagram();
    draw_pattern();
}

void Tform1::erase_indx() {
    erase_cell_data();
    clear_calc_grid();
    clear_selection_list();
    clear_calc_list();
    clear_result_grid();
    clear_start_grid();
    draw_diagram();
}

void Tform1::erase_profil() {
    erase_profile_data();
    show_profile_info();  // with the peak window's panel and bottom line
    draw_diagram();
    draw_pattern();
}

void Tform1::raze_tout() {
    erase_all_data();
    clear_calc_grid();
    clear_search_grid();  // the peak window's list and page 1's grid
    clear_selection_list();
    clear_peak_list();
    clear_calc_list();
    clear_result_grid();
    clear_start_grid();
    show_current_values();
    show_peak_info();
    show_profile_info();
    draw_diagram();
    draw_pattern();
}

void Tform1::aide() {
    help_file = QString::fromStdString(work_values.start_dir) + "/" + kHelpFileName;
    services().help(help_file, kHelpContents);
}

void Tform1::help_on_focus() {
    // A window whose controls hold no focus (the Diagram window) answers with its own context.
    QWidget* start = QApplication::focusWidget();
    if (!start) start = QApplication::activeWindow();
    const int topic = help_topic_at(start);
    if (topic == 0) return;
    // The start directory from the first use on, whether or not the Help menu was used.
    help_file = QString::fromStdString(work_values.start_dir) + "/" + kHelpFileName;
    services().help(help_file, topic);
}

void Tform1::Apropos1Click() {
    if (fabout) fabout->show();
}

void Tform1::sortie() { close(); }

bool Tform1::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) guarded([this] { init(); });
    return QMainWindow::event(e);
}

void Tform1::closeEvent(QCloseEvent* e) {
    e->accept();
    // The Diagram window stays open, so the last-window rule would not end the program. Queued:
    // a close while the start waits for the first paint comes before the event loop runs,
    // where a direct quit does nothing.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool Tform1::eventFilter(QObject* watched, QEvent* e) {
    if (watched == ui.Panel1 && e->type() == QEvent::MouseButtonPress) guarded([this] { change_onglet(); });
    return QMainWindow::eventFilter(watched, e);
}

}  // namespace torvan
