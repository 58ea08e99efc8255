// The six windows of the program, created once at start in this order and kept to the end.
#pragma once
#include <functional>

namespace torvan {

class Tform1;
class Tform6;
class Tfconditions;
class Tfabout;
class TForm7;
class Tflilambda;

extern Tform1* form1;
extern Tform6* form6;
extern Tfconditions* fconditions;
extern Tfabout* fabout;
extern TForm7* Form7;
extern Tflilambda* flilambda;

// Creates the six windows in order, each running its creation handler; shows none but
// the Diagram window, which is visible from its creation.
void create_windows();
// The program's start: the main window is made as its first paint shows it (the frame, the
// tabs and the first page), shown, activated and painted; then its other pages and the other
// five windows are made in their order. The user's input waits until all of it exists.
// `painted` (when given) runs once the main window is on screen, before the rest is made.
void start_windows(const std::function<void()>& painted = {});
// Class names of the windows in the order create_windows made them.
const char* const* creation_order();

// Deletes them (the program's end, or a test's).
void destroy_windows();

}  // namespace torvan
