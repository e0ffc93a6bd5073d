// The one message box of the program. Every box has the caption kApplicationName, one of
// four icons and one of three button sets; its text is shown as plain text (it may carry
// addresses and names that came from a device or a file).
//
// Tests install an answerer: it is asked instead of the user, and no window opens.
//
// Thread contract: user-interface thread only.
#pragma once

#include <QString>

#include "KestroneVersion.h"  // kApplicationName

class QWidget;

namespace kestrone {

enum class MessageIcon { Information, Exclamation, Question, Stop };
enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// What a box showed.
struct ShownMessage {
    QString text;
    MessageIcon icon = MessageIcon::Information;
    MessageButtons buttons = MessageButtons::Ok;
    bool operator==(const ShownMessage&) const = default;
};

// Answers boxes in place of the user.
class IMessageBoxAnswerer {
public:
    virtual ~IMessageBoxAnswerer() = default;
    virtual MessageAnswer Answer(const ShownMessage& box) = 0;
};

// Installs an answerer (not owned); null restores the real boxes. Returns the previous one.
IMessageBoxAnswerer* SetMessageBoxAnswerer(IMessageBoxAnswerer* answerer);

// Shows a modal box over `parent` (application-modal when null) and returns the button the
// user chose. Closing an OK/Cancel box without a choice answers Cancel, a Yes/No box No.
MessageAnswer ShowMessageBox(QWidget* parent, const QString& text, MessageIcon icon,
                             MessageButtons buttons = MessageButtons::Ok);

// The answer a box gives when nobody chooses: Ok, Cancel or No.
MessageAnswer DismissAnswer(MessageButtons buttons);

// For logs and test failures: "information", "OK/Cancel", "Yes", ...
const char* IconName(MessageIcon icon);
const char* ButtonsName(MessageButtons buttons);
const char* AnswerName(MessageAnswer answer);

}  // namespace kestrone
