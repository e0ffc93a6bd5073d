// What a settings sheet (or the reset button) asks the transmit sequence to write: one
// bit per group of settings.
#pragma once

enum : int {
    CHG_LOCATION = 0x01,
    CHG_ADMIN = 0x02,
    CHG_TCPIP = 0x04,
    CHG_WIRELESS = 0x08,
    CHG_MODEL_NAME = 0x10,
    CHG_FACTORY_DEFAULT = 0x1000,  // set only by the reset button, never together with the others
};
