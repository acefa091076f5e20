// Work done once the process has begun to end, where the module table marks
// it, before any library detaches: a part of the layer that keeps threads of
// its own running stops them here, while every library those threads call
// into is still attached.
#pragma once

namespace plat {

// Adds a step; steps run once, on the thread that ends the process, in the
// order they were added.
void AtProcessEnd(void (*step)());

// Runs the steps (the module table calls it when it marks the process end).
void RunProcessEndSteps();

}  // namespace plat
