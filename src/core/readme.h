// The readme written to skaityk.txt at every start.
#pragma once

#include "core/line_list.h"

namespace core {

LineList ReadmeText();

}  // namespace core
