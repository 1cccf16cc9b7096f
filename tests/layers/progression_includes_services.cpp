// Must not build: progression cannot see the services built on it.
#include "progression/PrefsManager.h"
#include "services/AudioChannels.h"
