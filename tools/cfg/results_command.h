#pragma once
// zeltennis-cfg results [--date YYYY-MM-DD] [--court N] [--format table|csv|json] [FOLDER]: the
// matches of a local day, worked out from the score history of the data folder
// (docs/results.md).
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "config/player.h"
#include "history/match_results.h"

// The matches as a table for a terminal, oldest first, times local.
std::string ResultsTable(const std::vector<CMatchResult>& matches,
                         const std::vector<CZelTenPlayer>& players);

// Runs the command on its arguments (those after "results"); the exit status. nNowMs: the time
// that gives today (milliseconds since 1970); 0: now.
int RunResultsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                      std::int64_t nNowMs = 0);
