#include "break_key.hpp"

#include <csignal>

namespace join {
namespace {

volatile std::sig_atomic_t g_pressed = 0;

void note_break(int) {
    g_pressed = 1;
}

} // namespace

void install_break_key() {
    struct sigaction sa {};
    sa.sa_handler = note_break;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: a blocked key read returns to look at the flag
    sigaction(SIGINT, &sa, nullptr);
}

bool break_pressed() {
    return g_pressed != 0;
}

} // namespace join
