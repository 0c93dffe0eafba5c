// Message boxes: a real dialog on the X screen, and the text on stderr.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <windows.h>

namespace {

// A user, in a process of its own, who waits for the dialog titled so and presses Enter on it
// until it has gone (a key sent before the dialog has the focus is lost). Not a thread: SDL
// shows the dialog from a forked child, which must not inherit a lock another thread holds.
class DialogCloser {
public:
    explicit DialogCloser(const std::string& title) {
        char pattern[] = "/tmp/vellmora-dialog-XXXXXX";
        const char* made = mkdtemp(pattern);
        directory_ = made != nullptr ? made : "";
        // xdotool's name search cannot read SDL's UTF-8 title, xwininfo can. The user also leaves
        // with its X server.
        const std::string loop =
            "for i in $(seq 600); do [ -d '" + directory_.string() + "' ] || exit 0; "
            "tree=$(xwininfo -root -tree 2>/dev/null) || exit 0; "
            "id=$(echo \"$tree\" | awk '/\"" + title + "\":/ {print $1; exit}'); "
            "if [ -n \"$id\" ]; then echo \"$id\" > '" + Path("found") + "'; "
            "timeout 5 xdotool windowactivate --sync \"$id\" key Return 2>/dev/null; fi; sleep 0.1; done";
        std::system(("(" + loop + ") >/dev/null 2>&1 &").c_str());
    }
    // The user leaves once the directory is gone.
    ~DialogCloser() { std::filesystem::remove_all(directory_); }

    // Whether a window with the title was seen.
    bool SawDialog() const { return std::filesystem::exists(Path("found")); }

private:
    std::string Path(const char* name) const { return (directory_ / name).string(); }

    std::filesystem::path directory_;
};

TEST(MessageBox, AppearsTitledAsAskedAndReturnsWhenClosed) {
    DialogCloser user("Vellmora Box Test");
    testing::internal::CaptureStderr();
    const int result = MessageBoxA(nullptr, "Direct3D initialization failed!", "Vellmora Box Test",
                                   MB_OK | MB_ICONERROR);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(user.SawDialog()) << "no dialog with that title appeared";
    EXPECT_NE(printed.find("Vellmora Box Test: Direct3D initialization failed!"), std::string::npos) << printed;
}

TEST(MessageBox, WithoutADisplayItPrintsAndStillReturns) {
    const std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", ":9999", 1);
    testing::internal::CaptureStderr();
    const int result = MessageBoxA(nullptr, "Application initialization failed!\n\nShader model 2.0 or higher is "
                                   "required.", "Error", MB_OK | MB_ICONERROR);
    const std::string printed = testing::internal::GetCapturedStderr();
    setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(result, IDOK);
    EXPECT_NE(printed.find("Error: Application initialization failed!\n\nShader model 2.0"), std::string::npos)
        << printed;
}

}  // namespace
