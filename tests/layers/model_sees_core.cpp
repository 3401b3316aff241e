// Compiles with the model's include roots: the model reaches the core below it.
#include "core/points.h"
#include "model/round.h"
