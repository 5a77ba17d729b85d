// The request builders live in the test support, shared by every suite.
#pragma once

#include "tests/support/Requests.h"
