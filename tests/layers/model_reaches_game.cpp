// Must not compile with the model's include roots: the model knows no window.
#include "game/game.h"
