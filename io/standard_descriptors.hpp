#pragma once
// The process-wide state of a tool at start: closed standard descriptors and
// the signals that a failed write would raise.

namespace join {

// Holds each closed standard descriptor with a placeholder that fails every
// read and write with EBADF, as the closed descriptor did, so that a file
// opened by the run never becomes descriptor 0, 1 or 2 and no report or
// prompt can land in it. Call before anything is opened.
void hold_closed_standard_descriptors();

// A closed pipe or a file-size limit fails the write (EPIPE, EFBIG) instead of
// killing the process, so that the run reports it.
void ignore_write_signals();

} // namespace join
