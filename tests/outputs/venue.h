#pragma once
// A small venue for the output tests: four players, both team names and scores, indicators.
#include <string>

#include "config/configuration.h"
#include "ports/port_supervisor.h"

inline std::string Spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

struct TestVenue {
    CZelTenConfiguration cfg;
    // The owner of the open ports, as in the program: it switches the boards off and closes
    // them. A venue whose ports use parts of its own (a driver library) closes them while those
    // are there.
    PortSupervisor ports{cfg};
    TestVenue() {
        cfg.SetHomeTeamName("Westfield");
        cfg.SetVisitorTeamName("Eastbrook");
        cfg.SetHomeTeamScore(3);
        cfg.SetVisitorTeamScore(12);
        cfg.InsertPlayer(-1, CZelTenPlayer(1, "Anna Adams"));
        cfg.InsertPlayer(-1, CZelTenPlayer(2, "Bea Brown"));
        cfg.InsertPlayer(-1, CZelTenPlayer(3, "Cleo Clark"));
        cfg.InsertPlayer(-1, CZelTenPlayer(4, "Dina Dunn"));
    }
    void Positions(int n) {
        cfg.SetNumDsplyPositions(n);
        while (n > 0 &&
               cfg.GetDsplyPositionPtr(n - 1) == &CZelTenConfiguration::DefaultDsplyPosition())
            cfg.AddDsplyPosition();
    }
    CZelTenDsplyPosition& At(int n) { return *cfg.GetDsplyPositionPtr(n); }
    // Position n becomes the enabled position of court (controller) c.
    CZelTenDsplyPosition& Court(int n, int c) {
        At(n).SetController(c);
        At(n).SetEnabled(1);
        return At(n);
    }
};
