/*
 * Runs a job that programs one chip after another, or with --report prints and exports what its
 * record holds. A production run loads the job, plans the chip, loads the image, opens the chip
 * session and only then opens the record, so an earlier failure leaves the record alone. The
 * production loop is handed the session, the record, a terminal UI and the interrupt flag, and
 * returns the tally that decides the exit code. A report branches off before the image and the
 * session and needs neither.
 */
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "chips/Adapter.h"
#include "cli/CommandRunner.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/ProgressBar.h"
#include "cli/Terminal.h"
#include "cli/TerminalUi.h"
#include "formats/ImageFile.h"
#include "hardware/PortChoice.h"
#include "hardware/nthard.h"
#include "production/Database.h"
#include "production/JobFile.h"
#include "production/JobRecord.h"
#include "production/PatchForm.h"
#include "production/Production.h"
#include "production/Station.h"
#include "program/ExitCodes.h"
#include "support/BinaryFile.h"

namespace lpt::cli {

namespace {

struct ProduceOptions {
  std::string job;
  // An unset optional means the option was not given, which leaves the choice to the job, the
  // environment or a default later on.
  std::optional<std::string> db;
  std::optional<std::string> station;
  std::optional<std::string> port;
  std::optional<std::string> adapter;
  std::optional<uint64_t> count;
  bool report = false;
  std::optional<std::string> csv;
  bool yes = false;
  bool quiet = false;
  bool verbose = false;
};

// Replaces the job file's extension and keeps its folder: jobs/board.job with ".db" gives
// jobs/board.db, and with "-record.csv" it gives jobs/board-record.csv.
std::string Beside(const std::string& job, const std::string& suffix) {
  std::filesystem::path path(job);
  return (path.parent_path() / (path.stem().string() + suffix)).string();
}

// A PostgreSQL URL returns before the file checks, since neither applies to a server. Without --db
// the record is the SQLite file beside the job.
std::unique_ptr<Database> OpenRecord(const ProduceOptions& options) {
  const std::string target = options.db.value_or(Beside(options.job, ".db"));
  if (IsPostgresUrl(target)) return OpenPostgres(target);
  if (target == options.job) throw UsageError("--db " + target + " is the job file itself");
  // A report on a record that no run has made would leave an empty one.
  if (options.report && !std::filesystem::exists(target)) {
    throw UsageError("no record " + target + " yet: no run of this job has used it");
  }
  return OpenSqlite(target);
}

// Prints production events to stdout while its bar draws on stderr. It keeps a reference to the
// options, so they must outlive it. Quiet mode drops the waiting lines and notes and disables the
// bar, but the line for a finished chip still appears.
class TerminalProduction final : public ProductionUi {
 public:
  explicit TerminalProduction(const ProduceOptions& options)
      : options_(options), bar_("write", 0, !options.quiet && StderrIsTerminal()) {}
  void Waiting(const std::string& what) override {
    if (!options_.quiet) std::printf("%s ...\n", what.c_str());
    std::fflush(stdout);
  }
  void Note(const std::string& line) override {
    if (!options_.quiet) std::printf("%s\n", line.c_str());
  }
  void ChipDone(const ChipOutcome& chip) override {
    // Erases the bar first, so that the chip's line does not land on a half-drawn one.
    bar_.Finish();
    // Socket 0 stands for no socket number and adds no text; socket 3 adds " (socket 3)".
    const std::string socket =
        chip.socket == 0 ? std::string() : " (socket " + std::to_string(chip.socket) + ")";
    std::printf("chip %llu%s: %s: %s (%s)\n", static_cast<unsigned long long>(chip.count),
                socket.c_str(), chip.values.c_str(), chip.outcome.c_str(),
                SecondsText(chip.seconds).c_str());
    std::fflush(stdout);
  }
  StageProgress& Progress() override { return bar_; }

 private:
  const ProduceOptions& options_;
  ProgressBar bar_;
};

// Text without a comma, quote or newline passes unchanged. Otherwise it is wrapped in quotes and
// inner quotes are doubled: a"b,c becomes "a""b,c".
std::string CsvCell(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

int run_report(const ProduceOptions& options, const Job& job, JobRecord& record) {
  const std::string csvPath = options.csv.value_or(Beside(options.job, "-record.csv"));
  // weakly_canonical also accepts a path that does not exist yet, so a new CSV file can be
  // compared. A different spelling of the values file's path is still recognised, which keeps the
  // report from overwriting the job's input.
  if (!job.valuesFile.empty() && std::filesystem::weakly_canonical(csvPath) ==
                                     std::filesystem::weakly_canonical(job.valuesFile)) {
    throw UsageError("--csv " + csvPath + " is the job's values file; name another");
  }
  // Checked before the record's tables are touched, so an unusable path stops the report early.
  CheckOutputFile(csvPath, "--csv");
  record.CreateTables();
  const std::vector<ChipRow> rows = record.Rows();
  // The socket last: a gang board's, added after the others.
  std::string csv = "time,station,part,adapter,value,values,crc32,outcome,socket\n";
  // One pass feeds both the CSV text and the screen; the order of the cells must match the header
  // above.
  for (const ChipRow& r : rows) {
    csv += CsvCell(r.time) + "," + CsvCell(r.station) + "," + CsvCell(r.part) + "," +
           CsvCell(r.adapter) + "," + CsvCell(r.index) + "," + CsvCell(r.values) + "," +
           CsvCell(r.crc32) + "," + CsvCell(r.outcome) + "," + CsvCell(r.socket) + "\n";
    const std::string socket = r.socket.empty() ? std::string() : "socket " + r.socket + ": ";
    std::printf("%s  %-10s #%-5s %-40s %-8s %s%s\n", r.time.c_str(), r.station.c_str(),
                r.index.c_str(), r.values.c_str(), r.crc32.empty() ? "-" : r.crc32.c_str(),
                socket.c_str(), r.outcome.c_str());
  }
  WriteFileAtomically(csvPath, std::vector<uint8_t>(csv.begin(), csv.end()));
  const PoolCounts counts = record.Counts();
  std::printf(
      "job %s in %s: %zu rows; the pool: %llu used, %llu void, %llu reserved, %llu free "
      "of %llu; written to %s\n",
      job.name.c_str(), record.Describe().c_str(), rows.size(),
      static_cast<unsigned long long>(counts.used), static_cast<unsigned long long>(counts.voided),
      static_cast<unsigned long long>(counts.reserved),
      static_cast<unsigned long long>(counts.free()), static_cast<unsigned long long>(counts.size),
      csvPath.c_str());
  return kExitOk;
}

int run_produce(const ProduceOptions& options) {
  const Job job = LoadJob(options.job);
  const ChipPlan plan = PlanChip(job.part);
  const std::string station = options.station.value_or(StationName());
  // The report works on the job as loaded and opens no session, so it needs no port or chip.
  if (options.report) {
    JobRecord record(OpenRecord(options), job, station);
    return run_report(options, job, record);
  }

  // The whole job is known good, and the port is open, before the record
  // is made or touched.
  const LoadedImage image = LoadImage(job.image, ImageOptions{}, plan);
  SessionOptions session;
  session.port = options.port ? options.port : job.port;
  // --adapter wins over the job's own, as --port does.
  session.adapter = options.adapter;
  // An adapter the job does not name is left unset, so that ChooseAdapter can still take the
  // environment variable into account.
  if (!session.adapter && job.adapterNamed) session.adapter = job.adapter;
  session.yes = options.yes;
  session.verbose = options.verbose;
  session.access.timing = TimingProfile::Fast;
  session.waitsForChip = true;
  const std::string change = "program chips for job " + job.name;
  // A gang board fills every socket in each cycle; its session checks the
  // sockets itself.
  std::unique_ptr<GangSession> gang;
  // Exactly one of the two sessions is created; the other pointer stays null, and the later
  // choices test gang.
  std::unique_ptr<ChipSession> single;
  if (ChooseAdapter(session.adapter, std::getenv(kAdapterVariable)).gang()) {
    GangOptions board;
    board.waitsForChips = true;
    gang = std::make_unique<GangSession>(session, plan, change, TerminalUi(), board);
  } else {
    single = std::make_unique<ChipSession>(session, plan, change, TerminalUi());
  }
  // Both kinds are used through this one reference from here on. It only borrows the session, so
  // the owning pointer must stay alive.
  ChipSession& chips = gang ? gang->session() : *single;
  // Each chip's row names the wiring that programmed it.
  Job run = job;
  // A built-in adapter is recorded by its name, any other by its origin. Only the copy given to
  // the record changes; the production loop still gets the job as loaded.
  run.adapter =
      chips.adapter().origin == "built in" ? chips.adapter().name : chips.adapter().origin;
  JobRecord record(OpenRecord(options), run, station);
  // Open returns the values that an unfinished run on this station had reserved; they are listed
  // below so the operator can account for the gaps.
  const std::vector<uint64_t> voided = record.Open();
  TerminalProduction ui(options);
  if (!voided.empty()) {
    std::string list;
    for (uint64_t index : voided) {
      list += (list.empty() ? std::string() : std::string("; ")) + ValuesText(job, index);
    }
    std::printf("voided %zu value%s reserved by a run on this station that did not finish: %s\n",
                voided.size(), voided.size() == 1 ? "" : "s", list.c_str());
  }
  ui.Note("job " + job.name + ": " + ChipLabel(plan) + " on " + ActivePort->Describe() +
          ", record " + record.Describe());
  ProductionOptions production;
  production.count = options.count;
  // An empty mask stands for a complete image; a partial image passes its own mask along.
  const std::vector<bool> set = image.whole() ? std::vector<bool>{} : image.set;
  const Tally tally = gang ? RunGangProduction(job, *gang, plan, image.bytes, set, record,
                                               production, ui, InterruptFlag())
                           : RunProduction(job, chips, plan, image.bytes, set, record, production,
                                           ui, InterruptFlag());
  chips.Close();
  const PoolCounts counts = record.Counts();
  std::printf("%llu verified, %llu failed; %s; the pool: %llu of %llu values left\n",
              static_cast<unsigned long long>(tally.verified),
              static_cast<unsigned long long>(tally.failed), tally.end.c_str(),
              static_cast<unsigned long long>(counts.free()),
              static_cast<unsigned long long>(counts.size));
  // One failed chip is enough for the mismatch code; a run that ends normally without failures
  // returns success, even if no chip was done.
  return tally.failed > 0 ? kExitVerifyMismatch : kExitOk;
}

}  // namespace

void setup_produce(CLI::App& app) {
  // Parsing fills the options after this function has returned, so the callback shares ownership
  // of them.
  auto options = std::make_shared<ProduceOptions>();
  CLI::App* command =
      app.add_subcommand("produce", "Program one chip after another with its own serial number");
  command->add_option("JOB", options->job, "The job file")->required();
  command->add_option("--db", options->db,
                      "The record: a SQLite file (default: the job's name with .db, beside it) or "
                      "postgresql://USER@HOST/DATABASE, shared by several stations");
  command->add_option("--station", options->station,
                      "This station's name in the record (default: the computer's name)");
  command->add_option(
      "--port", options->port,
      std::string(kPortValues) + "; default: the job's port, else $LPT_EEPROM_PORT, else auto");
  command->add_option("--adapter", options->adapter,
                      "The cable or socket: a built-in adapter (see: lpt-eeprom adapters) or a "
                      "profile file; default: $LPT_EEPROM_ADAPTER, else socket");
  // PositiveNumber refuses 0, so a count that is given is at least 1.
  command->add_option("--count", options->count, "Stop after N chips")->check(CLI::PositiveNumber);
  command->add_flag("--report", options->report,
                    "Print the job's record and write it as CSV; no chip is touched");
  command->add_option("--csv", options->csv,
                      "--report: the CSV file (default: the job's name with -record.csv)");
  command->add_flag("--yes", options->yes, "Do not ask before changing chips on a real port");
  command->add_flag("-q,--quiet", options->quiet, "Only a line per chip and the tally");
  command->add_flag("-v,--verbose", options->verbose, "Also the port start-up report");
  command->footer(
      "Examples:\n"
      "  lpt-eeprom produce board.job\n"
      "  lpt-eeprom produce board.job --db postgresql://maker@dbhost/production --station bench2\n"
      "  lpt-eeprom produce board.job --report\n"
      "Waits for a chip, writes the image with its own values and verifies it, then\n"
      "waits until the socket is empty and starts over. A value is used only by a\n"
      "chip that verified; one left reserved by a run that was cut short is voided\n"
      "by the next run. Ctrl-C between chips ends the run (exit code 0); during a\n"
      "chip it powers the socket down and voids the chip's value (exit code 130).\n"
      "On a gang board (--adapter gang) each cycle writes every socket that holds a\n"
      "chip, each chip with its own value; it starts once all four hold one, or\n"
      "2 s after the last chip went in, and waits until every socket is empty.\n"
      "Exit code 1 when a chip failed its verify.");
  RunOnParse(*command, [options] { return run_produce(*options); });
}

}  // namespace lpt::cli
