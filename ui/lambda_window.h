// The "Lambda missing" dialog: asks for the radiation that a peak or profile file does not
// give and then finishes that load itself. Never modal; one load waits in it at a time, with
// its own file name and kind, and nothing of it reaches the working data before its OK.
#pragma once
#include <QWidget>
#include <memory>
#include <string>

#include "profile_files.h"
#include "ui_tflilambda.h"

namespace torvan {

class Tflilambda final : public QWidget {
public:
    explicit Tflilambda(QWidget* owner);
    Ui::Tflilambda ui;

    // What the OK completes: 1 the peak file waiting to be read, 2 the profile read without
    // a wavelength; 0 while no load waits.
    int lambda_target = 0;

    // Shows the dialog for a peak file of kind 2 or 3, read at the OK.
    void ask_for_peaks(const std::string& path, int kind);
    // Shows the dialog for a profile read without a wavelength, taken at the OK.
    void ask_for_profile(std::unique_ptr<ProfileData> read, const std::string& path, bool replaces_peaks);
    // Forgets the waiting load and hides the dialog.
    void drop_pending();

    void initialise();  // no source chosen, the wavelength boxes hidden
    // A source chosen: its wavelengths in the boxes
    void clicklistbox(int row);  // row 1..6 of ListBox3
    void lit_lambda();  // OK: reads the boxes and finishes the waiting load

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void ask();

    std::string file_;
    int kind_ = 0;
    std::unique_ptr<ProfileData> profile_;
    bool replaces_peaks_ = false;
    bool back_from_modal_ = false;
};

}  // namespace torvan
