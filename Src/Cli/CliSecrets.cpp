/*
 * Gathers passwords, WEP keys and the passphrase from files, standard input or the terminal.
 * TakeSecretOptions comes first: it moves the options out of the arguments into a SecretSources
 * and rejects combinations that cannot work. ReadSecrets then goes through those sources in a
 * fixed order, the secrets file first, then the password files or standard input, and the terminal
 * prompts last. A later source replaces the value of an earlier one, which is wiped first. The
 * readers share one size limit, kSecretFileLimit.
 */
#include "Cli/CliSecrets.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string_view>

#include "Cli/BoundedFile.h"
#include "Cli/CliOptions.h"
#include "Cli/InputFile.h"
#include "platform/SecretMemory.h"
#include "platform/TerminalText.h"

namespace cli {
namespace {

using kestrone::WipeSecret;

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

// Parses named lines from `text` in place (no copy of a line is made, only of the values
// taken).
bool ReadNamedLines(const std::string& text, const std::string& name, Secrets& secrets, std::string& error)
{
    // Blank and comment lines are counted too, so the number in a message is the line's place in
    // the file.
    int number = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        // A last line without a line feed ends at the end of the text; `at` then passes the size
        // and the loop stops.
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + at, end - at);
        at = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#')
            continue;
        const auto equals = line.find('=');
        // Only the first "=" splits the line, so "password=a=b" gives the value "a=b". Without any
        // "=" the key is the whole line: a bare "password" does find its field here, and the npos
        // test below is what rejects it.
        const std::string_view key = line.substr(0, equals);
        std::optional<std::string>* into = nullptr;
        // Names must match exactly, without blanks around them. "wep-key3" has 8 characters and
        // ends in '3', so it fills wepKeys[2]; "wep-key5" matches nothing and is an error.
        if (key == "password")
            into = &secrets.password;
        else if (key == "new-password")
            into = &secrets.newPassword;
        else if (key == "passphrase")
            into = &secrets.passphrase;
        else if (key.size() == 8 && key.substr(0, 7) == "wep-key" && key[7] >= '1' && key[7] <= '4')
            into = &secrets.wepKeys[key[7] - '1'];
        if (!into || equals == std::string_view::npos) {
            // The line itself may be a secret: name only its number.
            error = name + " line " + std::to_string(number) +
                    ": expected password=, new-password=, passphrase= or wep-key1= to wep-key4=";
            return false;
        }
        // When a name comes twice the last line wins, and the earlier value is wiped before the
        // assignment can release its buffer.
        if (*into)
            WipeSecret(**into);
        *into = std::string(line.substr(equals + 1));
    }
    return true;
}

// A file of secrets, whole; a warning on `err` when other users may read it.
bool ReadSecretFile(const std::string& path, std::string& text, std::ostream& err, std::string& error)
{
    bool othersMayRead = false;
    if (!ReadInputFile(path, kSecretFileLimit, text, error, &othersMayRead))
        return false;
    // Reading has already succeeded here; wide permissions bring a warning but do not refuse the
    // file.
    if (othersMayRead)
        err << SharedSecretFileWarning(path) << '\n';
    return true;
}

// The first line of a secret file.
bool ReadFirstLine(const std::string& path, std::string& line, std::ostream& err, std::string& error)
{
    kestrone::WipedString text;
    if (!ReadSecretFile(path, text.value, err, error))
        return false;
    const size_t end = text.value.find('\n');
    // Only a file without a single byte is refused. One that starts with a line feed has an empty
    // first line, which is taken as an empty secret.
    if (text.value.empty()) {
        error = "cannot read " + InputName(path) + ": it is empty";
        return false;
    }
    WipeSecret(line);
    // Without a line feed `end` is npos, and assign then takes the whole text.
    line.assign(text.value, 0, end);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

// Takes one line from the stream. When it returns false with `error` untouched, no line was there
// and the caller supplies the message; only a line over the limit is explained here.
bool FirstLineOf(std::istream& in, std::string& line, std::string& error)
{
    bool tooLong = false;
    if (ReadBoundedLine(in, kSecretFileLimit, line, tooLong))
        return true;
    if (tooLong)
        error = "a line of standard input is longer than " + LimitText(kSecretFileLimit);
    return false;
}

// Asks on the terminal with echo off; false when standard input is not a terminal.
bool AskHidden(const std::string& prompt, std::string& answer, std::ostream& err, std::string& error)
{
    // `error` stays as it was, which lets each caller name the option that needed a terminal.
    if (!isatty(STDIN_FILENO))
        return false;
    termios saved{};
    // If the settings cannot be read, the prompt still runs but they are neither changed nor put
    // back.
    const bool haveTerminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (haveTerminal) {
        termios quiet = saved;
        quiet.c_lflag &= tcflag_t(~ECHO);
        quiet.c_lflag |= ECHONL;  // the user still sees the line end
        // TCSAFLUSH also drops input typed before this point, so that keys pressed ahead of the
        // prompt do not become part of the answer.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    err << prompt << std::flush;
    const bool got = FirstLineOf(std::cin, answer, error);
    // Put back whether or not a line was read, since the terminal keeps its settings after the
    // program ends.
    if (haveTerminal)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    return got;
}

}  // namespace

bool TakeSecretOptions(std::vector<std::string>& args, SecretSources& sources, std::string& error)
{
    for (const std::string& a : args)
        for (const Refused& r : kRefused) {
            const std::string option = r.option;
            // Matches the bare option or the option followed by "=". "--password-file" is neither
            // "--password" nor does it start with "--password=", so the permitted options pass.
            if (a == option || a.rfind(option + "=", 0) == 0) {
                error = option +
                        " would put a secret on the command line, where other users and the shell's "
                        "history can read it: use " +
                        r.instead;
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
    // The option may be repeated, and each round takes one occurrence until none is left.
    // "--ask-wep-key 2 --ask-wep-key 4" sets askWepKey[1] and askWepKey[3].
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
    // The end is worked out anew each round because erase shortens `args`. After an erase `i`
    // stays put, as the next argument has moved into its place.
    for (size_t i = 0; i < OptionsEnd(args);) {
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
    // Tested ahead of the general check at the end, so that the user is told about the password=
    // line instead.
    if (sources.passwordStdin && sources.secretsFile == "-") {
        error = "--password-stdin and --secrets-file - both read standard input: give the password as a "
                "password= line there";
        return false;
    }
    // The two conditions add up as 0 or 1 each, so the sum exceeds 1 only when both are given. A
    // secrets file is not counted: its password= line may stand beside either option and is then
    // replaced.
    if (sources.passwordStdin + !sources.passwordFile.empty() > 1) {
        error = "give the password one way: --password-file or --password-stdin";
        return false;
    }
    return OneReaderOfStandardInput(StandardInputReaders(sources), error);
}

// Each entry is the option as the user would type it, ready to be quoted in a message.
std::vector<std::string> StandardInputReaders(const SecretSources& sources)
{
    std::vector<std::string> readers;
    if (sources.passwordStdin)
        readers.push_back("--password-stdin");
    for (const auto& [option, path] : {std::pair{"--password-file", &sources.passwordFile},
                                       std::pair{"--new-password-file", &sources.newPasswordFile},
                                       std::pair{"--secrets-file", &sources.secretsFile}})
        if (IsStandardInput(*path))
            readers.push_back(std::string(option) + " -");
    return readers;
}

// `error` must be empty on entry, because the branches below add their own message only when it
// still is. Two new passwords that differ return false with `mismatch` set and no message, so the
// caller has to look at both. Secrets read before a failure stay in `secrets` until its destructor
// wipes them.
bool ReadSecrets(const SecretSources& sources, bool needPassword, Secrets& secrets, std::ostream& err,
                 std::string& error, bool& mismatch)
{
    mismatch = false;
    // Before the first secret is in memory.
    kestrone::KeepSecretsOutOfDumps();
    // Standard input unbuffered: what it gives goes straight into the buffers here, which
    // are wiped, and leaves no copy in the C library's buffer. Nothing has read it before.
    setvbuf(stdin, nullptr, _IONBF, 0);
    kestrone::WipedString text, line, again;
    if (!sources.secretsFile.empty()) {
        const bool standardInput = sources.secretsFile == "-";
        const std::string name = standardInput ? "standard input" : sources.secretsFile;
        if (!(standardInput ? ReadBoundedStream(std::cin, name, kSecretFileLimit, text.value, error)
                            : ReadSecretFile(sources.secretsFile, text.value, err, error)) ||
            !ReadNamedLines(text.value, name, secrets, error))
            return false;
    }
    // Moves `line` into a field, wiping the field's former value first, and clears `line` for the
    // next source.
    auto take = [&](std::optional<std::string>& into) {
        if (into)
            WipeSecret(*into);
        into = std::move(line.value);
        WipeSecret(line.value);  // what a short string's own buffer kept
    };
    // Runs after the secrets file, so a password from here replaces its password= line.
    if (!sources.passwordFile.empty()) {
        if (!ReadFirstLine(sources.passwordFile, line.value, err, error))
            return false;
        take(secrets.password);
    } else if (sources.passwordStdin) {
        if (!FirstLineOf(std::cin, line.value, error)) {
            if (error.empty())
                error = "--password-stdin: standard input holds no line";
            return false;
        }
        take(secrets.password);
    }
    if (!sources.newPasswordFile.empty()) {
        if (!ReadFirstLine(sources.newPasswordFile, line.value, err, error))
            return false;
        take(secrets.newPassword);
    }

    const char kNoTerminal[] = ": standard input is not a terminal to ask on";
    // An empty password that a source did give counts as given and brings no prompt; only an unset
    // one is asked for.
    if (needPassword && !secrets.password) {
        if (!AskHidden("Administrator password: ", line.value, err, error)) {
            // AskHidden also fails on a terminal when the input ends without a line, so isatty is
            // asked again to add the hint about the terminal only where it applies.
            if (error.empty())
                error = std::string("no password: give --password-file FILE, --password-stdin or --secrets-file") +
                        (isatty(STDIN_FILENO) ? "" : " (standard input is not a terminal to ask on)");
            return false;
        }
        take(secrets.password);
    }
    if (sources.askNewPassword) {
        if (!AskHidden("New password: ", line.value, err, error) ||
            !AskHidden("New password again: ", again.value, err, error)) {
            if (error.empty())
                error = std::string("--ask-new-password") + kNoTerminal;
            return false;
        }
        // Compared before `take`, so a mistyped password never reaches `secrets`.
        if (line.value != again.value) {
            mismatch = true;
            return false;
        }
        take(secrets.newPassword);
    }
    // Index 0 is WEP key 1, hence the i + 1 in the prompt.
    for (int i = 0; i < 4; ++i)
        if (sources.askWepKey[i]) {
            if (!AskHidden("WEP key " + std::to_string(i + 1) + ": ", line.value, err, error)) {
                if (error.empty())
                    error = std::string("--ask-wep-key") + kNoTerminal;
                return false;
            }
            take(secrets.wepKeys[i]);
        }
    if (sources.askPassphrase) {
        if (!AskHidden("Pre-shared key: ", line.value, err, error)) {
            if (error.empty())
                error = std::string("--ask-passphrase") + kNoTerminal;
            return false;
        }
        take(secrets.passphrase);
    }
    return true;
}

std::string SharedSecretFileWarning(const std::string& path)
{
    return "kestrone: warning: " + platform::TerminalText(path) +
           " can be read by other users than its owner: a file of secrets should be readable by its owner only "
           "(chmod go-rwx)";
}

// The fields are listed by hand: a new secret added to the struct has to be added here too, or it
// is released without being wiped.
Secrets::~Secrets()
{
    for (std::optional<std::string>* secret :
         {&password, &newPassword, &passphrase, &wepKeys[0], &wepKeys[1], &wepKeys[2], &wepKeys[3]})
        if (*secret)
            WipeSecret(**secret);
}

std::string MaskedSecret() { return "********"; }

}  // namespace cli
