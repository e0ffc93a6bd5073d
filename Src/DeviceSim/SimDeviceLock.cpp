// The configuration lock: the lock-state query and the four lock commands.
#include "DeviceSim/SimDevice.h"

namespace sim {
namespace {

constexpr uint32_t kLock = 0x00000100;
constexpr uint8_t kSubLock = 0x00;
constexpr uint8_t kSubLockAndReset = 0x01;
constexpr uint8_t kSubUnlockForMe = 0xF0;
constexpr uint8_t kSubFactoryDefault = 0xFE;
constexpr uint8_t kUnlockParameter = 25;
constexpr size_t kPasswordBlock = 11;  // MAC, sub-command, 0, parameter, length (2)
constexpr size_t kPasswordLimit = 32;

// 0 MAC, 6 whether the configuration window is open, 7-10 zero.
Bytes LockStateData(const DeviceState& state, const uint8_t mac[6])
{
    Writer w(11);
    w.PutBytes(0, mac, 6);
    w.Put8(6, state.windowOpen ? 1 : 0);
    return w.bytes();
}

// The password of a lock command; false when the block is cut short or too long.
bool CarriedPassword(const Request& r, std::string& password)
{
    // A six-character password needs 11 + 6 = 17 data bytes. Length 0 is accepted and yields an
    // empty password.
    const size_t length = r.D16(9);
    if (!r.Has(kPasswordBlock + length) || length > kPasswordLimit)
        return false;
    const Bytes bytes = r.DBytes(kPasswordBlock, length);
    password.assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace

void SimDevice::AddLockFunctions()
{
    On('Q', kLock, [this](const Request&, Answer& a) {
        a.data = LockStateData(StateLocked(), m_config.mac);
        return true;
    });

    On('S', kLock, [this](const Request& r, Answer& a) {
        if (!IsForMe(r, 0))
            return false;
        DeviceState& state = StateLocked();
        const uint8_t sub = r.D8(6);
        std::string password;
        // The password block is checked for every sub-command, so even a factory default, which
        // does not use the password, is refused when its block is malformed.
        if (!CarriedPassword(r, password)) {
            a.result = kResultRefused;
        } else if (sub == kSubUnlockForMe) {
            // The parameter is tested first: a request with both a wrong parameter and a wrong
            // password gets 0x2000, not 0x1000.
            if (r.D8(8) != kUnlockParameter)
                a.result = kResultRefused;
            else if (password != state.settings.password)
                a.result = kResultWrongPassword;
            else
                state.windowOpen = true;
        } else if (sub == kSubLock || sub == kSubLockAndReset || sub == kSubFactoryDefault) {
            if (!RefusedOutsideWindow(a)) {
                if (sub == kSubFactoryDefault) {
                    // Replaces the address too, but the device keeps its running address until the
                    // restart ends.
                    state.settings = m_factory;
                    ++state.factoryResets;
                } else {
                    state.settings.password = password;
                }
                state.windowOpen = false;
                // Only requests the restart; Handle starts it after this handler has returned its
                // answer.
                if (sub != kSubLock)
                    RestartAfterAnswerLocked();
            }
        } else {
            a.result = kResultRefused;
        }
        // A result still 0 means the command took effect, opening the window included, so refusals
        // cause no state file write.
        if (a.result == 0)
            ChangedLocked();
        // Built last, so the answer shows the window as the command left it, also when it was
        // refused.
        a.data = LockStateData(state, m_config.mac);
        return true;
    });
}

}  // namespace sim
