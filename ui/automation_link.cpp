#include "ui/automation_link.h"

#include <iostream>

#include "app/automation_server.h"
#include "ui/main_window.h"

void ConnectAutomation(AutomationServer& server, CZelTennisDlg& dlg) {
    QObject::connect(&server, &AutomationServer::Held, &dlg,
                     [&dlg] { dlg.SetAutomationHeld(true); });
    QObject::connect(&server, &AutomationServer::LastReleased, &dlg, [&dlg] {
        dlg.SetAutomationHeld(false);
        // Nobody is left to show the window to: end as a confirmed exit does.
        if (dlg.isHidden()) {
            std::cout << "ZelTennis: the last automation client has gone." << std::endl;
            dlg.EndProgram();
        }
    });
}
