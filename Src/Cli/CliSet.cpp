#include "CliSet.h"

#include <iostream>

#include "CliSetChanges.h"
#include "CliSetOptions.h"
#include "CliTransmit.h"

namespace cli {

int RunSet(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    std::vector<std::string> args = arguments;
    SetOptions options;
    TransmitCommand command;
    command.name = "set";
    std::string error;
    if (!TakeSetOptions(args, options, error) || !ParseTransmitCommand(args, command, error)) {
        err << "kestrone set: " << error << '\n';
        return 2;
    }
    const bool newPassword = command.sources.askNewPassword || !command.sources.newPasswordFile.empty() ||
                             !command.sources.secretsFile.empty();
    if (!options.TcpipGiven() && !options.WirelessGiven() && !options.location && !options.admin &&
        !options.modelName && !newPassword) {
        err << "kestrone set: nothing to change (see kestrone set --help)\n";
        return 2;
    }
    CommandStrings strings;
    TransmitDevice device;
    Secrets secrets;
    if (const int status = ReadDeviceAndSecrets(command, strings, device, secrets, err))
        return status;

    CTransmitSequence sequence;
    std::vector<std::string> changes;
    if (!BuildSetChanges(options, secrets, command, device, strings, sequence, changes, error) ||
        !SetPasswords(secrets, sequence, error)) {
        err << "kestrone set: " << command.target.text << ": " << error << '\n';
        return 2;
    }
    if (secrets.newPassword)
        changes.push_back("password: " + MaskedSecret());
    if (sequence.m_nChangeMask == 0 && sequence.m_strPassword == sequence.m_strNewPassword) {
        err << "kestrone set: nothing to change\n";
        return 2;
    }
    AddressDevice(command, device, sequence);
    return RunTransmitCommand(command, device, sequence, changes, strings, out, err);
}

}  // namespace cli
