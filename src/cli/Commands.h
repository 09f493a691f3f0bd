#pragma once
// One subcommand per file, each with its options, a setup that adds it to
// the program's command line and a run that does the work.

namespace CLI {
class App;
}

namespace lpt::cli {

void setup_read(CLI::App& app);
void setup_write(CLI::App& app);
void setup_verify(CLI::App& app);
void setup_erase(CLI::App& app);
void setup_fill(CLI::App& app);
void setup_status(CLI::App& app);
void setup_chips(CLI::App& app);
void setup_info(CLI::App& app);
void setup_table(CLI::App& app);
void setup_show(CLI::App& app);
void setup_merge(CLI::App& app);
void setup_diff(CLI::App& app);
void setup_detect(CLI::App& app);
void setup_adapters(CLI::App& app);
void setup_selftest(CLI::App& app);
void setup_ports(CLI::App& app);
void setup_produce(CLI::App& app);

}  // namespace lpt::cli
