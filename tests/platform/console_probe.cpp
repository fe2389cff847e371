// Prints through the library and as its host onto a standard output that nothing has written to
// yet, one argument an action: "echo" (a log entry echoed), "func" and "adr" (the exports'
// prints), "printf" and "wprintf" (the host's own narrow and wide lines).
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "bridge/exports.h"
#include "bridge/shared.h"
#include "log/log.h"

int main(int argc, char** argv) {
  game.infoLevel = 3;
  game.logToConsole = 1;
  int echoes = 0, lines = 0;
  for (int i = 1; i < argc; ++i) {
    const char* action = argv[i];
    if (std::strcmp(action, "echo") == 0) logInfo(game, 1, "echo ", ++echoes);
    if (std::strcmp(action, "func") == 0) myfunc();
    if (std::strcmp(action, "adr") == 0) getAdrOf(0, 0, 0);
    if (std::strcmp(action, "printf") == 0) std::printf("host %d\n", ++lines);
    if (std::strcmp(action, "wprintf") == 0) std::wprintf(L"host %d\n", ++lines);
  }
  std::fflush(stdout);
  return 0;
}
