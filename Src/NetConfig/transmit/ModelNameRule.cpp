/*
 * Tests a record's kind and requires both flag bits together.
 */
#include "transmit/ModelNameRule.h"

bool ModelNameWritable(const STPRINTER_INFO& record)
{
    const uint16_t both = PIF_REACHABLE | PIF_NO_EXT_INFO;
    return record.nInfoKind == INFO_KIND_IFB && (record.wFlags & both) == both;
}
