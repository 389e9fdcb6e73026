// kavsmi: the management library from the shell. The command line is read
// here; each command lives in its own file and returns the exit status.
#include <unistd.h>

#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "carveout_command.h"
#include "decode_command.h"
#include "energy_command.h"
#include "kavsmi/version.h"
#include "shown_text.h"
#include "telemetry_command.h"
#include "tool_status.h"

namespace
{

using namespace kavsmi_tool;

// The option sets of all subcommands. The add_* functions bind CLI11 to these fields by reference,
// so `commands` must stay alive through app.parse and the run_* call that reads them.
struct Commands {
    DecodeOptions decode;
    TelemetryOptions telemetry;
    CarveoutOptions carveout;
    EnergyOptions energy;
};

CLI::App *add_decode(CLI::App &app, DecodeOptions &options)
{
    CLI::App *command = app.add_subcommand(
        "decode", "Decode a GPU error record into JSON and its catalog id.\n"
                  "Without register values, reads one record per line of standard input.");
    command->add_option("registers", options.registers,
                        "register values in hexadecimal: 16 (a full dump) or STATUS ADDR IPID "
                        "SYND; 1 to 16 words for a boot record");
    // capture_default_str makes --help show the field's starting value as the default.
    command->add_option("--flags", options.flags, "record flags (hexadecimal)")
        ->capture_default_str();
    command->add_option("--aux", options.aux, "auxiliary value (hexadecimal)")
        ->capture_default_str();
    command->add_option("--kind", options.kind, "record kind: 1 register bank, 9 boot record")
        ->capture_default_str();
    // `--json` excludes `--id`, so giving both is a parse error and never a choice between them.
    CLI::Option *id = command->add_flag("--id", options.id_only, "print only the catalog id");
    command->add_flag("--json", options.json, "print {\"record\":...,\"id\":N} per record")
        ->excludes(id);
    return command;
}

CLI::App *add_telemetry(CLI::App &app, TelemetryOptions &options)
{
    CLI::App *command = app.add_subcommand(
        "telemetry", "Print each category's instances and items from a telemetry snapshot file.");
    command->add_option("file", options.file, "the snapshot file, a FIFO, or - for standard input")
        ->required();
    command->add_option("--category", options.categories,
                        "a category to print (0 to 7; repeat for more); default: all it holds");
    command->add_flag("--json", options.json, "print JSON");
    return command;
}

CLI::App *add_carveout(CLI::App &app, CarveoutOptions &options)
{
    CLI::App *command = app.add_subcommand(
        "carveout",
        "List the BIOS's UMA carveout options through fwupd; * marks the one in force.");
    command->add_flag("--json", options.json, "print JSON");
    CLI::App *set = command->add_subcommand("set", "Set the UMA carveout to an option.");
    set->add_option("index", options.index, "the option's index from the list (decimal)")
        ->required();
    set->add_flag("--dry-run", options.dry_run,
                  "check everything but send nothing (as does KAVSMI_DRY_RUN set to anything "
                  "but empty or 0)");
    set->add_flag("--json", options.json, "print the outcome as JSON");
    // The callback runs only when `set` itself was parsed, so options.set is true only for
    // `carveout set INDEX`.
    set->callback([&options] { options.set = true; });
    // From zero to one subcommand: `carveout` alone lists the options, and `carveout set` changes
    // one.
    command->require_subcommand(0, 1);
    return command;
}

// `interval` is taken as plain text and handed on only when given (see main), so its checking is
// left to the energy command.
CLI::App *add_energy(CLI::App &app, EnergyOptions &options, std::string &interval)
{
    CLI::App *command = app.add_subcommand(
        "energy", "Per-core energy in microjoules from the MSR devices, and with --interval the "
                  "average power in watts.");
    command->add_option("--cpu", options.cpus, "a CPU to read (repeat for more); default: all");
    command->add_option("--interval", interval,
                        "seconds between two readings (0.001 to 86400); Ctrl+C ends the wait "
                        "early");
    command->add_flag("--json", options.json, "print JSON");
    return command;
}

// The names must match those given to add_subcommand; check_first_word accepts exactly these.
constexpr const char *kCommandNames[] = {"decode", "telemetry", "carveout", "energy"};

// CLI11 would answer a mistyped command with "A subcommand is required"; an
// administrator needs to hear what was wrong and what there is.
int check_first_word(int argc, char **argv)
{
    // No argument at all is left to CLI11, whose require_subcommand reports it through the failure
    // message.
    if (argc < 2)
        return kExitDone;
    std::string word = argv[1];
    // Any other word starting with '-' is reported here as an unknown option. Example: `kavsmi
    // decod` prints "there is no command 'decod'; the commands are decode, telemetry, carveout,
    // energy".
    if (word == "--help" || word == "-h" || word == "--version")
        return kExitDone;
    for (const char *name : kCommandNames)
        if (word == name)
            return kExitDone;
    std::string list;
    for (const char *name : kCommandNames)
        list += list.empty() ? name : std::string(", ") + name;
    std::fprintf(stderr, "kavsmi: there is no %s '%s'; the commands are %s (see kavsmi --help)\n",
                 !word.empty() && word[0] == '-' ? "option" : "command", shown(word).c_str(),
                 list.c_str());
    return kExitUsage;
}

} // namespace

int main(int argc, char **argv)
{
    CLI::App app{"kavsmi " KAVSMI_VERSION_STRING
                 ": GPU error records, network-unit telemetry, the UMA carveout and CPU energy."};
    app.set_version_flag("--version", KAVSMI_VERSION_STRING);
    app.footer(kExitStatusHelp);
    // A run without a subcommand is a usage error.
    app.require_subcommand(1);
    // One line, like every other failure of the tool, with whatever of the command line it repeats
    // shown escaped.
    app.failure_message([](const CLI::App *root, const CLI::Error &error) {
        // The prefix names the parsed subcommands, so an error inside decode reads "kavsmi decode:
        // ...; see kavsmi decode --help". The message is escaped and cut to 300 bytes.
        std::string help = "kavsmi";
        for (const CLI::App *command : root->get_subcommands())
            help += " " + command->get_name();
        return help + ": " + shown(error.what(), 300) + "; see " + help + " --help\n";
    });
    // Runs before any subcommand is added, so an unknown first word never reaches CLI11.
    if (int status = check_first_word(argc, argv); status != kExitDone)
        return status;
    Commands commands;
    CLI::App *decode = add_decode(app, commands.decode);
    CLI::App *telemetry = add_telemetry(app, commands.telemetry);
    CLI::App *carveout = add_carveout(app, commands.carveout);
    std::string interval;
    CLI::App *energy = add_energy(app, commands.energy, interval);
    for (CLI::App *command : {decode, telemetry, carveout, energy})
        command->footer(kExitStatusHelp);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &error) {
        // app.exit prints the help, the version or the failure message; status 0 means help or
        // version was asked for and counts as success, anything else is a usage error.
        int status = app.exit(error);
        return status == 0 ? kExitDone : kExitUsage;
    }

    int status = kExitDone;
    // Only one branch runs; with decode, standard input is the record source when no registers
    // were given.
    if (decode->parsed())
        status = run_decode(commands.decode, STDIN_FILENO, stdout);
    else if (telemetry->parsed())
        status = run_telemetry(commands.telemetry, stdout);
    else if (carveout->parsed())
        status = run_carveout(commands.carveout, stdout);
    else if (energy->parsed()) {
        // count() is zero when --interval was not given, so commands.energy.interval then keeps
        // whatever it held.
        if (energy->get_option("--interval")->count() > 0)
            commands.energy.interval = interval;
        status = run_energy(commands.energy, stdout);
    }
    // stdout is buffered, so a write error (a full disk, a closed pipe) may show only at this
    // flush; ferror also catches an earlier failed write. Either one replaces the command's own
    // status.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return fail(kExitFailed, "output", "writing the results failed");
    return status;
}
