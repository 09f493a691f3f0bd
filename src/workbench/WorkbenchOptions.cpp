/*
 * Turns the workbench's command line into a WorkbenchOptions or throws UsageError. A first pass
 * over the arguments collects the raw texts of options with a value and sets the flags and the
 * image path. Only then are the texts checked and converted, since --base depends on --port and
 * --org on the chip, in whichever order they were given. Help and version return between the two
 * steps.
 */
#include "workbench/WorkbenchOptions.h"

#include "hardware/PortChoice.h"
#include "support/OptionArgs.h"
#include "support/RunErrors.h"

namespace lpt::workbench {

namespace {

// Values as typed, not yet checked. An option that was not given stays unset, which differs from
// one given an empty value.
struct Texts {
  std::optional<std::string> port, base, chip, org, settings;
};

// Whether args[at] is one of the options that take a value; stores it.
bool TakeValue(const std::vector<std::string>& args, size_t& at, Texts& texts) {
  // Ties each spelling to the field it fills; a new option with a value needs a field in Texts and
  // a row here.
  const struct {
    const char* name;
    std::optional<std::string> Texts::*slot;
  } options[] = {
      {"--port", &Texts::port}, {"--base", &Texts::base}, {"-c", &Texts::chip},
      {"--chip", &Texts::chip}, {"--org", &Texts::org},   {"--settings", &Texts::settings},
  };
  for (const auto& option : options) {
    if (std::optional<std::string> value = OptionValue(args, at, option.name)) {
      // -c and --chip fill the same field, so the name passed on covers both spellings.
      const std::string name = option.slot == &Texts::chip ? "-c/--chip" : option.name;
      StoreOnce(texts.*option.slot, std::move(*value), name);
      return true;
    }
  }
  return false;
}

// Compares the exact text, so "08" or "16 " is refused.
int ParseOrg(const std::string& text) {
  if (text == "8") return 8;
  if (text == "16") return 16;
  throw UsageError("--org \"" + text + "\": expected 8 or 16 (the 93-series organisation)");
}

// Needs texts.port to be set; the caller sees to that, and refuses a --base without a --port.
PortSetting CheckedPort(const Texts& texts) {
  // Called for its check alone; the result is not used.
  ParsePortChoice(*texts.port);
  PortSetting setting = PortSettingFrom(*texts.port);
  if (texts.base) {
    if (setting.kind != PortSetting::Kind::Direct) {
      throw UsageError("--base applies to --port direct only, not to --port " + *texts.port);
    }
    // Again only a check: the setting keeps the base as the text that was typed.
    ParsePortBase(*texts.base);
    setting.detail = *texts.base;
  }
  return setting;
}

}  // namespace

WorkbenchOptions ParseWorkbenchOptions(const std::vector<std::string>& args) {
  WorkbenchOptions options;
  Texts texts;
  for (size_t at = 0; at < args.size(); ++at) {
    const std::string& arg = args[at];
    // Comes first, so what is left is a flag, an unknown option or the image path.
    if (TakeValue(args, at, texts)) continue;
    if (arg == "--read") {
      options.read = true;
    } else if (arg == "-h" || arg == "--help" || arg == "/?") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" does not get here, as the test asks for more than one character; it is taken as
      // the image path.
      throw UsageError("unknown option '" + arg + "' (see " + kWorkbenchProgram + " --help)");
    } else if (options.image.empty()) {
      options.image = arg;
    } else {
      throw UsageError("one image file only: '" + options.image + "' and '" + arg + "'");
    }
  }
  // Answered whatever else the line holds.
  if (options.help || options.version) return options;

  if (texts.org && !texts.chip) {
    throw UsageError("--org needs -c CHIP: the organisation of which 93-series part?");
  }
  if (texts.base && !texts.port) {
    throw UsageError("--base needs --port direct: the base address of which port?");
  }
  if (texts.chip) {
    PartChoice part{*texts.chip, {}};
    if (texts.org) part.org = ParseOrg(*texts.org);
    // The plan is dropped: it is made here so that a part or organisation it rejects is reported
    // before a window opens.
    PlanChip(part);
    options.part = part;
  }
  if (texts.port) options.port = CheckedPort(texts);
  if (texts.settings) {
    // An empty path in the options stands for the view's default file, so an empty value cannot be
    // passed on as if a file had been named.
    if (texts.settings->empty()) throw UsageError("--settings: expected the path of a file");
    options.settings = *texts.settings;
  }
  return options;
}

std::string WorkbenchUsageText() {
  return std::string("Usage: ") + kWorkbenchProgram +
         " [--port PORT [--base BASE]] [-c CHIP [--org 8|16]] [--read]\n"
         "                            [--settings FILE] [IMAGE]\n"
         "Read, edit, write and verify serial EEPROMs in a parallel-port socket.\n"
         "\n"
         "  --port PORT      " +
         kPortValues +
         "\n"
         "  --base BASE      with --port direct: the port's base address (default 0x378)\n"
         "  -c, --chip CHIP  the part in the socket (see: lpt-eeprom chips)\n"
         "  --org 8|16       93xx: the organisation, 16 (ORG high) or 8 (ORG low)\n"
         "  --read           read the chip once the window is open\n"
         "  --settings FILE  the settings file to read and write back\n"
         "  IMAGE            an image file to open (binary, Intel HEX or S-records)\n"
         "  -h, --help       this text\n"
         "  --version        the version, and the commit it was built from\n";
}

}  // namespace lpt::workbench
