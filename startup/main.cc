// The program entry: parses the command line and runs one visit on the Linux platform.
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  (void)arguments;
  std::fputs("korvane: not built yet\n", stderr);
  return 1;
}
