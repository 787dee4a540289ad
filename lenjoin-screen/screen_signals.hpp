#pragma once
// The signals of a screen run. Their handlers do only what is safe in a
// handler: note the signal (the break key, a window resize, a continue after
// a stop), or put the terminal back and let the signal take its course: a
// signal that ends the process still ends it, SIGTSTP still stops it. The
// run acts on the notes at its next screen operation or wait. No handler
// restarts an interrupted call, so every wait comes back to look.

namespace join {

void install_screen_signals();

// Ctrl-C (SIGINT) has been pressed.
bool break_pressed();
// True once for each stop and continue, or each window resize, since the last call.
bool take_continued();
bool take_resized();

} // namespace join
