#pragma once
// zeltennis-cfg backups [FOLDER] and zeltennis-cfg restore NAME [FOLDER]: the rotating backups of
// a venue's ZelTenCfg.dat listed, and one put back.
#include <ostream>
#include <string>
#include <vector>

// Each runs the command on its arguments (those after the command's word); the exit status.
int RunBackupsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunRestoreCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
