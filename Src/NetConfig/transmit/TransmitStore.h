// For a front end that keeps its devices in the printer store (the window program): the
// target of a transmission taken from the store's selected record, and the store brought up
// to date with what the transmission confirmed. The sequence itself never touches a store.
//
// Thread contract: the store locks itself; call these on the thread that owns the selection.
#pragma once

#include "model/PrinterList.h"
#include "transmit/TransmitSequence.h"

// The selected record and the path it is on, into `target` (its values before the write are
// left as they are).
void TakeSelectedTarget(const CPrinterList& store, TRANSMIT_TARGET& target);

// After a run: the selected record becomes where the device was found again, or is marked
// when it was written but not found (-11); any other result leaves it as it was.
void StoreTransmitOutcome(const CTransmitSequence& sequence, CPrinterList& store);
