#pragma once
// Standard input, output and error that are closed at start.

namespace join {

// Holds each closed standard descriptor with a placeholder that fails every
// read and write with EBADF, as the closed descriptor did, so that a file
// opened by the run never becomes descriptor 0, 1 or 2 and no report or
// prompt can land in it. Call before anything is opened.
void hold_closed_standard_descriptors();

} // namespace join
