#pragma once
// zeltennis-cfg history [--court N] [--date YYYY-MM-DD] [FOLDER]: the score history of a day as
// a table, oldest first.
#include <ostream>
#include <string>
#include <vector>

#include "history/history_record.h"

// The table of the records (all of them, or one court's: 0 for the team scores).
std::string HistoryTable(const std::vector<CHistoryRecord>& records, int nCourt = -1);

// Runs the command on its arguments (those after "history"); the exit status.
int RunHistoryCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
