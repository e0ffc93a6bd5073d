#include "protocol/NcfSession.h"

#include "protocol/NcfTrace.h"

namespace ncf {
namespace {

thread_local Session* t_current = nullptr;

Session& ProcessSession()
{
    static Session session;
    return session;
}

}  // namespace

Session::Session() : traceSink(StandardOutputTrace) {}

Session& CurrentSession() { return t_current ? *t_current : ProcessSession(); }

ScopedSession::ScopedSession(Session& session) : m_previous(t_current) { t_current = &session; }

ScopedSession::~ScopedSession() { t_current = m_previous; }

LibraryState& State() { return CurrentSession().state; }

}  // namespace ncf
