// NCF library: the NVCP configuration protocol client.
//
// Plain functions, one device at a time, over UDP port 3289 or over a local port.
// Every operation returns 0 or one of the NCF_ERR_* codes below. Addresses are IPv4 in
// network byte order; texts are single-byte and NUL-terminated.
//
// Thread contract: the library is not re-entrant. It keeps one set of buffers and values
// for the whole program (see NcfState.h); callers run one operation at a time.
#pragma once

#include <cstddef>
#include <cstdint>

class CPortSupport;  // port object of the ports layer

// ---- Error codes -------------------------------------------------------------------
enum : int {
    NCF_OK = 0,
    NCF_ERR_INVALID = -1,     // bad argument, settings failed validation, unknown port kind
    NCF_ERR_SOCKET = -2,      // creating the UDP socket or enabling broadcast failed
    NCF_ERR_TIMEOUT = -3,     // no acceptable reply after all sends
    NCF_ERR_SEND = -4,        // send failed or was short; port not ready
    NCF_ERR_RECEIVE = -5,     // select/recvfrom or a port read failed; bad port frame
    NCF_ERR_SHORT = -6,       // reply too short, or non-zero result word where 0 is required
    NCF_ERR_REFUSED = -7,     // the device refused a lock command or a wireless set
    NCF_ERR_PASSWORD = -8,    // password longer than 32 bytes, or rejected by the device
    NCF_ERR_PORT_INDEX = -9,  // port list index out of range
    NCF_ERR_OTHER = -255,     // another refusal; USB port listing failed
};

// Short English meaning of an error code, for command-line output and logs.
const char* NCFErrorText(int code);

constexpr int NCF_MAX_PASSWORD = 32;
constexpr int NCF_TEXT_FIELD = 256;   // location and administrator texts, terminator included
constexpr int NCF_MODEL_FIELD = 128;  // printer model name, terminator included

// ---- Records -------------------------------------------------------------------------
struct NCF_NIC_INFO {
    uint8_t abMACAddress[6];
    uint32_t dwIPAddress;  // by IP the address asked, by MAC the reply's source, by port 0xFFFFFFFF
    uint32_t dwReserved;
    char szModelName[33];
    uint16_t wHardwareVersion;
    uint16_t wSoftwareVersion;
    int32_t bWireless;
};

struct NCF_TCPIP_SETTINGS {
    uint16_t wIPMethod;  // bit 0 RARP, 1 BOOTP, 2 DHCP, 3 ping, 4 APIPA, 15 page flag; 0 read as 0x8000
    uint32_t dwIPAddress;
    uint32_t dwSubnetMask;
    uint32_t dwGateway;
    uint16_t wIPMethodCaps;
};

struct NCF_WIRELESS_SETTINGS {
    uint8_t bChannel;
    char szSSID[33];
    uint8_t bAuthentication;
    uint8_t bSecurity;      // 0 none, 1 WEP64, 2 WEP128, 3/4 pre-shared key
    uint8_t bKeyIndex;      // 1-4
    uint8_t bKeyLength;     // WEP 5/13, PSK 8-63, 0 no key given
    uint8_t abKeyData[63];  // WEP: four 15-byte slots (flag + 14 key bytes); PSK: passphrase
    uint8_t bCommMode;      // 0 ad hoc, 1 infrastructure
    int32_t bRTSEnable;
    uint16_t wRTSThreshold;
    int32_t bFragmentEnable;
    uint16_t wFragmentThreshold;
    uint8_t bTxRate;
    uint8_t bModuleParam;
    int32_t bPowerSave;
    int32_t bRoamingEnable;
    uint8_t bRoamingDensity;
    uint16_t wWirelessType;  // bit 0 register set A, bit 1 register set B
    uint8_t bCommModeCaps;
    uint8_t bDetailCaps;
    uint32_t dwTxRateCaps;
    uint16_t wChannelCaps;
    uint16_t wSecurityCapsInfra;
    uint16_t wSecurityCapsAdhoc;
    uint8_t bNICExtra;
};

struct NCF_WIFI_STATUS {
    uint8_t bLinkMode;
    uint16_t wDataRate;  // the reply's two bytes unchanged (network order)
    uint8_t bChannel;
    uint8_t bNoiseLevel;
    uint8_t bSignalLevel;
    uint8_t abBSSID[6];
    char szSSID[33];
    uint8_t bPhysicalType;
    char szExtraText[33];
    uint8_t bExtra;
};

struct NCF_IFB_STATUS {
    char szInterfaceName[33];
    uint8_t abStatus[4];
    char szPrinterModel[129];
};

// ---- Sessions ------------------------------------------------------------------------
// Every function below acts on the calling thread's current session (NcfSession.h): its
// limits, trace and last values. A thread without a session of its own uses the process's.

// ---- Tunable values --------------------------------------------------------------
int NCFGetMaxTimeout();             // seconds to wait for one reply (default 6)
int NCFSetMaxTimeout(int seconds);  // 0 restores 6
int NCFGetMaxRetry();               // sends of one request (default 2)
int NCFSetMaxRetry(int count);      // 0 restores 2

// ---- Trace -------------------------------------------------------------------------
// The library writes a fixed diagnostic trace; by default to standard output. A null
// sink discards it. Password bytes never reach the sink.
using NCFTraceSink = void (*)(const char* text, size_t length, void* context);
void NCFSetTraceSink(NCFTraceSink sink, void* context);
void NCFTraceToStdout();

// ---- Values of the session's last exchange ------------------------------------------
uint16_t NCFGetLastResult();       // result word of the last accepted reply
uint32_t NCFGetLastReplySource();  // source of the last reply accepted over UDP, network order
int NCFGetLastError();             // last errno met by the library

// ---- NIC information ----------------------------------------------------------------
int NCFGetNICInfo(uint32_t address, NCF_NIC_INFO* info);
int NCFGetNICInfoByMAC(const uint8_t* mac, uint32_t address, NCF_NIC_INFO* info);
int NCFGetNICInfoByHndl(CPortSupport* port, NCF_NIC_INFO* info);

// ---- Settings read -----------------------------------------------------------------
int NCFGetSettingsByIP(uint32_t address, NCF_TCPIP_SETTINGS* tcpip, NCF_WIRELESS_SETTINGS* wireless);
int NCFGetSettingsByMAC(const uint8_t* mac, uint32_t address, NCF_TCPIP_SETTINGS* tcpip,
                        NCF_WIRELESS_SETTINGS* wireless);
int NCFGetSettingsByHndl(CPortSupport* port, NCF_TCPIP_SETTINGS* tcpip, NCF_WIRELESS_SETTINGS* wireless);

// ---- Settings write (closes with a reset and waits 5 s) -----------------------------
int NCFSetSettingsByIP(uint32_t address, const NCF_TCPIP_SETTINGS* tcpip, const NCF_WIRELESS_SETTINGS* wireless,
                       const char* password, const char* newPassword);
int NCFSetSettingsByMAC(const uint8_t* mac, uint32_t address, const NCF_TCPIP_SETTINGS* tcpip,
                        const NCF_WIRELESS_SETTINGS* wireless, const char* password, const char* newPassword);
int NCFSetSettingsByHndl(CPortSupport* port, const NCF_TCPIP_SETTINGS* tcpip, const NCF_WIRELESS_SETTINGS* wireless,
                         const char* password, const char* newPassword);

// ---- Status queries ----------------------------------------------------------------
int NCFGetWiFiStatus(uint32_t address, NCF_WIFI_STATUS* status);
int NCFGetWiFiStatusByMAC(const uint8_t* mac, uint32_t address, NCF_WIFI_STATUS* status);
int NCFGetWiFiStatusByHndl(CPortSupport* port, NCF_WIFI_STATUS* status);
int NCFGetIFBStatusByIP(uint32_t address, NCF_IFB_STATUS* status);
int NCFGetIFBStatusByHndl(CPortSupport* port, NCF_IFB_STATUS* status);

// ---- Identity texts and maintenance ---------------------------------------------------
// Text buffers hold NCF_TEXT_FIELD bytes. Texts of 256 bytes or more (127 for the model
// name) are refused with -1 before anything is sent.
int NCFGetLocation(uint32_t address, char* text);
int NCFGetAdmin(uint32_t address, char* text);
int NCFGetLocationByHndl(CPortSupport* port, char* text);
int NCFGetAdminByHndl(CPortSupport* port, char* text);
int NCFSetLocation(uint32_t address, const char* text, const char* password);
int NCFSetAdmin(uint32_t address, const char* text, const char* password);
int NCFSetLocationByHndl(CPortSupport* port, const char* text, const char* password);
int NCFSetAdminByHndl(CPortSupport* port, const char* text, const char* password);
int NCFChangePassed(const uint8_t* mac, uint32_t address, const char* password, const char* newPassword);
int NCFChangePasswdByHndl(CPortSupport* port, const char* password, const char* newPassword);
int NCFResetFactoryDefault(uint32_t address, const char* password);
int NCFResetFactoryDefaultByMAC(const uint8_t* mac, uint32_t address, const char* password);
int NCFResetFactoryDefaultByHndl(CPortSupport* port, const char* password);
int NCFSetModelName(const uint8_t* mac, uint32_t address, const char* modelName, const uint8_t* requestMac,
                    const char* password);
