// Application-wide queries: which builds answer as development builds, and the listeners that
// run when the program ends on the player's request.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Application.h"

using engine::Application;

TEST(Application, OnlyADevelopmentBuildAnswersAsTheEditor) {
#if defined(GR_DEVELOPMENT) && !defined(__EMSCRIPTEN__)
    const bool development = true;
#else
    const bool development = false;
#endif
    EXPECT_EQ(Application::isEditor(), development) << "debug keys and record logging follow GR_DEVELOPMENT";
}

TEST(Application, ExitListenersRunOnceEachUntilRemovedAndMayRemoveThemselves) {
    std::vector<int> ran;
    int self = 0;
    const int a = Application::AddExitListener([&] { ran.push_back(1); });
    self = Application::AddExitListener([&] {
        ran.push_back(2);
        Application::RemoveExitListener(self);
    });
    Application::NotifyExit();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    Application::NotifyExit();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 1}));
    Application::RemoveExitListener(a);
    Application::NotifyExit();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 1}));
}
