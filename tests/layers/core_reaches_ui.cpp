// Must not compile with the core's include roots: the core knows no toolkit.
#include "ui/ui.h"
