// Lithuanian letters shown as the plain Latin letters they are built on, for machines whose
// fonts lack them. Byte for byte, so lengths never change.
#pragma once

#include <string>
#include <string_view>

namespace core {

std::string ToPlainLetters(std::string_view text);

}  // namespace core
