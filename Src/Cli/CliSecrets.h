// Passwords, WEP keys and passphrases for kestrone set, reset and passwd. They never come
// from the command line, which other users can read (ps, /proc/PID/cmdline) and which shells
// keep in their history: they are asked on the terminal without echo, or read from a file
// or from standard input.
//
//   --password-file FILE      the current password is the file's first line
//   --password-stdin          the current password is the first line of standard input
//   --new-password-file FILE  the new password is the file's first line
//   --secrets-file FILE       named lines, FILE "-" for standard input:
//                               password=...   new-password=...   passphrase=...
//                               wep-key1=... to wep-key4=...
//                             (empty lines and lines starting with # are skipped)
//   --ask-new-password        ask the new password on the terminal, twice
//   --ask-wep-key N           ask WEP key N (1-4) on the terminal
//   --ask-passphrase          ask the pre-shared key on the terminal
//
// Without a source for the current password it is asked on the terminal when standard
// input is one. A line's end (LF or CR LF) is not part of the secret. A secret file, and
// what standard input gives, holds at most 4 KiB; a file that its group or other users
// may read is used with a warning, as ssh warns of such a key. The process is made
// non-dumpable before the first secret is read, and every buffer a secret passed through
// on its way in is wiped.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace cli {

struct SecretSources {
    std::string passwordFile;
    bool passwordStdin = false;
    std::string newPasswordFile;
    std::string secretsFile;  // "-": standard input
    bool askNewPassword = false;
    bool askWepKey[4] = {};
    bool askPassphrase = false;
};

// Wipes the secrets when it goes.
struct Secrets {
    Secrets() = default;
    Secrets(const Secrets&) = default;
    Secrets& operator=(const Secrets&) = default;
    ~Secrets();

    std::optional<std::string> password;
    std::optional<std::string> newPassword;
    std::optional<std::string> passphrase;
    std::optional<std::string> wepKeys[4];
};

// Takes the secret options out of `args`. An option that would carry a secret in argv
// (--password, --new-password=..., --wep-key1, --passphrase, ...) is refused with a message
// that says how to pass it instead. False with a one-line message in `error`.
bool TakeSecretOptions(std::vector<std::string>& args, SecretSources& sources, std::string& error);

// The options of `sources` that read standard input ("--password-stdin", "--secrets-file -", ...).
std::vector<std::string> StandardInputReaders(const SecretSources& sources);

// Reads the secrets from their sources; `needPassword` asks for the current password when
// no source gives it. Prompts go to `err` (the terminal's standard error). The new password
// asked on the terminal must be typed twice alike (else `mismatch` is set).
bool ReadSecrets(const SecretSources& sources, bool needPassword, Secrets& secrets, std::ostream& err,
                 std::string& error, bool& mismatch);

// The warning for a file of secrets that other users than its owner may read.
std::string SharedSecretFileWarning(const std::string& path);

// What a secret is shown as: the same run of bullets whatever it is, so not even its
// length shows.
std::string MaskedSecret();

}  // namespace cli
