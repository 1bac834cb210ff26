#pragma once
// A running venue takes a new configuration without a stop: the bytes of a configuration file
// (the form ZelTenCfg.dat has, docs/config-file.md) are decoded and checked, and the settings in
// which they differ from the running ones become one change of the change service
// (changes/change_service.h), as General Options' OK makes one: the live match state stays, only
// the ports whose records changed are restarted, and the change is a step on the operator
// window's undo stack. `zeltennis-cfg apply` sends the bytes over the bus (app/config_service.h).
#include <cstdint>
#include <functional>
#include <span>
#include <string>

class Engine;

inline constexpr char kApplySource[] = "zeltennis-cfg apply";

struct ApplyOutcome {
    bool bApplied = false;
    // What was done ("applied: ...") or why nothing was (one sentence naming the field).
    std::string strText;
};

// On the thread that runs the engine (the interface thread). A refused file changes nothing and
// is answered at once, on the caller's thread, as is one that changes nothing. An applied one is
// answered once its change has settled (its ports carried out, its save ended), on the port
// supervisor's thread: the caller's thread never waits for a line or the disk.
void ApplyConfigurationFile(Engine& engine, std::span<const std::uint8_t> bytes,
                            std::function<void(const ApplyOutcome&)> answer);
// The same, waiting for the answer (for a thread that serves no window, such as a test's).
ApplyOutcome ApplyConfigurationFileAndWait(Engine& engine, std::span<const std::uint8_t> bytes);
