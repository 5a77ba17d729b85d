#pragma once

// Real files in a temporary folder, and child processes for the cases that
// need a fresh process or another user: the shared test support's.

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
