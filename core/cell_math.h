// Crystal system from a cell, reciprocal cell and the B matrix, on the shared cell.
#pragma once

namespace torvan {

// Sets crystal.system_code from crystal.cell (angles compared exactly with 90 and 120,
// lengths within 0.001 angstrom). A right-angled cell that is neither cubic nor
// tetragonal with unique axis c is orthorhombic.
void find_crystal_system();

// 1 - cos^2 alpha - cos^2 beta - cos^2 gamma + 2 cos alpha cos beta cos gamma (angles in
// degrees): the squared volume of the cell of unit edges. Three angles make a cell only
// when it is positive.
double cell_angle_factor(double alpha, double beta, double gamma);

// Fills crystal.recip_cell and crystal.b_matrix from crystal.cell. A cell that is none (a
// length not positive, an angle of 0 or 180 degrees or beyond, an impossible angle set)
// throws ArithmeticError that says so in words, and leaves both as they were.
void compute_reciprocal_cell();

// Bragg's law: the d-spacing (angstrom) of a line seen at `angle` with wavelength `lambda`,
// lambda / (2 sin(angle / per_radian)). `per_radian` is the angle's units in one radian of
// theta: one of the truncated kTwoThetaPerRad constants for 2-theta degrees, kDegPerRad for
// theta degrees; each caller keeps its own, as its stored and shown values depend on it.
// Not finite where the sine is 0.
double bragg_d(double angle, double lambda, double per_radian);

}  // namespace torvan
