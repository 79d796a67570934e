// The engine's command loop: one reply line on standard output for every
// command line on standard input, until the input ends.
#pragma once

// Runs until end of input. The interpreter is dropped without running the
// dictionary's `unload` or saving anything.
void runRequestLoop();
