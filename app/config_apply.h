#pragma once
// A running venue takes a new configuration without a stop: the bytes of a configuration file
// (the form ZelTenCfg.dat has, docs/config-file.md) are decoded, checked and committed exactly as
// General Options' OK commits its copy (ports closed, the new settings taken over with the live
// match state kept, saved, ports opened again). `zeltennis-cfg apply` sends them over the bus
// (app/config_service.h).
#include <cstdint>
#include <span>
#include <string>

class CZelTenEngine;

struct CZelTenApplyOutcome {
    bool bApplied = false;
    // What was done ("applied: ...") or why nothing was (one sentence naming the field).
    std::string strText;
};

// On the thread that runs the engine (the interface thread). A refused file changes nothing.
CZelTenApplyOutcome ApplyConfigurationFile(CZelTenEngine& engine,
                                           std::span<const std::uint8_t> bytes);
