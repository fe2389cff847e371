// A child for the process tests: prints the arguments as the simulator receives them and its
// current folder, as JSON, and exits with code 7; with the one argument --sleep it waits for
// a minute instead. On Linux, --sleep-with-child starts a process of its own first, which also
// waits for a minute, and prints that process's id.
#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <nlohmann/json.hpp>

#include "sim/os/os.h"

int main(int argc, char** argv) {
  std::vector<std::string> args = sim::os::startProgram(argc, argv);
#if !defined(_WIN32)
  if (args.size() == 1 && args[0] == "--sleep-with-child") {
    const pid_t child = fork();
    if (child == 0) {
      sleep(60);
      _exit(0);
    }
    std::cout << child << std::endl;
    args[0] = "--sleep";
  }
#endif
  if (args.size() == 1 && args[0] == "--sleep") {
    std::this_thread::sleep_for(std::chrono::minutes(1));
    return 0;
  }
  nlohmann::json j;
  j["args"] = args;
  j["cwd"] = sim::pathText(std::filesystem::current_path());
  std::cout << j.dump();
  return 7;
}
