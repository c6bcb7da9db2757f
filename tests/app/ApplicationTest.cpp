/*
 * Checks that an exception thrown in an event handler is turned into an error box by the
 * application object and does not stop event delivery. Each case posts two events to an object
 * that throws on both, then compares the handler's count and the boxes captured.
 */
#include "app/Application.h"

#include "core/platform/RunError.h"
#include "support/Fixtures.h"
#include "ui/common/MsgBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

namespace {

/// Throws from its event handler what a failing press would throw.
class Failing final : public QObject {
public:
    // Must be set before a User event arrives; calling an empty std::function would throw an
    // exception of its own.
    std::function<void()> fail;
    int handled = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            // Counted before the throw, so failed deliveries are included.
            ++handled;
            fail();
            return true;
        }
        return QObject::event(e);
    }
};

// The tests run under the program's own application object.
TEST(Application, AnErrorReachingTheEventLoopShowsItsBoxAndTheRunGoesOn) {
    // Under a plain QCoreApplication the exceptions would escape from sendPostedEvents below.
    ASSERT_NE(dynamic_cast<Application*>(QCoreApplication::instance()), nullptr);
    // A RunError shows its own number, here 9, bad_alloc shows 7, and other standard exceptions
    // show 51 without their what() text.
    const struct {
        const char* what;
        std::function<void()> fail;
        QString prompt;
    } cases[] = {
        {"subscript", [] { throw platform::RunError(platform::err::kSubscript); },
         QStringLiteral("実行時エラー '9':\r\n\r\nインデックスが有効範囲にありません。")},
        {"memory", [] { throw std::bad_alloc(); },
         QStringLiteral("実行時エラー '7':\r\n\r\nメモリが不足しています。")},
        {"other", [] { throw std::runtime_error("x"); },
         QStringLiteral("実行時エラー '51':\r\n\r\n内部エラーです。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedMsgBoxes boxes;
        Failing target;
        target.fail = c.fail;
        // Qt owns posted events and deletes them. Two are queued so that the second proves
        // delivery continued after the first throw.
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        QCoreApplication::sendPostedEvents(&target);
        EXPECT_EQ(target.handled, 2); // the second press still came through
        // Stops the test here if no box came, before shown[0] is read.
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[0].prompt, c.prompt);
        EXPECT_EQ(boxes.shown[0].style, platform::vbOKOnly + platform::vbCritical);
    }
}

} // namespace
