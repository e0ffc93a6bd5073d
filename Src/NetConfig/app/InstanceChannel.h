// The channel through which a second copy of the program asks the first to raise its main
// window, where no window can be found by its title (Wayland). The first copy listens on a
// local socket "<name>.socket" in the user's private runtime folder
// (platform::PrivateRuntimeFolder); a second copy connects, sends the one request there is and
// waits briefly for the answer.
//
// Wire: the client writes "raise\n", or "raise TOKEN\n" with the activation token it was started
// with (xdg-activation on Wayland: the compositor lets the first copy take the focus with it);
// the server answers "ok\n" and closes. Anything else, a token that is not 1 to
// kMaxActivationTokenBytes printable ASCII characters without spaces, more than one line, or
// nothing within kRequestTimeoutMs, and the server closes the connection without a word. Both ends accept only a peer of their own user (SO_PEERCRED), and both use
// the folder only when it is private (owned by the user, writable by nobody else); the socket
// file itself is made accessible to the user only.
//
// Thread: the user-interface thread (a QObject with its event loop); RequestRaise blocks for
// at most its timeout and is meant for a second copy's start-up, before it has any window.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

class QLocalSocket;

class CInstanceChannel : public QObject {
    Q_OBJECT
public:
    static constexpr int kRequestTimeoutMs = 2000;
    static constexpr int kMaxActivationTokenBytes = 255;

    // name: the executable's base name ("KestroneCfg"). folder: where the socket lives; empty
    // means platform::PrivateRuntimeFolder().
    explicit CInstanceChannel(const QString& name, const QString& folder = {}, QObject* parent = nullptr);
    ~CInstanceChannel() override;

    // First copy: starts listening. Call it only while holding the program's instance lock: a
    // socket file left by a copy that crashed is then known to be stale and is replaced. False
    // when the folder is missing or not private, or the socket cannot be made.
    bool Listen();
    bool IsListening() const { return m_server.isListening(); }

    // Second copy: asks the copy listening on `name` in `folder` (empty: the private runtime
    // folder) to raise its window, handing on activationToken when it is one (else none).
    // True when it acknowledged within timeoutMs; false when nobody listens, the folder is
    // not private, the listener belongs to another user, or it did not answer in time.
    static bool RequestRaise(const QString& name, const QString& activationToken = {}, const QString& folder = {},
                             int timeoutMs = kRequestTimeoutMs);

    // 1 to kMaxActivationTokenBytes characters from '!' to '~'.
    static bool IsActivationToken(const QString& token);

    // The socket's full path (empty when there is no usable folder).
    QString SocketPath() const { return m_path; }
    static QString SocketPathFor(const QString& name, const QString& folder = {});

    // True when the process at the other end of the connected local socket fd runs as this
    // process's effective user.
    static bool PeerIsSameUser(int socketFd);

signals:
    // A second copy of the same user asked this one to show its main window; activationToken
    // is the token it handed on, or empty.
    void raiseRequested(const QString& activationToken);

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    QString m_folder;
    QString m_path;
    QLocalServer m_server;
};
