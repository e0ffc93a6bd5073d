// Main of the window tests: an offscreen QApplication with a pinned locale, and for every test
// a strict message-box answerer, so a box that no test expected fails and never opens.
#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <memory>

#include "ExpectedMessageBoxes.h"

namespace {

class StrictMessageBoxes : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_boxes = std::make_unique<kestrone::testing::ExpectedMessageBoxes>();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { m_boxes.reset(); }

    std::unique_ptr<kestrone::testing::ExpectedMessageBoxes> m_boxes;
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new StrictMessageBoxes);
    return RUN_ALL_TESTS();
}
