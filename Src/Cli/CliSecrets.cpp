/*
 * Collects the secrets a command needs without letting them pass through argv. TakeSecretOptions
 * first strips the secret options from the arguments and records in SecretSources where each
 * secret comes from; ReadSecrets then visits those sources and fills Secrets. Named lines are read
 * first, then the password files or standard input, and the terminal prompts come last, so a later
 * source replaces what an earlier one gave. Files and standard input share one pair of line
 * readers, which keeps the treatment of line ends the same everywhere.
 */
#include "CliSecrets.h"

#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <iostream>

#include "CliOptions.h"

namespace cli {
namespace {

// Options that would put a secret into argv, and where it goes instead.
struct Refused {
    const char* option;
    const char* instead;
};
constexpr Refused kRefused[] = {
    {"--password", "--password-file FILE, --password-stdin or a password= line of --secrets-file"},
    {"--new-password", "--new-password-file FILE, --ask-new-password or a new-password= line of --secrets-file"},
    {"--passphrase", "--ask-passphrase or a passphrase= line of --secrets-file"},
    {"--psk", "--ask-passphrase or a passphrase= line of --secrets-file"},
    {"--wep-key", "--ask-wep-key N or a wep-keyN= line of --secrets-file"},
    {"--wep-key1", "--ask-wep-key 1 or a wep-key1= line of --secrets-file"},
    {"--wep-key2", "--ask-wep-key 2 or a wep-key2= line of --secrets-file"},
    {"--wep-key3", "--ask-wep-key 3 or a wep-key3= line of --secrets-file"},
    {"--wep-key4", "--ask-wep-key 4 or a wep-key4= line of --secrets-file"},
    {"--key", "--ask-wep-key N, --ask-passphrase or --secrets-file"},
};

// std::getline has already dropped the LF, so only the CR of a CR LF file is left to remove. One
// CR at most goes; blanks stay, as they may belong to the secret.
void StripLineEnd(std::string& line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

// Fails only when nothing can be read, as with an empty file. A first line that is present but
// empty succeeds and yields an empty secret.
bool FirstLineOf(std::istream& in, std::string& line)
{
    if (!std::getline(in, line))
        return false;
    StripLineEnd(line);
    return true;
}

bool ReadFirstLine(const std::string& path, std::string& line, std::string& error)
{
    std::ifstream in(path);
    if (!in || !FirstLineOf(in, line)) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

// Fills `secrets` from key=value lines and stops at the first bad one, leaving the values already
// stored in place. When a key is repeated, the last line wins.
bool ReadNamedLines(std::istream& in, const std::string& name, Secrets& secrets, std::string& error)
{
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Skipped lines are counted too, so the number in an error matches what an editor shows.
        ++number;
        StripLineEnd(line);
        if (line.empty() || line[0] == '#')
            continue;
        // Only the first '=' separates, so a secret may contain more of them: "passphrase=a=b"
        // gives "a=b". "password=" stores an empty string, which still counts as a given password.
        const auto equals = line.find('=');
        const std::string key = line.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
        std::optional<std::string>* into = nullptr;
        if (key == "password") into = &secrets.password;
        else if (key == "new-password") into = &secrets.newPassword;
        else if (key == "passphrase") into = &secrets.passphrase;
        else if (key.size() == 8 && key.compare(0, 7, "wep-key") == 0 && key[7] >= '1' && key[7] <= '4')
            into = &secrets.wepKeys[key[7] - '1'];
        // An unknown key and a known key without '=' are both refused. Keys are matched exactly,
        // so a blank before the name is an error too.
        if (!into || equals == std::string::npos) {
            // The line itself may be a secret: name only its number.
            error = name + " line " + std::to_string(number) +
                    ": expected password=, new-password=, passphrase= or wep-key1= to wep-key4=";
            return false;
        }
        *into = value;
    }
    return true;
}

// Asks on the terminal with echo off; false when standard input is not a terminal.
bool AskHidden(const std::string& prompt, std::string& answer, std::ostream& err)
{
    if (!isatty(STDIN_FILENO))
        return false;
    // Kept so that the terminal can be put back exactly as it was, rather than just having ECHO
    // switched on again.
    termios saved{};
    const bool haveTerminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (haveTerminal) {
        termios quiet = saved;
        quiet.c_lflag &= tcflag_t(~ECHO);
        quiet.c_lflag |= ECHONL;  // the user still sees the line end
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    err << prompt << std::flush;
    // The result is held instead of returned at once, because echo has to be restored after a
    // failed read as well.
    const bool got = FirstLineOf(std::cin, answer);
    if (haveTerminal)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    return got;
}

}  // namespace

// Works in passes over `args`: refuse secrets given as values, take the options that name a file,
// take the numbered key prompts, then take the plain flags. The checks for conflicting sources
// come last, when all of them are known.
bool TakeSecretOptions(std::vector<std::string>& args, SecretSources& sources, std::string& error)
{
    for (const std::string& a : args)
        for (const Refused& r : kRefused) {
            const std::string option = r.option;
            // Matches the bare option or the option followed by "=", so "--password=x" is refused
            // while "--password-file" is not. The message quotes the option from the table and not
            // the argument, which would print the secret.
            if (a == option || a.rfind(option + "=", 0) == 0) {
                error = option + " would put a secret on the command line, where other users and the shell's "
                                 "history can read it: use " + r.instead;
                return false;
            }
        }
    std::string askKey;
    if (!TakeOptionValue(args, "--password-file", sources.passwordFile) ||
        !TakeOptionValue(args, "--new-password-file", sources.newPasswordFile) ||
        !TakeOptionValue(args, "--secrets-file", sources.secretsFile)) {
        error = "--password-file, --new-password-file and --secrets-file need a file";
        return false;
    }
    // The option may be repeated, one key each time, so this goes on until no further one is
    // found. "--ask-wep-key 1 --ask-wep-key 3" sets askWepKey[0] and askWepKey[2].
    for (;;) {
        bool given = false;
        if (!TakeOptionValue(args, "--ask-wep-key", askKey, &given) ||
            (given && (askKey.size() != 1 || askKey[0] < '1' || askKey[0] > '4'))) {
            error = "--ask-wep-key needs the key's number, 1 to 4";
            return false;
        }
        if (!given)
            break;
        sources.askWepKey[askKey[0] - '1'] = true;
    }
    // The index moves on only when nothing was erased, since erasing brings the next argument to
    // the same position.
    for (size_t i = 0; i < args.size();) {
        bool* flag = args[i] == "--password-stdin"     ? &sources.passwordStdin
                   : args[i] == "--ask-new-password" ? &sources.askNewPassword
                   : args[i] == "--ask-passphrase"   ? &sources.askPassphrase
                                                     : nullptr;
        if (flag) {
            *flag = true;
            args.erase(args.begin() + long(i));
        } else {
            ++i;
        }
    }
    if (sources.passwordStdin && sources.secretsFile == "-") {
        error = "--password-stdin and --secrets-file - both read standard input: give the password as a "
                "password= line there";
        return false;
    }
    // Each condition adds 0 or 1, so both together make 2 and are refused. A password= line in the
    // secrets file is not counted here; ReadSecrets lets the dedicated option override it.
    if (sources.passwordStdin + !sources.passwordFile.empty() > 1) {
        error = "give the password one way: --password-file or --password-stdin";
        return false;
    }
    return true;
}

// Returns false in two ways: with a message in `error`, or with `mismatch` set and `error`
// untouched. A caller has to look at `mismatch` before it prints the message.
bool ReadSecrets(const SecretSources& sources, bool needPassword, Secrets& secrets, std::ostream& err,
                 std::string& error, bool& mismatch)
{
    mismatch = false;
    if (!sources.secretsFile.empty()) {
        if (sources.secretsFile == "-") {
            if (!ReadNamedLines(std::cin, "standard input", secrets, error))
                return false;
        } else {
            std::ifstream in(sources.secretsFile);
            if (!in) {
                error = "cannot read " + sources.secretsFile;
                return false;
            }
            if (!ReadNamedLines(in, sources.secretsFile, secrets, error))
                return false;
        }
    }
    std::string line;
    if (!sources.passwordFile.empty()) {
        if (!ReadFirstLine(sources.passwordFile, line, error))
            return false;
        secrets.password = line;
    } else if (sources.passwordStdin) {
        if (!FirstLineOf(std::cin, line)) {
            error = "--password-stdin: standard input holds no line";
            return false;
        }
        secrets.password = line;
    }
    if (!sources.newPasswordFile.empty()) {
        if (!ReadFirstLine(sources.newPasswordFile, line, error))
            return false;
        secrets.newPassword = line;
    }

    const char kNoTerminal[] = ": standard input is not a terminal to ask on";
    // Tests whether a password was given, not whether it is empty, so an empty one from a file
    // does not cause a prompt.
    if (needPassword && !secrets.password) {
        // A prompt fails without a terminal and also when input ends before a line; the remark
        // about the terminal is added only in the first case.
        if (!AskHidden("Administrator password: ", line, err)) {
            error = std::string("no password: give --password-file FILE, --password-stdin or --secrets-file") +
                    (isatty(STDIN_FILENO) ? "" : " (standard input is not a terminal to ask on)");
            return false;
        }
        secrets.password = line;
    }
    if (sources.askNewPassword) {
        std::string again;
        if (!AskHidden("New password: ", line, err) || !AskHidden("New password again: ", again, err)) {
            error = std::string("--ask-new-password") + kNoTerminal;
            return false;
        }
        if (line != again) {
            mismatch = true;
            return false;
        }
        secrets.newPassword = line;
    }
    // Slots count from 0 but the prompts count from 1, as the option does.
    for (int i = 0; i < 4; ++i)
        if (sources.askWepKey[i]) {
            if (!AskHidden("WEP key " + std::to_string(i + 1) + ": ", line, err)) {
                error = std::string("--ask-wep-key") + kNoTerminal;
                return false;
            }
            secrets.wepKeys[i] = line;
        }
    if (sources.askPassphrase) {
        if (!AskHidden("Pre-shared key: ", line, err)) {
            error = std::string("--ask-passphrase") + kNoTerminal;
            return false;
        }
        secrets.passphrase = line;
    }
    return true;
}

std::string MaskedSecret() { return "********"; }

}  // namespace cli
