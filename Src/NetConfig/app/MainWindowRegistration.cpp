#include "app/MainWindowRegistration.h"

#include <QCoreApplication>

#include <iterator>

#include "app/UpdateDeviceListEvent.h"
#include "model/PrinterList.h"
#include "toolkit/StringTable.h"

CMainWindowRegistration::CMainWindowRegistration(const CStringTable& table, QObject* frame, CPrinterList& store)
    : m_table(table), m_frame(frame), m_store(store)
{}

CMainWindowRegistration::~CMainWindowRegistration() { Unregister(); }

void CMainWindowRegistration::Register()
{
    m_store.SetWindowLink(this);
    m_bRegistered = true;
}

void CMainWindowRegistration::Unregister()
{
    if (!m_bRegistered)
        return;
    if (m_store.WindowLink() == this)
        m_store.SetWindowLink(nullptr);
    m_bRegistered = false;
}

QString CMainWindowRegistration::GetString(int id) const
{
    std::shared_lock lock(m_tableLock);
    return m_table.GetString(id);
}

void CMainWindowRegistration::PostUpdateDeviceList(int pathType)
{
    // One device after another would otherwise queue one full refresh each, which the
    // user-interface thread works through long after the last one arrived.
    if (pathType >= 0 && pathType < int(std::size(m_bUpdatePending)) &&
        m_bUpdatePending[pathType].exchange(true, std::memory_order_acq_rel))
        return;
    // The frame outlives every worker (it unregisters only after its searches are deleted),
    // so m_frame is valid here; the event is handled on the frame's thread.
    QCoreApplication::postEvent(m_frame, new CUpdateDeviceListEvent(pathType));
}

void CMainWindowRegistration::UpdateHandled(int pathType)
{
    // Cleared before the store is read: a device stored after this posts again.
    if (pathType >= 0 && pathType < int(std::size(m_bUpdatePending)))
        m_bUpdatePending[pathType].store(false, std::memory_order_release);
}
