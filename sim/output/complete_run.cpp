/*
 * Closes a run by building the report and committing its folder. Paths inside the report use the
 * final name, while the files are still written under the working name, so the commit has to come
 * last.
 */
#include "sim/output/complete_run.h"

#include <fstream>

#include "host/replay_page.h"
#include "sim/os/os.h"

namespace fs = std::filesystem;

namespace sim {

using pitchhost::Json;

Json completeRun(RunFolder& folder, const pitchhost::ReportBuilder& report, const Json& options,
                 const std::string& library, bool replay) {
  const fs::path finalDir = folder.finalPath();
  std::string viewerNote;
  Json files;
  files["folder"] = pathText(finalDir);
  files["library"] = library;
  files["report"] = pathText(finalDir / "report.json");
  files["log"] = pathText(finalDir / "Pitchcraft.log");
  if (replay) {
    files["replay"] = pathText(finalDir / "replay.jsonl");
    files["viewer"] = pathText(finalDir / "replay.html");
    viewerNote = pitchhost::writeViewerPage(folder.work() / "replay.jsonl", folder.work() / "replay.html");
  }
  Json result = report.json(options, files);
  // push_back turns the missing "notes" value into an array.
  if (!viewerNote.empty()) result["notes"].push_back(viewerNote);
  {
    std::ofstream json(folder.work() / "report.json", std::ios::binary);
    json << result.dump(2) << "\n";
    json.flush();
    // The flush pushes buffered bytes out first, so a full disk is noticed here, before the
    // commit.
    if (!json) throw RunError("cannot write " + pathText(folder.work() / "report.json"));
  }
  folder.commit();
  return result;
}

}  // namespace sim
