// Whose printer model name may be written: the settings sheet makes the model name editable
// only for such a record, and kestrone set takes --model-name only for such a device.
#pragma once

#include "model/PrinterInfo.h"

// An interface board (nInfoKind 4) reachable at its own address (PIF_REACHABLE) whose
// identity reply carried no extended block (PIF_NO_EXT_INFO), as the search stored it.
bool ModelNameWritable(const STPRINTER_INFO& record);
