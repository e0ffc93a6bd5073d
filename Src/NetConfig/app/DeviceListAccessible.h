// What a screen reader reads of the device list (CNetConfigView): the list as a tree of one
// header row and one row per device, four cells each, as Qt presents a tree view, answered
// from the rows the list holds at the moment it is asked.
//
// A reader asks by number (a child's index, a row and a column) and may ask about a row it saw
// before the list was emptied or rebuilt under it: such a question gets no cell (nullptr, -1),
// quietly. A cell keeps its interface while its row exists; when the row goes, the reader is
// told that the cell is gone while it can still be named, and its interface is deleted.
//
// Install the factory once before the first list is made:
//   QAccessible::installFactory(DeviceListAccessibleFactory);
//
// Thread contract: user-interface thread only.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// The device list's interface for a CNetConfigView, nullptr for every other object.
QAccessibleInterface* DeviceListAccessibleFactory(const QString& className, QObject* object);
