// What the wireless page and detail dialog tests share: records as the settings read gives
// them for interfaces with register set A and with register set B, the English string file
// of the installation, and the page set up as the sheet sets it up (string table, then its
// opening steps) and shown.
#pragma once

#include <QDialog>
#include <QString>
#include <QtGlobal>

#include <memory>

#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "ExpectedMessageBoxes.h"
#include "editor/SheetValues.h"
#include "editor/WirelessDetail.h"
#include "editor/WirelessProp.h"
#include "protocol/NCFLib.h"

namespace wirelesstest {

using kestrone::MessageAnswer;
using kestrone::MessageButtons;
using kestrone::MessageIcon;

// An infrastructure interface with register set A: both modes, channels 1-11, rates 0-4,
// every detail setting, WEP and WPA (variant 4) in infrastructure, WEP only in ad hoc; it uses
// WEP 64-bit with key 2.
NCF_WIRELESS_SETTINGS SetA();
// An ad hoc interface with register set B: both modes, channels 1-4 and 9, rates 0-12,
// detail settings without the on/off choices of RTS and fragmentation, WEP and WPA (variant 3)
// in both modes; it uses WPA.
NCF_WIRELESS_SETTINGS SetB();

// The string file of a language folder of the installation ("EN", "DE", "RU").
const CStringTable& Strings(const char* language = "EN");
// A "String Table" entry of the English file.
QString Entry(int id);

// Every message the program logs (Qt's debug, warning and other messages) while it exists.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    bool Shows(const QString& secret) const { return m_text.contains(secret); }

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message);
    static inline LogCapture* s_self = nullptr;
    QtMessageHandler m_previous = nullptr;
    QString m_text;
};

// Types `text` into the widget with key events, also characters that have no key.
void TypeText(QWidget* widget, const QString& text);

// Input to a control of a shown window (a page, a dialog), found by its id: a click into the
// edit and `text` typed at its end; a click on a radio button, check box or button; entry
// `index` of a drop-down list chosen with the keyboard.
void TypeInto(QWidget* window, int editId, const QString& text);
void ClickOn(QWidget* window, int id);
void ChooseEntry(QWidget* window, int comboId, int index);
// The edit's text replaced by `text`, typed.
void Retype(QWidget* window, int editId, const QString& text);

// The sheet's values with `fetched` as the wireless settings read.
SheetValues ReadAs(const NCF_WIRELESS_SETTINGS& fetched);

// The page, set up and shown as the sheet shows it.
struct PageUnderTest {
    explicit PageUnderTest(const NCF_WIRELESS_SETTINGS& fetched, const char* language = "EN");
    template <class T>
    T* Control(int id) const
    {
        return testsupport::Control<T>(page.get(), id);
    }
    // The record the page collects.
    NCF_WIRELESS_SETTINGS Collect() const;
    void TypeInto(int editId, const QString& text) const { wirelesstest::TypeInto(page.get(), editId, text); }
    void ClickOn(int id) const { wirelesstest::ClickOn(page.get(), id); }
    void ChooseEntry(int comboId, int index) const { wirelesstest::ChooseEntry(page.get(), comboId, index); }

    std::unique_ptr<CWirelessProp> page;
};

// A 640 x 480 window laid out as the settings sheet is (the printer, print-server and TCP/IP
// tabs, the page on the fourth, OK and Cancel below), showing the page.
struct SheetLikeWindow {
    SheetLikeWindow(const NCF_WIRELESS_SETTINGS& fetched, const char* language);
    QDialog window;
    CWirelessProp* page;
};

// The detail dialog as the page opens it for that record (WEP selected as the record's
// security says, or as `wepSelected` says).
void LoadDetailDialog(CWirelessDetail& dialog, const NCF_WIRELESS_SETTINGS& fetched);
void LoadDetailDialog(CWirelessDetail& dialog, const NCF_WIRELESS_SETTINGS& fetched, bool wepSelected);

}  // namespace wirelesstest
