/*
 * Gives the frame its settings-sheet hook, which fills a fresh context from the frame and the
 * shared printer store at each opening.
 */
#include "app/SettingsSheetWiring.h"

#include "app/MainFrame.h"
#include "editor/OpenSettingsSheet.h"
#include "editor/TransmitDialogStep.h"
#include "model/PrinterList.h"

void ConnectSettingsSheet(CMainFrame& frame)
{
    const TransmitStep transmit = editor::TransmitDialogStep(&frame.GetStringTable(), g_printerList);
    // The frame is captured by reference and must outlive the hook; the transmit step is made once
    // and copied into each context.
    frame.Dialogs().settingsSheet = [&frame, transmit](QWidget* parent, int storeIndex) {
        editor::SETTINGS_SHEET_CONTEXT context;
        context.parent = parent;
        context.table = &frame.GetStringTable();
        context.store = &g_printerList;
        context.comSettings = &frame.Settings().m_comSettings;
        context.refreshList = [&frame](int pathType) { frame.RefreshList(pathType); };
        context.transmit = transmit;
        editor::OpenSettingsSheet(context, storeIndex);
    };
}
