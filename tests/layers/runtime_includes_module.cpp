// Must not build: the runtime cannot see the modules built on it.
#include "runtime/Debuger.h"

#include "module/ModuleManager.h"
