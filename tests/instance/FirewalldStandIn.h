// firewalld's D-Bus interface as the probe reads it, served on a private bus of the test's
// own: a dbus-daemon started for the test (its address read from the daemon itself, stopped
// by its pid) and an object that answers the state, the default zone and the zone's settings.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusContext>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <sys/types.h>

class PrivateBus {
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // False when dbus-daemon is missing or did not report its address.
    bool Start();
    const QString& Address() const { return m_address; }

private:
    pid_t m_daemon = -1;
    QString m_address;
};

// One (port, protocol) pair of a zone's "source_ports", D-Bus type (ss).
struct FirewalldPort {
    QString port;
    QString protocol;
};
Q_DECLARE_METATYPE(FirewalldPort)
QDBusArgument& operator<<(QDBusArgument& argument, const FirewalldPort& port);
const QDBusArgument& operator>>(const QDBusArgument& argument, FirewalldPort& port);

struct FirewalldService {
    QList<FirewalldPort> ports;
    QList<FirewalldPort> sourcePorts;
};

// What the stand-in answers; tests change it between probes.
struct FirewalldState {
    QString state = QStringLiteral("RUNNING");
    QString defaultZone = QStringLiteral("public");
    QString target = QStringLiteral("default");
    QList<FirewalldPort> ports;
    QList<FirewalldPort> sourcePorts;
    QStringList protocols;
    QStringList zoneServices;                  // the zone's "services"
    QMap<QString, FirewalldService> services;  // what getServiceSettings2 knows; others fail
};

class FirewalldMainAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.fedoraproject.FirewallD1")
    Q_PROPERTY(QString state READ state)
public:
    FirewalldMainAdaptor(QObject* parent, const FirewalldState& values) : QDBusAbstractAdaptor(parent), m_values(values)
    {}
    QString state() const { return m_values.state; }
public slots:
    QString getDefaultZone() { return m_values.defaultZone; }
    QVariantMap getServiceSettings2(const QString& service);

private:
    const FirewalldState& m_values;
};

class FirewalldZoneAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.fedoraproject.FirewallD1.zone")
public:
    FirewalldZoneAdaptor(QObject* parent, const FirewalldState& values) : QDBusAbstractAdaptor(parent), m_values(values)
    {}
public slots:
    QVariantMap getZoneSettings2(const QString& zone);

private:
    const FirewalldState& m_values;
};

// The object at /org/fedoraproject/FirewallD1 with both interfaces. Qt gives the call's
// context to the registered object, not to its adaptors, so errors are replied from here.
class FirewalldStandIn : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    FirewalldStandIn();
    void ReplyInvalidArgument(const QString& text) { sendErrorReply(QDBusError::InvalidArgs, text); }
    FirewalldState values;
};
