// The transmit dialog (resource IDD_TRANSMITTING): asks the administrator password, then
// writes the changes of one settings sheet (or the factory reset) with the transmit sequence
// on a worker thread while a second thread animates the bar, shows the result and, after a
// failure, asks the password again. The window keeps painting while the device is busy; it
// has no close box and no buttons, and Enter and Escape do nothing: it ends only with OK
// (result 0 or -11) or, when the password prompt is cancelled, with Cancel.
//
// The caller sets the inputs of m_sequence (change mask, texts, records, address or MAC,
// port name and line settings, the device's settings before the write) and runs the dialog
// with exec(). With a store, the device is the store's selected record, and the dialog brings
// it up to date (or marks it) once the transmit thread is done; without one the caller sets
// m_sequence.m_target and reads what was confirmed from m_sequence.
//
// Thread contract: the dialog and every Qt object live on the user-interface thread. The
// transmit thread uses only m_sequence (and through it the library) and sets
// m_bFinished when it is done; the progress thread only the sequence's atomics. A timer of
// the user-interface thread shows the bar's position every unit and, once m_bFinished is
// set, queues WM_TRANSMIT_DONE to the dialog, so no Qt call is made off that thread. Both
// threads end before the dialog does.
//
// Ctrl-C, SIGTERM and SIGHUP are held while a write is under way, from before the
// device's configuration window opens until it is closed: one that arrives then ends the
// program once the window is closed, not in the middle (a second one ends it at once).
#pragma once

#include <QDialog>
#include <QEvent>

#include <atomic>
#include <functional>
#include <thread>

#include "transmit/TransmitSequence.h"

class CPassword;
class CPrinterList;
class CStringTable;
class QProgressBar;
class QTimer;

// The dialog's private messages, queued to itself as events of these types.
constexpr int WM_TRANSMIT_START = 0x464;  // ask the password and start the work
constexpr int WM_TRANSMIT_DONE = 0x46E;   // the transmit thread has finished; m_nResult holds its result
QEvent::Type TransmitEventType(int message);

class CTransmitSettings : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDC_PROGRESS = 1044;

    // `store` holds the device as its selected record (not owned; null: none).
    explicit CTransmitSettings(const CStringTable* table, CPrinterList* store = nullptr, QWidget* parent = nullptr);
    ~CTransmitSettings() override;

    CTransmitSequence m_sequence;
    int m_nResult = 0;

    // Runs the password prompt; QDialog::Accepted to go on. Tests replace it.
    std::function<int(CPassword& prompt)> m_runPasswordPrompt;

    void setVisible(bool visible) override;

public slots:
    // OK and Cancel handlers that do nothing: Enter and Escape are ignored.
    void accept() override {}
    void reject() override {}

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void OnTransmitStart();
    void OnTransmitDone();
    void OnBarTimer();
    void JoinThreads();

    const CStringTable* m_pTable;
    CPrinterList* m_pStore;
    QProgressBar* m_progress;
    QTimer* m_barTimer;
    std::thread m_progressThread;
    std::thread m_transmitThread;
    CHoldSignalsDuringWrites m_signalsHeldDuringWrites;  // used by the transmit thread
    std::atomic<bool> m_shown{false};
    std::atomic<bool> m_bFinished{false};
    bool m_bInitialized = false;
};
