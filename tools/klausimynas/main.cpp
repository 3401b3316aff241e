#include <iostream>
#include <string>
#include <vector>

#include "commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return klausimynas::RunCommand(args, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "klausimynas: " << e.what() << "\n";
    return klausimynas::kExitRefused;
  }
}
