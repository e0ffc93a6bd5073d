// The library's two limits (wait for one reply, sends of one request) as one value, the
// limits of exchanges over the ports, and a scope that sets limits and gives the ones before
// back when it ends. All act on the calling thread's current session.
#pragma once

namespace ncf {

struct Limits {
    int waitSeconds;
    int retries;
};

// Over USB a board answers slowly and a request is sent once; over a serial line it answers
// within 3 s and a request is sent twice.
inline constexpr Limits kUsbPortLimits{15, 1};
inline constexpr Limits kComPortLimits{3, 2};
inline constexpr Limits PortLimits(bool usb) { return usb ? kUsbPortLimits : kComPortLimits; }

// The session's limits now.
Limits CurrentLimits();

class ScopedLimits {
public:
    // Keeps the limits in force, to be given back at the end of the scope.
    ScopedLimits();
    // The same, and puts `limits` in force.
    explicit ScopedLimits(Limits limits);
    ~ScopedLimits();
    ScopedLimits(const ScopedLimits&) = delete;
    ScopedLimits& operator=(const ScopedLimits&) = delete;

private:
    Limits m_before;
};

}  // namespace ncf
