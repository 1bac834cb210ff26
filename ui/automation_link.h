#pragma once
// Ties the automation object to the main window: while a client holds the program the exit
// question only hides the window, and when the last client goes from a hidden window the program
// ends the way a confirmed exit does.
class AutomationServer;
class CZelTennisDlg;

void ConnectAutomation(AutomationServer& server, CZelTennisDlg& dlg);
