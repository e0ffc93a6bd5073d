// The results of a transmission and the "String Table" message each is shown with, for
// the transmit dialog and the command line alike.
#pragma once

// Beyond the library's codes (NCFLib.h): the settings were written, but the device did not
// answer after its restart.
constexpr int TRANSMIT_NOT_FOUND_AGAIN = -11;

struct TRANSMIT_MESSAGE {
    int nMessageId;  // "String Table" entry
    bool bError;     // error icon; otherwise the information icon
};

// The message of a result: 0 and -11 are information, every other code an error. A code
// outside the table is shown as the device's other refusal (-255).
TRANSMIT_MESSAGE TransmitMessageFor(int result);
