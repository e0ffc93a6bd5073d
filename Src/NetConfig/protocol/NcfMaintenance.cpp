// Maintenance: the password change and the factory default, both of which restart the device.
#include "protocol/NcfLock.h"
#include "protocol/NcfTrace.h"
#include "protocol/NcfTransport.h"

namespace ncf {
namespace {

// Opens the window with the current password and closes it with the new one, which is how the
// device learns the new password.
int ChangePassword(Channel channel, const char* password, const char* newPassword)
{
    // Both lengths are checked before the channel opens, so an overlong password fails without any
    // traffic to the device. This also keeps SetPasswordBlock from silently cutting the password
    // to 32 bytes.
    if (int rc = CheckPassword(password); rc != NCF_OK)
        return rc;
    if (int rc = CheckPassword(newPassword); rc != NCF_OK)
        return rc;
    if (int rc = channel.Open(); rc != NCF_OK)
        return rc;
    if (int rc = OpenConfigurationWindow(channel.target(), password); rc != NCF_OK)
        return rc;
    return LockAndReset(channel.target(), newPassword);
}

int FactoryDefault(Channel channel, const char* password)
{
    if (int rc = CheckPassword(password); rc != NCF_OK)
        return rc;
    if (int rc = channel.Open(); rc != NCF_OK)
        return rc;
    // The command below relies on this step twice: it opens the window and it stores the lock MAC
    // that goes into the command's password block.
    if (int rc = OpenConfigurationWindow(channel.target(), password); rc != NCF_OK)
        return rc;
    // Carries the same password that opened the window; no new one is involved.
    return ResetFactoryDefaultCommand(channel.target(), password);
}

}  // namespace
}  // namespace ncf

using ncf::Channel;

int NCFChangePassed(const uint8_t* mac, uint32_t address, const char* password, const char* newPassword)
{
    ncf::TraceName("NCFChangePassed");
    // A broadcast-enabled socket whether or not a MAC filter is given.
    return ncf::ChangePassword(Channel(address, mac, nullptr, true), password, newPassword);
}

int NCFChangePasswdByHndl(CPortSupport* port, const char* password, const char* newPassword)
{
    ncf::TraceName("NCFChangePasswdByHndl");
    // A null port is refused before a channel is made from it.
    return port ? ncf::ChangePassword(Channel::ByPort(port), password, newPassword) : NCF_ERR_INVALID;
}

int NCFResetFactoryDefault(uint32_t address, const char* password)
{
    ncf::TraceName("NCFResetFactoryDefault");
    return ncf::FactoryDefault(Channel::ByIP(address), password);
}

int NCFResetFactoryDefaultByMAC(const uint8_t* mac, uint32_t address, const char* password)
{
    ncf::TraceName("NCFResetFactoryDefault");
    // Unlike NCFChangePassed, which also works without a MAC filter, this call requires the MAC.
    return mac ? ncf::FactoryDefault(Channel::ByMAC(mac, address), password) : NCF_ERR_INVALID;
}

int NCFResetFactoryDefaultByHndl(CPortSupport* port, const char* password)
{
    ncf::TraceName("NCFResetFactoryDefaultByHndl");
    return port ? ncf::FactoryDefault(Channel::ByPort(port), password) : NCF_ERR_INVALID;
}
