// The six windows of the program, created once at start in this order and kept to the end.
#pragma once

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
// Class names of the windows in the order create_windows made them.
const char* const* creation_order();

// Deletes them (the program's end, or a test's).
void destroy_windows();

}  // namespace torvan
