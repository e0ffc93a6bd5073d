#include "model/NCFFunc.h"

#include <cstring>

#include <QByteArray>

#include "model/DeviceText.h"
#include "platform/SecretMemory.h"
#include "protocol/NcfPorts.h"

namespace {

// A text as the library takes it: single-byte in the locale's character set, held for the
// length of one call. Characters the character set cannot hold are converted the way Qt
// converts them by default.
class SingleByte {
public:
    explicit SingleByte(const QString& text) : m_bytes(text.toLocal8Bit()) {}
    ~SingleByte() { kestrone::WipeSecret(m_bytes); }  // it may have carried a password
    SingleByte(const SingleByte&) = delete;
    SingleByte& operator=(const SingleByte&) = delete;
    operator const char*() const { return m_bytes.constData(); }

private:
    QByteArray m_bytes;
};

// Gives the read function a zeroed buffer of NCF_TEXT_FIELD characters and copies the reply up to
// its first zero, or the whole buffer if there is none. A call that fails without writing
// therefore yields an empty string, and the previous content of out is replaced in either case.
template <typename Read>
int ReadBytes(std::string& out, Read read)
{
    char buffer[NCF_TEXT_FIELD] = {};
    const int rc = read(buffer);
    out.assign(buffer, strnlen(buffer, sizeof buffer));
    return rc;
}

template <typename Read>
int ReadText(QString& out, Read read)
{
    std::string bytes;
    const int rc = ReadBytes(bytes, read);
    out = kestrone::DecodeDeviceText(bytes);
    return rc;
}

// The library fills a local record, and the caller's is written only on NCF_OK, so after a failure
// it still holds its earlier values. A null status is allowed and leaves just the return code.
template <typename Read>
int ReadIfbStatus(NCF_IFB_STATUS* status, Read read)
{
    NCF_IFB_STATUS local{};
    const int rc = read(&local);
    if (rc == NCF_OK && status)
        *status = local;
    return rc;
}

}  // namespace

int CNCFFunc::GetMaxTimeout() { return NCFGetMaxTimeout(); }
int CNCFFunc::SetMaxTimeout(int seconds) { return NCFSetMaxTimeout(seconds); }
int CNCFFunc::GetMaxRetry() { return NCFGetMaxRetry(); }
int CNCFFunc::SetMaxRetry(int count) { return NCFSetMaxRetry(count); }

int CNCFFunc::GetNICInfo(uint32_t address, NCF_NIC_INFO* info) { return NCFGetNICInfo(address, info); }

int CNCFFunc::GetNICInfoByHndl(CPortSupport* port, NCF_NIC_INFO* info) { return NCFGetNICInfoByHndl(port, info); }

int CNCFFunc::GetNICInfoByMAC(const uint8_t* mac, uint32_t address, NCF_NIC_INFO* info)
{
    return NCFGetNICInfoByMAC(mac, address, info);
}

int CNCFFunc::GetWiFiStatus(const uint8_t* mac, uint32_t address, NCF_WIFI_STATUS* status)
{
    // Without a MAC address the device is asked by IP address alone.
    return mac ? NCFGetWiFiStatusByMAC(mac, address, status) : NCFGetWiFiStatus(address, status);
}

int CNCFFunc::GetWiFiStatusByHndl(CPortSupport* port, NCF_WIFI_STATUS* status)
{
    return NCFGetWiFiStatusByHndl(port, status);
}

int CNCFFunc::GetIFBStatusByIP(uint32_t address, NCF_IFB_STATUS* status)
{
    return ReadIfbStatus(status, [&](NCF_IFB_STATUS* local) { return NCFGetIFBStatusByIP(address, local); });
}

int CNCFFunc::GetIFBStatusByHndl(CPortSupport* port, NCF_IFB_STATUS* status)
{
    return ReadIfbStatus(status, [&](NCF_IFB_STATUS* local) { return NCFGetIFBStatusByHndl(port, local); });
}

int CNCFFunc::GetSettings(const uint8_t* mac, uint32_t address, NCF_TCPIP_SETTINGS* tcpip,
                          NCF_WIRELESS_SETTINGS* wireless)
{
    // Makes the same choice as GetWiFiStatus: a null MAC address leads to the call by IP address.
    return mac ? NCFGetSettingsByMAC(mac, address, tcpip, wireless) : NCFGetSettingsByIP(address, tcpip, wireless);
}

int CNCFFunc::GetSettingsByHndl(CPortSupport* port, NCF_TCPIP_SETTINGS* tcpip, NCF_WIRELESS_SETTINGS* wireless)
{
    return NCFGetSettingsByHndl(port, tcpip, wireless);
}

int CNCFFunc::SetSettings(const uint8_t* mac, uint32_t address, const NCF_TCPIP_SETTINGS* tcpip,
                          const NCF_WIRELESS_SETTINGS* wireless, const QString& password, const QString& newPassword)
{
    // Named objects, because either branch below may use them; they hold the converted passwords
    // until the method returns.
    const SingleByte pw(password), newPw(newPassword);
    return mac ? NCFSetSettingsByMAC(mac, address, tcpip, wireless, pw, newPw)
               : NCFSetSettingsByIP(address, tcpip, wireless, pw, newPw);
}

int CNCFFunc::SetSettingsByHndl(CPortSupport* port, const NCF_TCPIP_SETTINGS* tcpip,
                                const NCF_WIRELESS_SETTINGS* wireless, const QString& password,
                                const QString& newPassword)
{
    // The temporaries outlive the library call, so no named copies are needed.
    return NCFSetSettingsByHndl(port, tcpip, wireless, SingleByte(password), SingleByte(newPassword));
}

int CNCFFunc::SetLocation(uint32_t address, const QString& location, const QString& password)
{
    return NCFSetLocation(address, SingleByte(location), SingleByte(password));
}

int CNCFFunc::SetLocationByHndl(CPortSupport* port, const QString& location, const QString& password)
{
    return NCFSetLocationByHndl(port, SingleByte(location), SingleByte(password));
}

int CNCFFunc::SetAdmin(uint32_t address, const QString& admin, const QString& password)
{
    return NCFSetAdmin(address, SingleByte(admin), SingleByte(password));
}

int CNCFFunc::SetAdminByHndl(CPortSupport* port, const QString& admin, const QString& password)
{
    return NCFSetAdminByHndl(port, SingleByte(admin), SingleByte(password));
}

int CNCFFunc::GetLocation(uint32_t address, QString& location)
{
    // The lambda only binds the address; ReadText supplies the buffer and does the decoding.
    return ReadText(location, [&](char* text) { return NCFGetLocation(address, text); });
}

int CNCFFunc::GetAdmin(uint32_t address, QString& admin)
{
    return ReadText(admin, [&](char* text) { return NCFGetAdmin(address, text); });
}

// This overload leaves the bytes undecoded, for callers that need exactly what the device sent,
// including bytes the locale's character set cannot represent.
int CNCFFunc::GetLocation(uint32_t address, std::string& location)
{
    return ReadBytes(location, [&](char* text) { return NCFGetLocation(address, text); });
}

int CNCFFunc::GetAdmin(uint32_t address, std::string& admin)
{
    return ReadBytes(admin, [&](char* text) { return NCFGetAdmin(address, text); });
}

int CNCFFunc::GetLocationByHndl(CPortSupport* port, std::string& location)
{
    return ReadBytes(location, [&](char* text) { return NCFGetLocationByHndl(port, text); });
}

int CNCFFunc::GetAdminByHndl(CPortSupport* port, std::string& admin)
{
    return ReadBytes(admin, [&](char* text) { return NCFGetAdminByHndl(port, text); });
}

int CNCFFunc::GetLocationByHndl(CPortSupport* port, QString& location)
{
    return ReadText(location, [&](char* text) { return NCFGetLocationByHndl(port, text); });
}

int CNCFFunc::GetAdminByHndl(CPortSupport* port, QString& admin)
{
    return ReadText(admin, [&](char* text) { return NCFGetAdminByHndl(port, text); });
}

int CNCFFunc::ChangePasswd(const uint8_t* mac, uint32_t address, const QString& password, const QString& newPassword)
{
    // Unlike SetSettings, this passes the MAC address straight on, null or not, as there is no
    // choice between two library calls here.
    return NCFChangePassed(mac, address, SingleByte(password), SingleByte(newPassword));
}

int CNCFFunc::ChangePasswdByHndl(CPortSupport* port, const QString& password, const QString& newPassword)
{
    return NCFChangePasswdByHndl(port, SingleByte(password), SingleByte(newPassword));
}

int CNCFFunc::ResetFactoryDefault(uint32_t address, const QString& password)
{
    return NCFResetFactoryDefault(address, SingleByte(password));
}

int CNCFFunc::ResetFactoryDefaultByHndl(CPortSupport* port, const QString& password)
{
    return NCFResetFactoryDefaultByHndl(port, SingleByte(password));
}

int CNCFFunc::ResetFactoryDefaultByMAC(const uint8_t* mac, uint32_t address, const QString& password)
{
    return NCFResetFactoryDefaultByMAC(mac, address, SingleByte(password));
}

int CNCFFunc::SetModelName(const uint8_t* mac, uint32_t address, const QString& modelName, const uint8_t* requestMac,
                           const QString& password)
{
    // The two MAC addresses have the same type, so the compiler would not notice if they were
    // swapped: mac comes first, and requestMac follows the model name.
    return NCFSetModelName(mac, address, SingleByte(modelName), requestMac, SingleByte(password));
}

int CNCFFunc::ListPort(const QString& kind) { return NCFListPort(SingleByte(kind)); }

// Port names and paths are wide strings and so bypass the single-byte conversion. Both results are
// overwritten whatever the return code; if the library writes nothing, the zeroed buffers make
// them empty.
int CNCFFunc::GetPortEntry(int index, QString& name, QString& path)
{
    wchar_t nameBuffer[NCF_PORT_NAME_LENGTH + 1] = {};
    wchar_t pathBuffer[NCF_PORT_PATH_LENGTH + 1] = {};
    const int rc = NCFGetPortEntry(index, nameBuffer, pathBuffer);
    // fromWCharArray reads up to a zero, so the extra last element is forced to zero in case a
    // name or path fills its whole length.
    nameBuffer[NCF_PORT_NAME_LENGTH] = L'\0';
    pathBuffer[NCF_PORT_PATH_LENGTH] = L'\0';
    name = QString::fromWCharArray(nameBuffer);
    path = QString::fromWCharArray(pathBuffer);
    return rc;
}
