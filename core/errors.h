// The three faults the program checks for itself and reports through one error box.
#pragma once
#include <stdexcept>
#include <string>

namespace torvan {

// An index or count outside its list's bounds.
struct RangeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A file that cannot be opened, read or written.
struct IoError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Division by zero, square root of a negative number, a result that is not finite.
struct ArithmeticError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace torvan
