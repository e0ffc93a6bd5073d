// The program's transmit step: the transmit dialog, run modally over the sheet with the
// sheet's request.
#pragma once

#include "editor/TransmitRequest.h"

class CPrinterList;
class CStringTable;

namespace editor {

// `table` is the main string table, `store` the device list whose selected record is the
// device and is brought up to date (neither owned). The step returns true when the dialog
// ended with OK.
TransmitStep TransmitDialogStep(const CStringTable* table, CPrinterList& store);

}  // namespace editor
