/*
 * Puts a device back to its factory settings through the same transmit steps as the set command:
 * parse, read the device and secrets, fill the sequence, address it, run it. A bad command line or
 * password ends with status 2 before anything is transmitted.
 */
#include <iostream>

#include "Cli/CliSet.h"
#include "Cli/CliTransmit.h"

namespace cli {

int RunReset(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    std::vector<std::string> args = arguments;
    TransmitCommand command;
    command.name = "reset";
    std::string error;
    if (!ParseTransmitCommand(args, command, error)) {
        err << "kestrone reset: " << error << '\n';
        return 2;
    }
    CommandStrings strings;
    TransmitDevice device;
    Secrets secrets;
    // Any status but 0 is the exit status, returned before a sequence exists.
    if (const int status = ReadDeviceAndSecrets(command, strings, device, secrets, err))
        return status;
    CTransmitSequence sequence;
    sequence.m_nChangeMask = CHG_FACTORY_DEFAULT;
    // A factory default takes the device's own password back; there is no new one to give.
    secrets.newPassword.reset();
    if (!SetPasswords(secrets, sequence, error)) {
        err << "kestrone reset: " << error << '\n';
        return 2;
    }
    AddressDevice(command, device, sequence);
    return RunTransmitCommand(command, device, sequence, {"every setting back to its factory default"}, strings, out,
                              err);
}

}  // namespace cli
