// A thread of the program's own for work beside the screen (cairo drawing a PDF's pages, a bulk
// writer's checkpoints). It starts with every signal blocked but those a fault raises in the
// thread itself, so that the terminal's signals (a resize, a stop, Ctrl-C, a hang-up) keep going
// to the program's thread, as they would with no other thread: that thread blocks them around
// each write to the terminal, and the kernel would otherwise hand them to this one, whose
// handler would then write in the middle of an escape sequence.
#pragma once

#include <functional>
#include <thread>

namespace rostella {

std::thread start_background_thread(std::function<void()> work);

}  // namespace rostella
