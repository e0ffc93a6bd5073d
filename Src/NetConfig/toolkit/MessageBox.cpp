/*
 * Shows a modal message box, or hands the question to an installed answerer, and maps the result
 * to a MessageAnswer. ShowMessageBox checks the shared g_answerer first. Without one it logs the
 * box, translates icon and buttons to Qt's values, runs the dialog and translates the button back.
 * The name functions turn the enums into words for logs.
 */
#include "toolkit/MessageBox.h"

#include <QLoggingCategory>
#include <QMessageBox>

namespace kestrone {
namespace {

// Not owned: whoever installs an answerer must keep it alive until it is replaced or set back to
// null.
IMessageBoxAnswerer* g_answerer = nullptr;

QMessageBox::Icon QtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Exclamation: return QMessageBox::Warning;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Stop: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons QtButtons(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok: return QMessageBox::Ok;
    case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    }
    return QMessageBox::Ok;
}

}  // namespace

IMessageBoxAnswerer* SetMessageBoxAnswerer(IMessageBoxAnswerer* answerer)
{
    // Handing back the previous pointer lets a caller restore it afterwards, so installations can
    // nest.
    IMessageBoxAnswerer* previous = g_answerer;
    g_answerer = answerer;
    return previous;
}

// The boxes shown, for a look at what a person saw; off unless asked for
// (QT_LOGGING_RULES="kestrone.messagebox.info=true").
Q_LOGGING_CATEGORY(lcMessageBox, "kestrone.messagebox", QtWarningMsg)

MessageAnswer DismissAnswer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok: return MessageAnswer::Ok;
    case MessageButtons::OkCancel: return MessageAnswer::Cancel;
    case MessageButtons::YesNo: return MessageAnswer::No;
    }
    return MessageAnswer::Ok;
}

MessageAnswer ShowMessageBox(QWidget* parent, const QString& text, MessageIcon icon, MessageButtons buttons)
{
    // This comes before the log line and any Qt object, so an answered box opens no window and
    // writes no log entry.
    if (g_answerer)
        return g_answerer->Answer(ShownMessage{text, icon, buttons});

    qCInfo(lcMessageBox).noquote() << "message box," << IconName(icon) << ButtonsName(buttons) << ":" << text;
    QMessageBox box(QtIcon(icon), QString::fromUtf8(kApplicationName), text, QtButtons(buttons), parent);
    // QMessageBox otherwise guesses the format, and text that looks like markup would be rendered
    // as rich text.
    box.setTextFormat(Qt::PlainText);
    if (!parent)
        box.setWindowModality(Qt::ApplicationModal);
    switch (box.exec()) {
    case QMessageBox::Ok: return MessageAnswer::Ok;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    // Any other result falls back to an answer that belongs to the button set shown, such as No
    // for Yes/No.
    default: return DismissAnswer(buttons);
    }
}

const char* IconName(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return "information";
    case MessageIcon::Exclamation: return "exclamation";
    case MessageIcon::Question: return "question";
    case MessageIcon::Stop: return "stop";
    }
    return "?";
}

const char* ButtonsName(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok: return "OK";
    case MessageButtons::OkCancel: return "OK/Cancel";
    case MessageButtons::YesNo: return "Yes/No";
    }
    return "?";
}

const char* AnswerName(MessageAnswer answer)
{
    switch (answer) {
    case MessageAnswer::Ok: return "OK";
    case MessageAnswer::Cancel: return "Cancel";
    case MessageAnswer::Yes: return "Yes";
    case MessageAnswer::No: return "No";
    }
    return "?";
}

}  // namespace kestrone
