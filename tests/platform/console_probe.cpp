// Prints through the library onto a standard output that nothing has written to yet.
// "wide-first" starts with a log echo, "narrow-first" with an export's print.
#include <cstring>

#include "bridge/exports.h"
#include "log/log.h"

int main(int argc, char** argv) {
  game.infoLevel = 3;
  game.logToConsole = 1;
  bool wideFirst = argc > 1 && std::strcmp(argv[1], "wide-first") == 0;
  if (wideFirst) logInfo(1, "echo one");
  myfunc();
  logInfo(1, "echo two");
  getAdrOf(0, 0, 0);
  if (!wideFirst) logInfo(1, "echo three");
  return 0;
}
