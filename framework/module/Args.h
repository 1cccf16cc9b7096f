// Moved to the runtime, which the modules build on.
#pragma once

#include "runtime/Args.h"
