/*
 * Turns the argument list into a CommandLine and supplies the help text. The arguments are read
 * from left to right: plain flags are collected, while help, version and the activation file
 * options end the parse on the spot. Combinations that exclude each other are tested only after
 * the whole list has been read. Failure is reported through Action::Error with a sentence in
 * strError, so the caller has to look at action before it uses the other fields.
 */
#include "app/command_line.h"

#include "feed/feed_settings.h"

// The list must not contain the program's own name: reading starts at index 0, and an argument
// that matches no option is an error. An empty list gives Action::Run with the defaults.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // What follows is not looked at, but what came before has been: "--help --bogus" gives
        // Help, "--bogus --help" gives Error.
        if (arg == "--help" || arg == "-h") {
            cl.action = CommandLine::Action::Help;
            return cl;
        }
        if (arg == "--version") {
            cl.action = CommandLine::Action::Version;
            return cl;
        }
        // Returning here also skips the test for conflicting options at the end, so "--demo
        // --automation --write-activation-file" still yields WriteActivation.
        if (arg == "--write-activation-file") {
            cl.action = CommandLine::Action::WriteActivation;
            return cl;
        }
        if (arg == "--remove-activation-file") {
            cl.action = CommandLine::Action::RemoveActivation;
            return cl;
        }
        if (arg == "--no-window") {
            cl.bNoWindow = true;
            continue;
        }
        // rfind with position 0 matches only at the start of the argument, which makes it a prefix
        // test. The "=" belongs to the prefix, so "--feeder" is not taken for this option and ends
        // as an unknown argument.
        if (arg == "--feed" || arg.rfind("--feed=", 0) == 0) {
            std::string value;
            if (arg == "--feed") {
                // With "--feed" as the only argument, i is 0 and the size 1, so 0 + 1 >= 1 reports
                // the missing value instead of reading past the end.
                if (i + 1 >= args.size()) {
                    cl.action = CommandLine::Action::Error;
                    cl.strError =
                        "--feed needs the broker as HOST:PORT, e.g. --feed 127.0.0.1:1883";
                    return cl;
                }
                // Advancing i consumes the value, which the loop would otherwise read as an
                // argument of its own. The next argument is taken whatever it looks like: "--feed
                // --demo" passes "--demo" to ParseFeedAddress and does not set bDemo.
                value = args[++i];
            } else {
                value = arg.substr(7);
            }
            std::string why;
            // When the option is repeated, the last valid address replaces the earlier ones; a
            // value that gives no address ends the parse.
            cl.feedBroker = ParseFeedAddress(value, &why);
            if (!cl.feedBroker) {
                cl.action = CommandLine::Action::Error;
                cl.strError = "--feed: " + why;
                return cl;
            }
            continue;
        }
        if (arg == "--automation") {
            cl.bAutomation = true;
            continue;
        }
        if (arg == "--embedding") {
            cl.bEmbedding = true;
            continue;
        }
        if (arg == "--demo") {
            cl.bDemo = true;
            continue;
        }
        // Each option above has either continued or returned, so only unmatched text gets here.
        // The comparisons are exact: "--Demo" is unknown too.
        cl.action = CommandLine::Action::Error;
        cl.strError = "unknown argument '" + arg + "'";
        return cl;
    }
    // Tested after the loop so that the order of the options does not matter. "--demo --no-window"
    // passes; with --automation added, both conditions hold and the --demo message is the one
    // given.
    if (cl.bDemo && (cl.bAutomation || cl.bEmbedding)) {
        cl.action = CommandLine::Action::Error;
        cl.strError = "--demo runs a venue of its own; leave out --automation and --embedding";
    } else if (cl.bNoWindow && (cl.bAutomation || cl.bEmbedding)) {
        cl.action = CommandLine::Action::Error;
        cl.strError =
            "--no-window runs without the automation object; leave out --automation "
            "and --embedding";
    }
    return cl;
}

// Nothing ties this text to ParseCommandLine: an option added, renamed or removed there has to be
// changed here by hand, in the usage lines as well as in the list.
std::string CommandLineHelp() {
    return "Usage: zeltennis [--automation | --embedding] [--feed HOST:PORT]\n"
           "       zeltennis --no-window [--feed HOST:PORT]\n"
           "       zeltennis --demo [--no-window]\n"
           "       zeltennis --write-activation-file | --remove-activation-file\n"
           "       zeltennis --help | --version\n"
           "\n"
           "Runs the scoreboards of a tennis venue: reads the court controllers on the inputs,\n"
           "keeps the score of every court and drives the scoreboards on the outputs.\n"
           "\n"
           "Start it in the folder that holds ZelTenCfg.dat (it is created there when missing;\n"
           "set it up with zeltennis-cfg). The match state is saved after every change, so a\n"
           "match in progress survives a restart. The daily input logs are written there too.\n"
           "\n"
           "Without options it opens the operator window (a display is needed).\n"
           "\n"
           "  --automation offer ZelTennis.Application on the session bus (docs/automation.md);\n"
           "               while a client holds it, closing the window only hides it\n"
           "  --embedding  the same, for a program that starts ZelTennis for itself\n"
           "  --no-window  run without the operator window, until SIGINT (Ctrl+C), SIGTERM\n"
           "               or SIGHUP (its terminal closed); then the directly driven\n"
           "               scoreboards are switched off, every port is closed and the file\n"
           "               is saved\n"
           "  --feed HOST:PORT\n"
           "               publish the live scores to the MQTT broker at HOST:PORT for this\n"
           "               run (the other feed settings come from ZelTenFeed.json)\n"
           "  --demo       try the program with no hardware: a venue of eight courts on\n"
           "               pseudo-terminals, in a temporary folder of its own (your own\n"
           "               ZelTenCfg.dat is never touched), whose court controllers play\n"
           "               points by themselves; the scoreboards are drawn in monitor windows\n"
           "               (with --no-window, each scoreboard line's device is printed with\n"
           "               the zeltennis-board command that watches it)\n"
           "  --write-activation-file\n"
           "               write the user's session bus activation file\n"
           "               (~/.local/share/dbus-1/services/ZelTennis.Application.service), so\n"
           "               that the bus starts 'zeltennis --automation' in the current folder\n"
           "               for a client, and prints where it went. The package installs a\n"
           "               system-wide one (/usr/share/dbus-1/services/); this user's file\n"
           "               takes its place, with the venue's folder\n"
           "  --remove-activation-file\n"
           "               remove that file again\n"
           "  --help       show this text\n"
           "  --version    show the version\n"
           "\n"
           "Ports that cannot be opened are reported on standard error; the rest of the venue\n"
           "runs without them. One engine runs per folder: a second one started in the same\n"
           "folder says which process holds it and ends with exit status 3.\n";
}
