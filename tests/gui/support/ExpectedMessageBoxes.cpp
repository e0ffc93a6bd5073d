/*
 * Answers the program's message boxes from a first-in, first-out queue and reports each mismatch
 * as a failure of the running test. The constructor puts this object in the answerer's place and
 * the destructor puts the former one back, so nested objects must go away in reverse order of
 * their creation.
 */
#include "ExpectedMessageBoxes.h"

#include <gtest/gtest.h>

namespace kestrone::testing {

ExpectedMessageBoxes::ExpectedMessageBoxes() : m_previous(SetMessageBoxAnswerer(this)) {}

ExpectedMessageBoxes::~ExpectedMessageBoxes()
{
    SetMessageBoxAnswerer(m_previous);
    for (const Expected& missing : m_expected)
        ADD_FAILURE() << "expected message box never shown: " << Describe(missing.box);
}

void ExpectedMessageBoxes::Expect(const QString& text, MessageIcon icon, MessageButtons buttons, MessageAnswer answer)
{
    m_expected.push_back(Expected{ShownMessage{text, icon, buttons}, answer});
}

MessageAnswer ExpectedMessageBoxes::Answer(const ShownMessage& box)
{
    m_shown.push_back(box);
    if (m_expected.empty()) {
        ADD_FAILURE() << "unexpected message box: " << Describe(box);
        return DismissAnswer(box.buttons);
    }
    const Expected expected = m_expected.front();
    // Taken off before the comparison, so a box that differs still uses up its expectation and the
    // next box is checked against the next entry.
    m_expected.pop_front();
    if (!(expected.box == box)) {
        ADD_FAILURE() << "message box " << Describe(box) << "\n  where the test expected " << Describe(expected.box);
        return DismissAnswer(box.buttons);
    }
    return expected.answer;
}

std::string Describe(const ShownMessage& box)
{
    return std::string(IconName(box.icon)) + ", " + ButtonsName(box.buttons) + ": \"" + box.text.toStdString() + "\"";
}

}  // namespace kestrone::testing
