#include "protocol/NcfState.h"

#include "protocol/NcfTrace.h"

namespace ncf {

void RecordError(int code) { State().lastError = code; }

}  // namespace ncf

int NCFGetMaxTimeout()
{
    ncf::TraceName("NCFGetMaxTimeout");
    return ncf::State().maxTimeout;
}

int NCFSetMaxTimeout(int seconds)
{
    ncf::TraceName("NCFSetMaxTimeout");
    // Zero restores the default of 6 seconds; other values are stored as given.
    ncf::State().maxTimeout = seconds == 0 ? ncf::kDefaultTimeout : seconds;
    return NCF_OK;
}

int NCFGetMaxRetry()
{
    ncf::TraceName("NCFGetMaxRetry");
    return ncf::State().maxRetry;
}

int NCFSetMaxRetry(int count)
{
    ncf::TraceName("NCFSetMaxRetry");
    // Zero restores the default of 2, so it cannot be used to ask for no retries.
    ncf::State().maxRetry = count == 0 ? ncf::kDefaultRetry : count;
    return NCF_OK;
}

uint16_t NCFGetLastResult() { return ncf::State().lastResult; }
uint32_t NCFGetLastReplySource() { return ncf::State().lastReplySource; }
int NCFGetLastError() { return ncf::State().lastError; }

// Returns string literals, so the pointer stays valid and must not be freed.
const char* NCFErrorText(int code)
{
    switch (code) {
    case NCF_OK: return "success";
    case NCF_ERR_INVALID: return "invalid argument or settings";
    case NCF_ERR_SOCKET: return "cannot create the UDP socket";
    case NCF_ERR_TIMEOUT: return "no answer from the device (time-out)";
    case NCF_ERR_SEND: return "sending to the device failed";
    case NCF_ERR_RECEIVE: return "receiving from the device failed";
    case NCF_ERR_SHORT: return "the device's answer is too short or reports an error";
    case NCF_ERR_REFUSED: return "the device refused the request";
    case NCF_ERR_PASSWORD: return "the password is wrong or longer than 32 characters";
    case NCF_ERR_PORT_INDEX: return "no port with that index";
    case NCF_ERR_OTHER: return "the device or the port listing refused";
    default: return "unknown error";
    }
}
