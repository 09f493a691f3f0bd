#include "cli/GangCommands.h"

#include <cstdlib>
#include <functional>

#include "chips/Adapter.h"
#include "cli/CommandRunner.h"
#include "cli/ImageFiles.h"
#include "cli/Interrupt.h"
#include "cli/ProgressBar.h"
#include "cli/StandardStreams.h"
#include "cli/Summary.h"
#include "cli/TerminalUi.h"
#include "formats/WordOrder.h"
#include "program/ExitCodes.h"
#include "session/GangSession.h"
#include "support/RunErrors.h"

namespace lpt::cli {

namespace {

constexpr std::string_view kSocketMark = "%n";

std::string SocketHead(const SocketResult& result) {
  return "socket " + std::to_string(result.socket) + ": ";
}

// One line per socket: what went right on stdout (the summary), what
// failed on stderr, so that -q still shows every failure.
void Report(const ChipOptions& options, const ChipPlan& plan,
            const std::vector<SocketResult>& results,
            const std::function<std::string(const SocketResult&)>& doneText) {
  for (const SocketResult& result : results) {
    for (const std::string& note : result.notes) Say(options, SocketHead(result) + note);
    switch (result.outcome) {
      case SocketOutcome::LeftOut:
        Say(options, SocketHead(result) + "left out: " + result.problem);
        break;
      case SocketOutcome::Failed:
        ReportError(SocketHead(result) + "FAILED: " + result.problem +
                    (result.bytes.empty()
                         ? ""
                         : "; it reads " + ChecksumText(plan, result.bytes, options.verbose)));
        break;
      case SocketOutcome::Done:
        Say(options,
            SocketHead(result) + doneText(result) +
                (result.bytes.empty() ? ""
                                      : "; " + ChecksumText(plan, result.bytes, options.verbose)));
        break;
    }
  }
}

// "on 3 of 4 sockets (0.52 s); socket 4 failed"
std::string CountText(const std::vector<SocketResult>& results) {
  std::size_t done = 0;
  std::string failed;
  for (const SocketResult& result : results) {
    if (result.outcome == SocketOutcome::Done) ++done;
    if (result.outcome == SocketOutcome::Failed) {
      failed += (failed.empty() ? "" : ", ") + std::to_string(result.socket);
    }
  }
  std::string text = "on " + std::to_string(done) + " of " + std::to_string(results.size()) +
                     " sockets " + TookText();
  if (!failed.empty()) {
    text += failed.find(',') == std::string::npos ? "; socket " : "; sockets ";
    text += failed + " failed";
  }
  return text;
}

GangOptions GangOptionsOf(const ChipOptions& options) {
  GangOptions gang;
  gang.skipEmpty = options.gangSkipEmpty;
  return gang;
}

}  // namespace

bool GangChosen(const ChipOptions& options) {
  try {
    return ChooseAdapter(options.adapter, std::getenv(kAdapterVariable)).gang();
  } catch (const UsageError&) {
    return false;
  }
}

void CheckGangOptions(bool retrySlower, uint32_t passes) {
  if (retrySlower) {
    throw UsageError(
        "--retry-slower is for one socket; on a gang board give the clock with --clock-us");
  }
  if (passes > 1) throw UsageError("--passes is for one socket; a gang board reads once");
}

std::string SocketFileName(const std::string& pattern, std::size_t socket) {
  const std::size_t at = pattern.find(kSocketMark);
  if (pattern == "-" || at == std::string::npos) {
    throw UsageError("-o " + pattern +
                     ": a gang board writes one file per socket; put %n in the name for the "
                     "socket's number, as -o chip-%n.bin");
  }
  std::string name = pattern;
  for (std::size_t from = 0; (from = name.find(kSocketMark, from)) != std::string::npos;) {
    const std::string number = std::to_string(socket);
    name.replace(from, kSocketMark.size(), number);
    from += number.size();
  }
  return name;
}

int GangWrite(const ChipOptions& options, const ChipPlan& plan, const WriteRequest& request,
              const std::string& change, const std::string& done) {
  GangSession gang(options, plan, change, TerminalUi(), GangOptionsOf(options));
  ProgressBar progress("read", plan.length, ShowProgress(options));
  const std::vector<SocketResult> results = gang.Write({request}, progress, InterruptFlag());
  progress.Finish();
  gang.Close();
  Report(options, plan, results, [&](const SocketResult& result) {
    std::string text = request.verify ? "verified" : "written";
    if (result.skipped > 0) {
      text += " (" + std::to_string(result.skipped) + " bytes already held their values)";
    }
    return text;
  });
  Say(options, done + " " + CountText(results));
  return WorstExitCode(results);
}

int GangRead(const ChipOptions& options, const ChipPlan& plan, const ImageOptions& image,
             const std::string& outputPattern) {
  // Every file can be written before the chips are touched.
  const std::size_t sockets =
      ChooseAdapter(options.adapter, std::getenv(kAdapterVariable)).sockets();
  for (std::size_t n = 1; n <= sockets; ++n) CheckOutput(SocketFileName(outputPattern, n), image);
  GangSession gang(options, plan, "", TerminalUi(), GangOptionsOf(options));
  ProgressBar progress("read", plan.length, ShowProgress(options));
  std::vector<SocketResult> results = gang.Read(progress, InterruptFlag());
  progress.Finish();
  gang.Close();
  for (SocketResult& result : results) {
    if (result.outcome != SocketOutcome::Done) continue;
    // An erased chip reads as an empty socket would: said, not refused.
    for (const std::string& note : result.notes) {
      ReportError("warning: " + SocketHead(result) + note);
    }
    result.notes.clear();
    SaveOutputImage(SocketFileName(outputPattern, result.socket), image, plan, result.bytes);
  }
  Report(options, plan, results, [&](const SocketResult& result) {
    return "read into " + SocketFileName(outputPattern, result.socket);
  });
  Say(options, "read " + std::to_string(plan.length) + " bytes from " + ChipLabel(plan) + " " +
                   CountText(results));
  return WorstExitCode(results);
}

int GangVerify(const ChipOptions& options, const ChipPlan& plan, const LoadedImage& image,
               const std::string& input) {
  GangSession gang(options, plan, "", TerminalUi(), GangOptionsOf(options));
  ProgressBar progress("verify", plan.length, ShowProgress(options));
  const std::vector<SocketResult> results =
      gang.Verify({image.bytes}, image.set, progress, InterruptFlag());
  progress.Finish();
  gang.Close();
  Report(options, plan, results,
         [&](const SocketResult&) { return "matches " + InputName(input); });
  Say(options,
      ChipLabel(plan) + " verified against " + InputName(input) + " " + CountText(results));
  return WorstExitCode(results);
}

}  // namespace lpt::cli
