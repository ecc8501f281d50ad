// The shared library is the static units linked whole; this unit only gives the target a source of its
// own.
#include "tridepth.h"
