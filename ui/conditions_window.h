// The existence-conditions dialog: the centring and reflection conditions of the current
// space group, rebuilt each time the dialog becomes the active window. It belongs to the main
// window and stays in front of it.
#pragma once
#include <QLabel>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "ui_tfconditions.h"

namespace torvan {

class Tfconditions final : public QWidget {
public:
    explicit Tfconditions(QWidget* owner);
    Ui::Tfconditions ui;
    // Says why the list is empty; shown only while it is.
    QLabel* empty_note = nullptr;

    void affiche();  // activation: lists the conditions again unless that data was refused already
    void sortie();  // close: hides the dialog
    // Fills ListBox1; flag 1 when a line could not be decoded (its message was shown).
    void list_conditions(int32_t& flag);

protected:
    bool event(QEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    // The data of the last listing that showed a message. Closing that message activates
    // the dialog again; rebuilding from the same data would show it again without end, so
    // the list is rebuilt only once the data changed or the dialog was hidden.
    QString refused_data_;
};

}  // namespace torvan
