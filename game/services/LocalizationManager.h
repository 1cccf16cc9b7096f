// Moved to progression, which the services build on.
#pragma once

#include "progression/LocalizationManager.h"
