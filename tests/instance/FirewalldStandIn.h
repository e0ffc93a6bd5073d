// firewalld's D-Bus interface as the probe reads it, served on a private bus of the test's
// own: a dbus-daemon started for the test (its address read from the daemon itself, stopped
// by its pid) and an object that answers the state, the default zone and the zone's settings.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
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

// What the stand-in answers; tests change it between probes.
struct FirewalldState {
    QString state = QStringLiteral("RUNNING");
    QString defaultZone = QStringLiteral("public");
    QString target = QStringLiteral("default");
    QList<FirewalldPort> sourcePorts;
    QStringList protocols;
};

class FirewalldMainAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.fedoraproject.FirewallD1")
    Q_PROPERTY(QString state READ state)
public:
    FirewalldMainAdaptor(QObject* parent, const FirewalldState& values) : QDBusAbstractAdaptor(parent), m_values(values) {}
    QString state() const { return m_values.state; }
public slots:
    QString getDefaultZone() { return m_values.defaultZone; }

private:
    const FirewalldState& m_values;
};

class FirewalldZoneAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.fedoraproject.FirewallD1.zone")
public:
    FirewalldZoneAdaptor(QObject* parent, const FirewalldState& values) : QDBusAbstractAdaptor(parent), m_values(values) {}
public slots:
    QVariantMap getZoneSettings2(const QString& zone);

private:
    const FirewalldState& m_values;
};

// The object at /org/fedoraproject/FirewallD1 with both interfaces.
class FirewalldStandIn : public QObject {
    Q_OBJECT
public:
    FirewalldStandIn();
    FirewalldState values;
};
