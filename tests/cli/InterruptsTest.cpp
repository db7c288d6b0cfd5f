#include "cli/Interrupts.h"

#include <signal.h>

#include <gtest/gtest.h>

namespace orvanta::cli {
namespace {

bool handledByDefault(int signal) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler == SIG_DFL;
}

TEST(InterruptCatcher, CatchesOnlyFromItsStartToItsEnd) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal);
        ASSERT_TRUE(handledByDefault(signal));
        {
            InterruptCatcher catcher;
            EXPECT_TRUE(handledByDefault(signal)) << "not before it starts catching";
            catcher.catchFromNow();
            catcher.catchFromNow();
            EXPECT_FALSE(catcher.caught());
            ::raise(signal);  // would end the test program if not caught
            EXPECT_TRUE(catcher.caught());
            EXPECT_TRUE(InterruptCatcher::flag().load());
        }
        EXPECT_TRUE(handledByDefault(signal)) << "the earlier handling is back";
        InterruptCatcher next;
        EXPECT_FALSE(next.caught()) << "each catcher starts clear";
    }
}

}  // namespace
}  // namespace orvanta::cli
