// In progression, which the services build on (task rewards count statistics events).
#pragma once

#include "progression/StatisticsManager.h"
