/*
 * Supplies the step that the settings sheet calls to write a device. Each call builds a new
 * transmit dialog, copies the request into its sequence and blocks in exec() until the dialog
 * ends, so nothing carries over between two runs.
 */
#include "editor/TransmitDialogStep.h"

#include "editor/TransmitSettings.h"
#include "toolkit/ComPortTexts.h"

namespace editor {

TransmitStep TransmitDialogStep(const CStringTable* table, CPrinterList& store)
{
    // The table pointer and the store reference are captured, not copies, so both objects must
    // outlive the returned step.
    return [table, &store](QWidget* parent, const TRANSMIT_REQUEST& request) {
        CTransmitSettings dialog(table, &store, parent);
        CTransmitSequence& s = dialog.m_sequence;
        s.m_nChangeMask = request.nChangeMask;
        s.m_strLocation = request.strLocation;
        s.m_strAdminName = request.strAdminName;
        s.m_tcpip = request.tcpip;
        s.m_wireless = request.wireless;
        s.m_dwAddress = request.dwAddress;
        s.m_pMacAddress = request.pMacAddress;
        s.m_strPortName = request.strPortName;
        s.m_pComSettings = request.pComSettings;
        s.m_strModelName = request.strModelName;
        s.m_pModelNameTarget = request.pModelNameTarget;
        s.m_target.bBeforeKnown = request.bBeforeKnown;
        s.m_target.tcpipBefore = request.tcpipBefore;
        s.m_target.wirelessBefore = request.wirelessBefore;
        if (table)
            s.m_target.comNames = kestrone::ComPortNamesFrom(*table);
        return dialog.exec() == QDialog::Accepted;
    };
}

}  // namespace editor
