// The program's transmit step: the transmit dialog, run modally over the sheet with the
// sheet's request.
#pragma once

#include "editor/TransmitRequest.h"

class CStringTable;

namespace editor {

// `table` is the main string table (not owned). The step returns true when the dialog
// ended with OK.
TransmitStep TransmitDialogStep(const CStringTable* table);

}  // namespace editor
