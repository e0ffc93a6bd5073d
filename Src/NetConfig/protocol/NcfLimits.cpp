#include "protocol/NcfLimits.h"

#include "protocol/NCFLib.h"

namespace ncf {

Limits CurrentLimits() { return {NCFGetMaxTimeout(), NCFGetMaxRetry()}; }

ScopedLimits::ScopedLimits() : m_before(CurrentLimits()) {}

ScopedLimits::ScopedLimits(Limits limits) : ScopedLimits()
{
    NCFSetMaxTimeout(limits.waitSeconds);
    NCFSetMaxRetry(limits.retries);
}

ScopedLimits::~ScopedLimits()
{
    NCFSetMaxTimeout(m_before.waitSeconds);
    NCFSetMaxRetry(m_before.retries);
}

}  // namespace ncf
