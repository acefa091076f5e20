// Work done once the process has begun to end, before any exit handler or
// library destructor runs: a part of the layer that keeps threads of its own
// running stops them here, while every object those threads use in other
// libraries is still alive.
#pragma once

namespace plat {

// Adds a step; steps run once, on the thread that ends the process, in the
// order they were added.
void AtProcessEnd(void (*step)());

// Runs the steps (the module table calls it when it sees the process end).
void RunProcessEndSteps();

}  // namespace plat
