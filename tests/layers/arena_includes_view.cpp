// Must not build: the arena cannot see the views above it.
#include "arena/GameManager.h"
#include "view/ArenaViews.h"
