#include <cstring>
#include <iostream>

#include "host/invoke.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--invoke") == 0) return fenwa::run_invoke(argc, argv);
  std::cerr << "usage: fenwa --invoke NAME ['JSON-ARGS']\n";
  return 2;
}
