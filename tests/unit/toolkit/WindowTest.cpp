// Opening the window where there is no display: the program logs why and ends, it does not
// crash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "LogCapture.h"
#include "ofMain.h"
#include "ofRecordingRenderer.h"

namespace {

// Hides the display from the process while it lives.
class NoDisplay {
public:
    // The members copy both variables in their initialisers, before the body unsets them, so the
    // destructor can put back the values the process had.
    NoDisplay() : display(saved("DISPLAY")), wayland(saved("WAYLAND_DISPLAY")) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    // Only variables that were set at construction are restored; ones that were absent stay unset.
    ~NoDisplay() {
        if (display) setenv("DISPLAY", display->c_str(), 1);
        if (wayland) setenv("WAYLAND_DISPLAY", wayland->c_str(), 1);
    }

private:
    // An empty optional means the variable was unset, which is distinct from a variable that was
    // set.
    static std::optional<std::string> saved(const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    std::optional<std::string> display, wayland;
};

// Counts the calls so the test can show that setup never ran for a window that failed to open.
struct SetupCounter : ofBaseApp {
    int setups = 0, exits = 0;
    void setup() override { ++setups; }
    void exit() override { ++exits; }
};

TEST(WindowTest, WithoutADisplayTheWindowIsNotOpenAndTheLoopEndsAtOnce) {
    auto recorder = ofSetupHeadless(1920, 1080);
    NoDisplay noDisplay;
    LogCapture log;
    ofGLESWindowSettings settings;
    settings.setSize(1920, 1080);
    settings.title = "KAVEL AVIONIC DISPLAY";
    auto window = ofCreateWindow(settings);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isOpen());
    EXPECT_NE(log.standardError().find("cannot open the window \"KAVEL AVIONIC DISPLAY\""), std::string::npos)
        << log.standardError();
    EXPECT_EQ(ofGetCurrentRenderer(), recorder.get()) << "no OpenGL renderer without a context";

    auto app = std::make_shared<SetupCounter>();
    ofRunApp(window, app);
    // With the window unopened, the loop returns 1 at once instead of running frames.
    EXPECT_EQ(ofRunMainLoop(), 1);
    EXPECT_EQ(app->setups, 0);
    ofSetupHeadless(1920, 1080);  // drops the unopened window
}

}  // namespace
