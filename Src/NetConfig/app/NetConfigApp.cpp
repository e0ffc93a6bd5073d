/*
 * Runs the program from start to exit: locate the resources, check them, load a language, claim
 * the instance locks, then build and show the main window. Each step relies on the one before, so
 * InitInstance stops at the first that fails. Messages after the installation check come from the
 * string table loaded on the way. Locks taken during the check for a running copy stay with this
 * object, and CreateMainFrame uses them to decide what to watch and whether to listen for other
 * copies. ExitInstance undoes the start in reverse.
 */
#include "app/NetConfigApp.h"

#include <QAccessible>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include "app/DeviceListAccessible.h"
#include "app/InstanceChannel.h"
#include "app/LanguageTable.h"
#include "app/LocaleLanguageId.h"
#include "app/MainFrame.h"
#include "app/Pictures.h"
#include "app/QtTranslations.h"
#include "platform/ResourceFolder.h"
#include "toolkit/MessageBox.h"
#include "toolkit/StringEntries.h"

using namespace kestrone;

namespace {

CNetConfigApp* g_app = nullptr;

constexpr int kAlreadyRunningEntry = entries::kAlreadyRunning;
constexpr int kConflictTitleEntry = entries::kConflictTitle;

std::string RunningExecutable()
{
    // readlink adds no terminator, so the string is built from the returned length. A failure (-1)
    // or an empty result gives an empty path.
    char target[CNetConfigApp::kMaxPath + 1] = {};
    const ssize_t n = ::readlink("/proc/self/exe", target, sizeof target - 1);
    return n > 0 ? std::string(target, size_t(n)) : std::string();
}

void ShowInstallationMessage()
{
    ShowMessageBox(nullptr, QString::fromLatin1(CNetConfigApp::kInstallationMessage), MessageIcon::Stop);
}

}  // namespace

CNetConfigApp::CNetConfigApp(std::string executablePath, ShellServices services)
    : m_executablePath(executablePath.empty() ? RunningExecutable() : std::move(executablePath)),
      m_services(std::move(services))
{
    InitPictures();
    g_app = this;
}

CNetConfigApp::~CNetConfigApp()
{
    // The frame was made with a reference to this object, so it goes first, while the members and
    // g_app are still in place.
    m_pMainFrame.reset();
    // If another object was constructed after this one, g_app already points to that one and must
    // be left alone.
    if (g_app == this)
        g_app = nullptr;
}

CNetConfigApp* CNetConfigApp::Instance() { return g_app; }

QString CNetConfigApp::ProgramName() const
{
    // Only the last suffix is dropped: "tool.v2.bin" gives "tool.v2".
    return QFileInfo(QString::fromStdString(m_executablePath)).completeBaseName();
}

bool CNetConfigApp::InitInstance()
{
    // The application name, the caption of every message box, comes with the version header.
    const QFileInfo executable(QString::fromStdString(m_executablePath));
    m_strProgramFolder = m_executablePath.empty() ? QString() : executable.absolutePath();
    m_strResourcesFolder = QString::fromStdString(platform::FindResourcesFolder(m_strProgramFolder.toStdString()));

    // The order matters: languages are tried only once the files are known to exist, and either
    // failure ends in the same built-in message, as no string table can be relied on yet.
    if (!CheckInstallation() || !SelectStartupLanguage()) {
        ShowInstallationMessage();
        return false;
    }
    // Needs m_nLanguage from the step above, and comes before the next message so that Qt's own
    // texts in it are already translated.
    InstallQtTranslation(m_nLanguage);

    if (CheckRunningInstance()) {
        // Where no window can be found by its title (Wayland), the first copy is asked to raise
        // itself at once, with the activation token of this start: a compositor honours the
        // token only until another window takes the focus, as this copy's message is about to.
        const bool byTitle = static_cast<bool>(m_services.findWindow);
        if (!byTitle)
            AskFirstCopyToRaise();
        ShowMessageBox(nullptr, m_stringTable.GetString(kAlreadyRunningEntry), MessageIcon::Information);
        if (byTitle)
            ActivateRunningInstance();
        return false;
    }
    return CreateMainFrame();
}

bool CNetConfigApp::CheckInstallation() const
{
    // Both files must exist in each folder of the list; a single one missing fails the whole
    // check.
    for (const char* file : {"String.ini", "manual.pdf"})
        for (const char* folder : InstallationCheckFolders())
            if (!ProgramFileExists(QLatin1String(file), QLatin1String(folder)))
                return false;
    return true;
}

bool CNetConfigApp::ProgramFileExists(const QString& file, const QString& folder) const
{
    // Without this, an empty folder would turn the path into "/String.ini" at the root of the file
    // system.
    if (m_strResourcesFolder.isEmpty())
        return false;
    const QString path =
        folder.isEmpty() ? m_strResourcesFolder + u'/' + file : m_strResourcesFolder + u'/' + folder + u'/' + file;
    const QByteArray native = path.toLocal8Bit();
    // The limit applies to the encoded bytes, not to characters: in UTF-8 an accented letter
    // counts as two or more.
    if (native.size() > kMaxPath)
        return false;
    struct stat st {};
    return ::stat(native.constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool CNetConfigApp::SelectStartupLanguage()
{
    const int language = LanguageIndexForLangId(UserDefaultLanguageId());
    // GetLanguageFilePaths sets the manual path before the string file is loaded, so the old value
    // is kept to be put back if loading fails. Language, string file and manual thus change
    // together or not at all.
    const QString manualBefore = m_strManualPath;
    const QString stringFile = GetLanguageFilePaths(language);
    if (stringFile.isEmpty() || m_stringTable.Load(stringFile) != CStringTable::kLoaded) {
        m_strManualPath = manualBefore;
        return false;
    }
    m_nLanguage = language;
    m_strStringFilePath = stringFile;
    return true;
}

QString CNetConfigApp::GetLanguageFilePaths(int languageIndex)
{
    if (m_strResourcesFolder.isEmpty())
        return {};
    const QString folder = m_strResourcesFolder + u'/' + QLatin1String(LanguageByIndex(languageIndex).folder) + u'/';
    const QString stringFile = folder + QLatin1String("String.ini");
    const QString manual = folder + QLatin1String("manual.pdf");
    // Both lengths are tested before the member is assigned, so a failure leaves the manual path
    // as it was.
    if (stringFile.toLocal8Bit().size() > kMaxPath || manual.toLocal8Bit().size() > kMaxPath)
        return {};
    m_strManualPath = manual;
    return stringFile;
}

bool CNetConfigApp::CheckRunningInstance()
{
    // The test is also the claim: if no other copy holds the lock, this call tries to take it.
    // Only AlreadyHeld counts as running; any other result lets the start go on.
    if (m_instanceLock.Acquire(ProgramName().toStdString()) == platform::InstanceLockResult::AlreadyHeld)
        return true;
    for (size_t i = 0; i < m_siblingLocks.size(); ++i)
        if (m_siblingLocks[i].Acquire(kSiblingLockNames[i]) == platform::InstanceLockResult::AlreadyHeld)
            return true;
    const QString conflictTitle = m_stringTable.GetString(kConflictTitleEntry);
    // An empty title is never searched for, so a missing table entry cannot count as a conflict.
    // Without a findWindow service the locks alone decide.
    return !conflictTitle.isEmpty() && m_services.findWindow && m_services.findWindow(conflictTitle) != 0;
}

void CNetConfigApp::ActivateRunningInstance()
{
    // On X11 the first copy's window is found by its title, which is the application name;
    // while that window is not up yet, the first copy is asked over its local channel.
    const platform::WindowHandle window =
        m_services.findWindow ? m_services.findWindow(QString::fromUtf8(kApplicationName)) : 0;
    // A window that was found but could not be activated also falls through to the channel.
    if (window != 0 && m_services.activateWindow && m_services.activateWindow(window))
        return;
    AskFirstCopyToRaise();
}

void CNetConfigApp::AskFirstCopyToRaise()
{
    const QString token = m_services.takeActivationToken ? m_services.takeActivationToken() : QString();
    if (m_services.requestRaise)
        m_services.requestRaise(ProgramName(), token);
}

bool CNetConfigApp::CreateMainFrame()
{
    // Screen readers read the device list from the rows it holds, also while a search rebuilds it
    // (installed before the list is made; installing it again changes nothing).
    QAccessible::installFactory(DeviceListAccessibleFactory);
    // Held locally until Create succeeds, so after a failure MainFrame() stays null and the
    // half-made frame is destroyed on return.
    auto frame = std::make_unique<CMainFrame>(*this);
    if (!frame->Create())
        return false;
    m_pMainFrame = std::move(frame);
    // The watch starts only when this copy holds both sibling locks, since only then does it stand
    // in the way of both tools.
    if (!m_services.findWindow && m_siblingLocks[0].IsHeld() && m_siblingLocks[1].IsHeld())
        m_siblingWatch.Watch({m_siblingLocks[0].Path(), m_siblingLocks[1].Path()});
    // Only the holder of the instance lock listens under the program name. The frame is the
    // connection's receiver, so Qt drops the connection when the frame is destroyed.
    if (m_instanceLock.IsHeld()) {
        m_pInstanceChannel = std::make_unique<CInstanceChannel>(ProgramName());
        if (m_pInstanceChannel->Listen())
            QObject::connect(m_pInstanceChannel.get(), &CInstanceChannel::raiseRequested, m_pMainFrame.get(),
                             &CMainFrame::ActivateFromOtherCopy);
    }
    m_pMainFrame->ShowNormal();
    return true;
}

int CNetConfigApp::ExitInstance()
{
    // The channel goes first, so no raise request can arrive while the frame is being destroyed.
    // The locks go last, so another copy cannot acquire them until the window has gone and its
    // settings are saved.
    m_pInstanceChannel.reset();
    m_pMainFrame.reset();
    CloseInstanceMutexes();
    return 0;
}

bool CNetConfigApp::SiblingTriedToStart() { return m_siblingWatch.TakeOpenings() > 0; }

void CNetConfigApp::CloseInstanceMutexes()
{
    m_instanceLock.Release();
    for (platform::InstanceLock& lock : m_siblingLocks)
        lock.Release();
}
