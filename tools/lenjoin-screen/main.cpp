// lenjoin-screen: the Length rule on the text screen.

#include "core/tool_catalogue.hpp"
#include "screen/screen_run.hpp"

int main(int argc, char** argv) {
    join::run_screen(argc, argv, join::catalogue::lenjoin_screen);
}
