// The main frame's Configuration command wired to the settings sheet.
#pragma once

class CMainFrame;

// Makes the frame's Configuration command, double click and Enter open the sheet of the
// selected device of the window's store, whose changes go to the transmit dialog.
void ConnectSettingsSheet(CMainFrame& frame);
