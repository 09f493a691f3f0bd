#include "ui/ProgramEntry.h"

#include <cstdio>
#include <optional>

#include "hardware/nthard.h"
#include "program/Version.h"
#include "session/Interrupt.h"
#include "support/OptionArgs.h"
#include "support/RunErrors.h"
#include "ui/TForm1.h"
#include "ui/main.h"

namespace lpt {

namespace {

constexpr const char* kProgramName = "lpt-eeprom-gui";

bool Always(void (*step)()) {
  step();
  return true;
}

bool StartMain() {
  return Always(mainStartUp);
}

void Append(std::vector<std::string>* log, const std::vector<std::string>& entries, size_t from) {
  if (log == nullptr) return;
  for (size_t i = from; i < entries.size(); ++i) log->push_back(entries[i]);
}

void Note(std::vector<std::string>* log, const char* entry) {
  if (log != nullptr) log->push_back(entry);
}

int ReportUsageError(const std::string& message, WindowToolkit& toolkit) {
  std::fprintf(stderr, "%s: %s\n", kProgramName, message.c_str());
  toolkit.ShowMessage(message, true);
  return kExitUsage;
}

}  // namespace

std::string GuiUsageText() {
  return std::string("Usage: ") + kProgramName +
         " [--port PORT] [--content PATH] [--version]\n"
         "  --port PORT     " +
         kPortValues +
         "\n"
         "                  (default auto); also LPT_EEPROM_PORT\n"
         "  --content PATH  the image that the SPI write copies into the chip;\n"
         "                  also LPT_EEPROM_CONTENT (default " +
         DefaultContentPath() +
         ")\n"
         "  --version       the version, and the commit it was built from\n";
}

FrontEndOptions ParseFrontEndOptions(const std::vector<std::string>& args,
                                     const char* portEnvironment, const char* contentEnvironment) {
  FrontEndOptions options;
  std::optional<std::string> port, content;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      options.help = true;
    } else if (args[i] == "--version") {
      options.version = true;
    } else if (auto value = OptionValue(args, i, "--port")) {
      StoreOnce(port, std::move(*value), "--port");
    } else if (auto value = OptionValue(args, i, "--content")) {
      StoreOnce(content, std::move(*value), "--content");
    } else {
      throw UsageError("unknown argument '" + args[i] +
                       "' (expected --port PORT, --content PATH, --help or --version)");
    }
  }
  options.port = PortChoiceFrom(port ? &*port : nullptr, portEnvironment);
  options.contentPath = ContentPathFrom(content ? &*content : nullptr, contentEnvironment);
  return options;
}

Module MainModule() {
  return {"main", StartMain, mainShutDown};
}

int ProgramMain(const std::vector<std::string>& args, const char* portEnvironment,
                const char* contentEnvironment, WindowToolkit& toolkit,
                std::vector<std::string>* log) {
  FrontEndOptions options;
  try {
    options = ParseFrontEndOptions(args, portEnvironment, contentEnvironment);
    if (options.help) {
      const std::string usage = GuiUsageText();
      std::fputs(usage.c_str(), stdout);
      toolkit.ShowMessage(usage, false);
      return kExitOk;
    }
    if (options.version) {
      const std::string version = VersionLine(kProgramName);
      std::printf("%s\n", version.c_str());
      toolkit.ShowMessage(version, false);
      return kExitOk;
    }
    ConfigurePorts(options.port);
    for (const std::string& note : ActivePort->SetUpNotes()) {
      std::fprintf(stderr, "%s: %s\n", kProgramName, note.c_str());
    }
    toolkit.StartUp();
  } catch (const UsageError& error) {
    return ReportUsageError(error.what(), toolkit);
  }
  ContentPath = options.contentPath;
  // A signal or the console's end closes the window as the operator's close
  // does: the toolkit watches for it.
  InstallInterruptHandler(kProgramName);

  std::vector<Module> modules = StandardModules();
  modules.push_back(MainModule());
  ModuleChain chain(std::move(modules));
  // The window's operator is told in a box; a console tool has stderr.
  StartFailureBox = true;
  if (!chain.StartUp()) {
    Append(log, chain.log(), 0);
    // Started from a desktop, the program has no terminal for stderr.
    if (!NoAccessText().empty()) toolkit.ShowMessage(NoAccessText(), true);
    return kExitNoPortAccess;
  }
  Append(log, chain.log(), 0);
  const size_t started = chain.log().size();
  if (!InterruptFlag().Raised()) {
    TForm1 form;
    Note(log, kLogWindowCreated);
    // A session that ends under the window (Windows) shuts the modules down
    // from the window: the process may be ended before the loop returns.
    SetWindDown([](void* modules) { static_cast<ModuleChain*>(modules)->ShutDown(); }, &chain);
    toolkit.RunWindow(form);
    SetWindDown(nullptr, nullptr);
    Note(log, kLogWindowDestroyed);
  }
  chain.ShutDown();
  Append(log, chain.log(), started);
  const bool interrupted = InterruptFlag().Raised();
  if (!ImageStoreFailure().empty()) {
    const std::string message = "The simulated chip's image was not stored: " + ImageStoreFailure();
    std::fprintf(stderr, "%s: %s\n", kProgramName, message.c_str());
    // Nobody is there to click a box away once the program was told to end.
    if (!interrupted) toolkit.ShowMessage(message, true);
    if (!interrupted) return kExitFileError;
  }
  if (interrupted) {
    std::fprintf(stderr, "%s: %s\n", kProgramName, InterruptReport().c_str());
    return InterruptExitCode();
  }
  return kExitOk;
}

}  // namespace lpt
