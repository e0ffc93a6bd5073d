// The message-box answerer of the window tests. A test queues the boxes it expects, each with
// its answer; every box the program shows is logged (text, icon, buttons) and checked against
// the front of the queue. A box that was not expected, or that differs from the expected one,
// fails the test, never opens and gets the answer of a dismissed box. Boxes still queued when
// the object goes away fail the test too.
//
// Installed while it exists; the test main installs a strict one (nothing expected) for every
// test, so a box no test asked for can never block a run.
#pragma once

#include <deque>
#include <vector>

#include "toolkit/MessageBox.h"

namespace kestrone::testing {

class ExpectedMessageBoxes : public IMessageBoxAnswerer {
public:
    ExpectedMessageBoxes();
    ~ExpectedMessageBoxes() override;
    ExpectedMessageBoxes(const ExpectedMessageBoxes&) = delete;
    ExpectedMessageBoxes& operator=(const ExpectedMessageBoxes&) = delete;

    void Expect(const QString& text, MessageIcon icon, MessageButtons buttons, MessageAnswer answer);
    void Expect(const QString& text, MessageIcon icon) { Expect(text, icon, MessageButtons::Ok, MessageAnswer::Ok); }

    // Every box shown while this answerer was installed, in order.
    const std::vector<ShownMessage>& Shown() const { return m_shown; }
    // True when every expected box has been shown.
    bool AllShown() const { return m_expected.empty(); }

    MessageAnswer Answer(const ShownMessage& box) override;

private:
    struct Expected {
        ShownMessage box;
        MessageAnswer answer;
    };
    std::deque<Expected> m_expected;
    std::vector<ShownMessage> m_shown;
    IMessageBoxAnswerer* m_previous = nullptr;
};

// "stop, OK/Cancel: text" for failure messages.
std::string Describe(const ShownMessage& box);

}  // namespace kestrone::testing
