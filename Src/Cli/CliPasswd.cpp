#include <iostream>

#include "Cli/CliSet.h"
#include "Cli/CliTransmit.h"

namespace cli {

int RunPasswd(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    std::vector<std::string> args = arguments;
    TransmitCommand command;
    command.name = "passwd";
    std::string error;
    if (!ParseTransmitCommand(args, command, error)) {
        err << "kestrone passwd: " << error << '\n';
        return 2;
    }
    const SecretSources& s = command.sources;
    if (!s.askNewPassword && s.newPasswordFile.empty() && s.secretsFile.empty()) {
        // On a terminal the new password is asked twice, as the change-password dialog does.
        command.sources.askNewPassword = true;
    }
    CommandStrings strings;
    TransmitDevice device;
    Secrets secrets;
    if (const int status = ReadDeviceAndSecrets(command, strings, device, secrets, err))
        return status;
    // Still possible when a secrets file was named but has no new-password= line, because naming
    // the file suppresses the default prompt above.
    if (!secrets.newPassword) {
        err << "kestrone passwd: no new password: give --new-password-file FILE, --ask-new-password or a "
               "new-password= line of --secrets-file\n";
        return 2;
    }
    CTransmitSequence sequence;
    if (!SetPasswords(secrets, sequence, error)) {
        err << "kestrone passwd: " << error << '\n';
        return 2;
    }
    // Compares the sequence's own fields, so it must come after SetPasswords.
    if (!command.dryRun && sequence.m_strPassword == sequence.m_strNewPassword) {
        err << "kestrone passwd: the new password is the current one: nothing to change\n";
        return 2;
    }
    AddressDevice(command, device, sequence);
    // The summary line carries a mask in place of the password.
    return RunTransmitCommand(command, device, sequence, {"password: " + MaskedSecret()}, strings, out, err);
}

}  // namespace cli
