#include "windows.h"

#include <initializer_list>

#include "about_window.h"
#include "conditions_window.h"
#include "diagram_window.h"
#include "label_text.h"
#include "lambda_window.h"
#include "main_window.h"
#include "peak_window.h"

namespace torvan {

Tform1* form1 = nullptr;
Tform6* form6 = nullptr;
Tfconditions* fconditions = nullptr;
Tfabout* fabout = nullptr;
TForm7* Form7 = nullptr;
Tflilambda* flilambda = nullptr;

namespace {
const char* made[7] = {};
}

const char* const* creation_order() { return made; }

void create_windows() {
    // Each window's creation may write into the windows made before it.
    int n = 0;
    form1 = new Tform1;
    made[n++] = "Tform1";
    form6 = new Tform6;
    made[n++] = "Tform6";
    fconditions = new Tfconditions(form1);
    made[n++] = "Tfconditions";
    fabout = new Tfabout;
    made[n++] = "Tfabout";
    Form7 = new TForm7;
    made[n++] = "TForm7";
    flilambda = new Tflilambda;
    made[n++] = "Tflilambda";
    made[n] = nullptr;
    // Labels show names and titles from files: never as markup.
    for (QWidget* w : std::initializer_list<QWidget*>{form1, form6, fconditions, fabout, Form7, flilambda})
        make_labels_plain(w);
}

void destroy_windows() {
    delete flilambda;
    flilambda = nullptr;
    delete Form7;
    Form7 = nullptr;
    delete fabout;
    fabout = nullptr;
    delete fconditions;
    fconditions = nullptr;
    delete form6;
    form6 = nullptr;
    delete form1;
    form1 = nullptr;
}

}  // namespace torvan
