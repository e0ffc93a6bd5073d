/*
 * Drives a write through two events that the dialog posts to itself. The first showing queues
 * WM_TRANSMIT_START, whose handler asks for the password and starts the two threads. The bar timer
 * watches m_bFinished and then queues WM_TRANSMIT_DONE, whose handler joins the threads, updates
 * the store and shows the result. A failure other than TRANSMIT_NOT_FOUND_AGAIN queues the start
 * again, so the cycle ends with success, with that result or with a cancelled prompt.
 */
#include "editor/TransmitSettings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include "editor/PasswordDialogs.h"
#include "editor/UnverifiedSettings.h"
#include "model/MainWindowLink.h"
#include "model/PrinterList.h"
#include "toolkit/ControlIds.h"
#include "toolkit/MessageBox.h"
#include "toolkit/StringFormat.h"
#include "toolkit/StringTable.h"
#include "toolkit/WindowCaptions.h"
#include "transmit/TransmitStore.h"

namespace {

// The device is back but does not report every value written (the settings, named).
constexpr int kUnverifiedEntry = 20062;

QLabel* Static(int id, QWidget* parent)
{
    auto* label = new QLabel(parent);
    kestrone::SetControlId(label, id);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// Qt reserves the types below QEvent::User (1000) for itself. WM_TRANSMIT_START, 0x464 or 1124,
// becomes type 2124.
QEvent::Type TransmitEventType(int message) { return QEvent::Type(QEvent::User + message); }

CTransmitSettings::CTransmitSettings(const CStringTable* table, CPrinterList* store, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_pTable(table), m_pStore(store)
{
    auto* group = new QGroupBox(this);
    m_progress = new QProgressBar(group);
    kestrone::SetControlId(m_progress, IDC_PROGRESS);
    m_progress->setTextVisible(false);
    auto* bar = new QHBoxLayout;
    bar->addWidget(Static(1149, group));
    bar->addWidget(m_progress, 1);
    bar->addWidget(Static(1150, group));
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(Static(1146, group));
    inner->addWidget(Static(1147, group));
    inner->addWidget(Static(1148, group));
    inner->addLayout(bar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    setMinimumWidth(360);
    m_barTimer = new QTimer(this);
    m_barTimer->setInterval(100);  // one unit of the bar
    connect(m_barTimer, &QTimer::timeout, this, &CTransmitSettings::OnBarTimer);
    m_runPasswordPrompt = [](CPassword& prompt) { return prompt.exec(); };
    // Reads the atomic m_shown instead of asking the widget, so the sequence can call this from a
    // worker thread.
    m_sequence.m_isShown = [this] { return m_shown.load(); };
    m_sequence.m_pSignals = &m_signalsHeldDuringWrites;
}

// Destroying a std::thread that is still joinable terminates the program, and both threads use
// m_sequence, so they must end before the members go.
CTransmitSettings::~CTransmitSettings() { JoinThreads(); }

// Only the first showing queues the start. It is posted, not called, so the password prompt opens
// from the event loop once this call has returned.
void CTransmitSettings::setVisible(bool visible)
{
    if (visible && !m_bInitialized) {
        m_bInitialized = true;
        kestrone::CaptionWindow(this, m_pTable, QStringLiteral("IDD_TRANSMITTING"));
        QCoreApplication::postEvent(this, new QEvent(TransmitEventType(WM_TRANSMIT_START)));
    }
    QDialog::setVisible(visible);
    m_shown = visible;
}

bool CTransmitSettings::event(QEvent* e)
{
    if (e->type() == TransmitEventType(WM_TRANSMIT_START)) {
        OnTransmitStart();
        return true;
    }
    if (e->type() == TransmitEventType(WM_TRANSMIT_DONE)) {
        OnTransmitDone();
        return true;
    }
    return QDialog::event(e);
}

// A close request from the window system is refused too, since the threads may be running.
void CTransmitSettings::closeEvent(QCloseEvent* e) { e->ignore(); }

// Runs for the first attempt and again after a failure. The earlier threads must have been joined
// by then, because assigning to a joinable std::thread terminates the program; OnTransmitDone sees
// to that.
void CTransmitSettings::OnTransmitStart()
{
    m_sequence.BeginProgress();
    m_progress->setRange(0, m_sequence.m_nProgressMax);
    m_progress->setValue(0);

    // A new prompt each time: a repeated one starts empty.
    CPassword prompt(m_pTable, this);
    // A factory reset offers no change of password.
    prompt.m_bAllowChange = (m_sequence.m_nChangeMask & CHG_FACTORY_DEFAULT) ? 0 : 1;
    if (m_runPasswordPrompt(prompt) != QDialog::Accepted) {
        m_sequence.m_bAnimating = 0;
        // The base class is called directly because accept() and reject() are overridden to do
        // nothing.
        QDialog::done(QDialog::Rejected);
        return;
    }
    m_sequence.m_strPassword = prompt.m_strPassword;
    m_sequence.m_strNewPassword = prompt.m_strNewPassword;
    // The device is the one whose sheet is open; the writes wait as long as a search does.
    if (m_pStore)
        TakeSelectedTarget(*m_pStore, m_sequence.m_target);
    if (const IMainWindowLink* window = m_pStore ? m_pStore->WindowLink() : nullptr)
        m_sequence.m_nMaxTimeout = window->GetSearchTimeout();

    // The progress thread first, then the transmit thread. Linux gives an unprivileged
    // program no priority above normal, so both run at the normal one.
    m_bFinished = false;
    m_progressThread = std::thread([this] { m_sequence.AnimateProgress(nullptr); });
    // The flag is set last, so once the timer sees it, RunTransmit has returned.
    m_transmitThread = std::thread([this] {
        m_sequence.RunTransmit();
        m_bFinished = true;
    });
    m_barTimer->start();
}

void CTransmitSettings::OnBarTimer()
{
    m_progress->setValue(int(m_sequence.m_nProgressPos.load()));
    // Taking the flag and clearing it in one step, then stopping the timer, queues one
    // WM_TRANSMIT_DONE per run.
    if (m_bFinished.exchange(false)) {
        m_barTimer->stop();
        QCoreApplication::postEvent(this, new QEvent(TransmitEventType(WM_TRANSMIT_DONE)));
    }
}

void CTransmitSettings::JoinThreads()
{
    // The joinable() test allows repeated calls: the destructor comes here again after
    // OnTransmitDone has joined, or when no thread was ever started.
    for (std::thread* thread : {&m_transmitThread, &m_progressThread})
        if (thread->joinable())
            thread->join();
}

void CTransmitSettings::OnTransmitDone()
{
    // Joining comes first, because the results read below belong to the transmit thread until it
    // ends.
    JoinThreads();
    m_nResult = m_sequence.m_nResult;
    if (m_pStore)
        StoreTransmitOutcome(m_sequence, *m_pStore);
    m_progress->setValue(m_sequence.m_nProgressMax);
    const TRANSMIT_MESSAGE message = TransmitMessageFor(m_nResult);
    QString text = m_pTable ? m_pTable->GetString(message.nMessageId) : QString();
    // A device confirmed by the look after the whole wait may report other values than were
    // written: those are named.
    const QString unverified =
        m_pTable && m_nResult == 0 ? UnverifiedSettingNames(m_sequence.m_verified, *m_pTable) : QString();
    if (!unverified.isEmpty())
        text += QLatin1Char('\n') + kestrone::FormatEntry(m_pTable->GetString(kUnverifiedEntry), {unverified});
    kestrone::ShowMessageBox(this, text,
                             message.bError ? kestrone::MessageIcon::Stop : kestrone::MessageIcon::Information);
    // Posting the restart lets this handler return before the next prompt opens, so repeated
    // failures do not nest.
    if (m_nResult != 0 && m_nResult != TRANSMIT_NOT_FOUND_AGAIN) {
        QCoreApplication::postEvent(this, new QEvent(TransmitEventType(WM_TRANSMIT_START)));
        return;
    }
    QDialog::done(QDialog::Accepted);
}
