// Must not compile with the model's include roots: the model knows no toolkit.
#include "ui/ui.h"
