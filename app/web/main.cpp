// The game in a web page. The page (index.html) holds the canvas; assets and the font come
// from the page's own data package, the player record lives in the page's local storage.
#include <cstdlib>
#include <string>

#include "PageStatus.h"
#include "TestClock.h"
#include "engine/core/Engine.h"
#include "engine/platform/BrowserPage.h"
#include "engine/platform/StartScene.h"

int main() {
    // Where the data package puts them (see CMakeLists.txt).
    setenv("GR_ASSETS_DIR", "/assets", 1);
    setenv("GR_FONT_FILE", "/fonts/GameFont.ttf", 1);

    // Both live as long as the page: main returns while the browser keeps calling frames.
    static engine::BrowserPage page;
    if (!page.Open({})) return 1;
    static engine::Engine engine;
    page.Attach(engine);
    const std::string scene = engine::DefaultScenePath();
    if (!engine::LoadStartScene(engine, scene)) {
        std::string text = "The game could not load " + scene + ":";
        for (const std::string& e : engine::ContentErrors()) text += "\n" + e;
        engine::BrowserPage::ShowMessage(text);
        return 1;
    }
    WatchStart(engine);
    if (TestClockRequested()) HoldClockForTests(page);
    page.Run(engine);
    return 0;
}
