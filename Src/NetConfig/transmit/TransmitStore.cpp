/*
 * Copies the store's selection into a transmission and writes its outcome back to the selection,
 * which must therefore not change in between.
 */
#include "transmit/TransmitStore.h"

void TakeSelectedTarget(const CPrinterList& store, TRANSMIT_TARGET& target)
{
    target.nPathType = store.m_nSelPathType.load();
    store.GetSelectedPrinter(&target.record);
}

void StoreTransmitOutcome(const CTransmitSequence& sequence, CPrinterList& store)
{
    // A run stopped after a write, before the search, also ends with -11 and marks the record.
    if (sequence.m_bConfirmed)
        store.UpdateSelectedPrinter(sequence.m_confirmed);
    else if (sequence.m_nResult == TRANSMIT_NOT_FOUND_AGAIN)
        store.MarkSelectedPrinter();
}
