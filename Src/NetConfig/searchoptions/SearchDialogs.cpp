#include "searchoptions/SearchDialogs.h"

#include "searchoptions/SearchCom.h"
#include "searchoptions/SearchMethod.h"
#include "searchoptions/SearchOptions.h"
#include "searchoptions/Timeout.h"

namespace searchdialogs {

bool EditTimeout(QWidget* parent, const CStringTable* table, int& timeout)
{
    CTimeout dialog(table, parent);
    dialog.m_nTimeout = timeout;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    timeout = dialog.m_nTimeout;
    return true;
}

bool EditSearchPaths(QWidget* parent, const CStringTable* table, int& searchPaths, int unavailablePaths)
{
    CSearchMethod dialog(table, parent);
    dialog.m_nSearchPaths = searchPaths;
    dialog.m_nUnavailablePaths = unavailablePaths;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    searchPaths = dialog.m_nSearchPaths;
    return true;
}

bool EditIpSearch(QWidget* parent, const CStringTable* table, QList<SEARCH_ADDRESS>& list, bool& listSearch,
                  bool& changed)
{
    CSearchOptions dialog(table, parent);
    dialog.m_bListSearch = listSearch;
    dialog.m_pAddressList = &list;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    listSearch = dialog.m_bListSearch;
    changed = dialog.m_bChanged;
    return true;
}

bool EditSerialSearch(QWidget* parent, const CStringTable* table, COM_SETTINGS& com)
{
    CSearchCom dialog(table, parent);
    dialog.nPort = com.nPort;
    dialog.nBaudIndex = com.nBaudIndex;
    dialog.nParityIndex = com.nParityIndex;
    dialog.nFlowIndex = com.nFlowIndex;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    com = COM_SETTINGS{dialog.nPort, dialog.nBaudIndex, dialog.nParityIndex, dialog.nFlowIndex};
    return true;
}

}  // namespace searchdialogs
