// Crystal system from a cell, reciprocal cell and the B matrix, on the shared cell.
#pragma once

namespace torvan {

// Sets crystal.system_code from crystal.cell (angles compared exactly with 90 and 120,
// lengths within 0.001 angstrom). A right-angled cell that is neither cubic nor
// tetragonal with unique axis c is orthorhombic.
void find_crystal_system();

// Fills crystal.recip_cell and crystal.b_matrix from crystal.cell. A degenerate cell
// (no volume, an angle of 0 or 180 degrees, an impossible angle set) throws
// ArithmeticError and leaves both as they were.
void compute_reciprocal_cell();

// Bragg's law: the d-spacing (angstrom) of a line seen at `angle` with wavelength `lambda`,
// lambda / (2 sin(angle / per_radian)). `per_radian` is the angle's units in one radian of
// theta: one of the truncated kTwoThetaPerRad constants for 2-theta degrees, kDegPerRad for
// theta degrees; each caller keeps its own, as its stored and shown values depend on it.
// Not finite where the sine is 0.
double bragg_d(double angle, double lambda, double per_radian);

}  // namespace torvan
