#pragma once

// What the exit must undo before it pauses, registered by whatever set it up
// (the dialogs' windows and application context); the exit runs the actions in
// the reverse order of registration, once.

constexpr int cMaxExitActions = 4;

// Beyond cMaxExitActions an action is dropped.
void AddExitAction(void (*action)());
void RunExitActions();
