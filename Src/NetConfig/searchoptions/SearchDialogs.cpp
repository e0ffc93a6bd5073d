#include "searchoptions/SearchDialogs.h"

#include "searchoptions/SearchCom.h"
#include "searchoptions/SearchMethod.h"
#include "searchoptions/SearchOptions.h"
#include "searchoptions/Timeout.h"

namespace searchdialogs {

bool EditTimeout(QWidget* parent, const CStringTable* table, int& timeout)
{
    CTimeout dialog(table, parent);
    dialog.Load(timeout);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    timeout = dialog.Timeout();
    return true;
}

bool EditSearchPaths(QWidget* parent, const CStringTable* table, int& searchPaths, int unavailablePaths)
{
    CSearchMethod dialog(table, parent);
    dialog.Load(searchPaths, unavailablePaths);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    searchPaths = dialog.SearchPaths();
    return true;
}

bool EditIpSearch(QWidget* parent, const CStringTable* table, QList<SEARCH_ADDRESS>& list, bool& listSearch,
                  bool& changed)
{
    CSearchOptions dialog(table, parent);
    dialog.Load({listSearch, list});
    if (dialog.exec() != QDialog::Accepted)
        return false;
    listSearch = dialog.Values().m_bListSearch;
    list = dialog.Values().m_addressList;
    changed = dialog.Changed();
    return true;
}

bool EditSerialSearch(QWidget* parent, const CStringTable* table, COM_SETTINGS& com)
{
    CSearchCom dialog(table, parent);
    dialog.Load(com);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    com = dialog.Values();
    return true;
}

}  // namespace searchdialogs
