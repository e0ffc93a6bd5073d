// Identity texts: location, administrator name and the printer model name.
#include <cstring>

#include "protocol/NcfFrame.h"
#include "protocol/NcfLock.h"
#include "protocol/NcfState.h"
#include "protocol/NcfTrace.h"
#include "protocol/NcfTransport.h"

namespace ncf {
namespace {

constexpr size_t kMaxText = NCF_TEXT_FIELD - 1;    // 255 bytes and the terminator
constexpr size_t kMaxModel = NCF_MODEL_FIELD - 1;  // 127 bytes and the terminator

// text must have room for NCF_TEXT_FIELD bytes, since the copy fills the whole field whatever the
// length of the reply.
int GetText(Channel channel, uint32_t function, char* text)
{
    if (!text)
        return NCF_ERR_INVALID;
    // Emptied first, so a caller that gets an error from here on holds an empty string.
    text[0] = '\0';
    if (int rc = channel.Open(); rc != NCF_OK)
        return rc;
    const int length = BuildRequest('Q', function, 0);
    const int received = SendRecv(channel.target(), length, -1);
    if (received < 0)
        return received;
    // Whatever the device sends is copied; bytes it did not send are zero, and the last
    // byte stays a terminator so a device that fills all 256 bytes cannot unbound the text.
    ReplyData().Copy(0, NCF_TEXT_FIELD, text);
    text[NCF_TEXT_FIELD - 1] = '\0';
    return NCF_OK;
}

// Refuses a text that does not fit its field with its terminator.
int CheckTextLength(const char* text, size_t limit)
{
    // A null text passes. The scan stops at limit + 1 bytes, enough to tell a fit from an overrun:
    // with a limit of 255, 255 bytes pass and 256 are refused.
    return text && strnlen(text, limit + 1) > limit ? NCF_ERR_INVALID : NCF_OK;
}

// Works in a fixed order: checks, channel, configuration window, set request, Lock. The password
// and the text are checked before the channel opens, so a bad argument fails before the window is
// touched.
int SetText(Channel channel, uint32_t function, const char* text, const char* password)
{
    if (int rc = CheckPassword(password); rc != NCF_OK)
        return rc;
    if (int rc = CheckTextLength(text, kMaxText); rc != NCF_OK)
        return rc;
    if (int rc = channel.Open(); rc != NCF_OK)
        return rc;
    const Target& target = channel.target();
    if (int rc = OpenConfigurationWindow(target, password); rc != NCF_OK)
        return rc;
    const int length = BuildRequest('S', function, NCF_TEXT_FIELD);
    // The request carries the 256-byte field whatever the text's length; just the text's own bytes
    // are put in, without the terminator. A null text adds nothing, which leaves the field as
    // BuildRequest made it.
    if (text)
        RequestData(NCF_TEXT_FIELD).Bytes(0, text, strlen(text));
    const int received = SendRecv(target, length, -1);
    if (received < 0)
        return received;
    // A reply with a non-zero result word is reported with the same code as a short one.
    if (State().lastResult != 0)
        return NCF_ERR_SHORT;
    // Ends with Lock alone: unlike the settings write, there is no LockAndReset and no wait here.
    return Lock(target, password);
}

// Keeps a null pointer away from the %s formats, where it would be undefined behaviour.
const char* Printable(const char* text) { return text ? text : ""; }

}  // namespace
}  // namespace ncf

using ncf::Channel;

int NCFGetLocation(uint32_t address, char* text)
{
    ncf::TraceName("NCFGetLocation");
    return ncf::GetText(Channel::ByIP(address), ncf::FN_LOCATION, text);
}

int NCFGetAdmin(uint32_t address, char* text)
{
    ncf::TraceName("NCFGetAdmin");
    return ncf::GetText(Channel::ByIP(address), ncf::FN_ADMIN, text);
}

int NCFGetLocationByHndl(CPortSupport* port, char* text)
{
    ncf::TraceName("NCFGetLocationByHndl");
    return port ? ncf::GetText(Channel::ByPort(port), ncf::FN_LOCATION, text) : NCF_ERR_INVALID;
}

int NCFGetAdminByHndl(CPortSupport* port, char* text)
{
    ncf::TraceName("NCFGetAdminByHndl");
    return port ? ncf::GetText(Channel::ByPort(port), ncf::FN_ADMIN, text) : NCF_ERR_INVALID;
}

int NCFSetLocation(uint32_t address, const char* text, const char* password)
{
    // The text is not checked yet at this point; the precision limits it to 255 bytes, so even an
    // overlong text fits Trace's 512-byte line. The password is not traced.
    ncf::Trace("\n NCFSetLocation(%.255s)\n", ncf::Printable(text));
    return ncf::SetText(Channel::ByIP(address), ncf::FN_LOCATION, text, password);
}

int NCFSetAdmin(uint32_t address, const char* text, const char* password)
{
    ncf::Trace("\n NCFSetAdmin(%.255s)\n", ncf::Printable(text));
    return ncf::SetText(Channel::ByIP(address), ncf::FN_ADMIN, text, password);
}

int NCFSetLocationByHndl(CPortSupport* port, const char* text, const char* password)
{
    ncf::Trace("\n NCFSetLocationByHndl(%.255s)\n", ncf::Printable(text));
    return port ? ncf::SetText(Channel::ByPort(port), ncf::FN_LOCATION, text, password) : NCF_ERR_INVALID;
}

int NCFSetAdminByHndl(CPortSupport* port, const char* text, const char* password)
{
    ncf::Trace("\n NCFSetAdminByHndl(%.255s)\n", ncf::Printable(text));
    return port ? ncf::SetText(Channel::ByPort(port), ncf::FN_ADMIN, text, password) : NCF_ERR_INVALID;
}

int NCFSetModelName(const uint8_t* mac, uint32_t address, const char* modelName, const uint8_t* requestMac,
                    const char* password)
{
    ncf::TraceName("NCFSetModelName");
    if (int rc = ncf::CheckPassword(password); rc != NCF_OK)
        return rc;
    // requestMac goes into the request and is required; mac selects the channel and may be null.
    if (!requestMac || ncf::CheckTextLength(modelName, ncf::kMaxModel) != NCF_OK)
        return NCF_ERR_INVALID;
    Channel channel(address, mac, nullptr, mac != nullptr);
    if (int rc = channel.Open(); rc != NCF_OK)
        return rc;
    const ncf::Target& target = channel.target();
    if (int rc = ncf::OpenConfigurationWindow(target, password); rc != NCF_OK)
        return rc;
    const int length = ncf::BuildRequest('S', ncf::FN_IFB_INFO, 134);
    // 134 bytes are the six of requestMac and a 128-byte name field; the 127-byte limit leaves at
    // least one byte for the terminator.
    ncf::ByteWriter data = ncf::RequestData(134);
    data.Bytes(0, requestMac, 6);
    if (modelName)
        data.Bytes(6, modelName, strlen(modelName));
    const int received = ncf::SendRecv(target, length, -1);
    if (received < 0)
        return received;
    if (ncf::State().lastResult != 0)
        return NCF_ERR_SHORT;
    return ncf::Lock(target, password);
}
