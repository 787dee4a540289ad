#pragma once
// The break key: Ctrl-C (SIGINT) is only noted when pressed; the screen acts
// on it at its next write or key read.

namespace join {

void install_break_key();
bool break_pressed();

} // namespace join
