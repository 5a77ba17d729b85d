#pragma once

// Kept apart from the tests: Xlib's None and Bool macros clash with GoogleTest.

#include <string>

// True once a top-level window with exactly this title is mapped and viewable.
bool WindowShown(std::string const &display, std::string const &title);
