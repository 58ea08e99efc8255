// The eight save commands, four formats in each of the main window and the peak-measuring
// window: one family whose members differ only by format number and dialog.
#include <QFileInfo>

#include "main_window.h"
#include "peak_window.h"
#include "saving.h"
#include "services.h"

namespace torvan {
namespace {

// The filter of a window's save dialog, from the format table.
QString save_filter(SaveDialog dialog) {
    return QString::fromStdString(save_dialog_filter({FileKind::peak_list, FileKind::profile}, dialog));
}

// `last_name`: the name chosen in the window's dialog last, which it proposes again.
void save_in_format(int number, const QString& filter, QString& last_name) {
    const FileFormat& format = save_format(number);
    if (const auto nothing = nothing_to_save(format.kind)) {
        services().error(QString::fromStdString(nothing->message));
        return;
    }
    FileDialog d;
    d.title = format.kind == FileKind::peak_list ? "Save the measured peaks" : "Save the pattern";
    d.filter = filter;
    d.filter_index = number;
    d.file_name = last_name;
    if (!services().save_file(d)) return;
    last_name = d.file_name;
    if (d.file_name.isEmpty()) return;
    const std::string name = with_save_extension(d.file_name.toStdString(), format.extension);
    if (QFileInfo::exists(QString::fromStdString(name)) &&
        services().ask("This file already exists. Do you want to continue?") != Answer::yes)
        return;
    save_data(format, name);
}

}  // namespace

void Tform1::save_bruker_dif() { save_in_format(1, save_filter(SaveDialog::main_window), save_dialog2_name); }
void Tform1::save_column_dif() { save_in_format(2, save_filter(SaveDialog::main_window), save_dialog2_name); }
void Tform1::save_brukker_raw() { save_in_format(3, save_filter(SaveDialog::main_window), save_dialog2_name); }
void Tform1::save_cpi_raw() { save_in_format(4, save_filter(SaveDialog::main_window), save_dialog2_name); }

void TForm7::sauve_brucker_dif() { sauve(1); }
void TForm7::sauve_column_dif() { sauve(2); }
void TForm7::sauve_bruker_raw() { sauve(3); }
void TForm7::sauve_cpi_raw() { sauve(4); }

void TForm7::WINFITFormatdat1Click() { ui.Panel2->hide(); }

void TForm7::sauve(int format_number) {
    ui.Panel2->hide();
    save_in_format(format_number, save_filter(SaveDialog::peak_window), save_dialog1_name);
}

}  // namespace torvan
