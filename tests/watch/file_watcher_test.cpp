// The watcher on real inotify in a folder of its own: what counts as a new version of a file
// (closed after writing, renamed into place), what does not, and the descriptor's lifetime.
#include <file_watcher.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vellmora::platform {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

// Generous: the notification is the event waited for, not a time.
constexpr int kTimeoutMs = 10000;

// The stream is a temporary, so the file is closed by the end of the statement. That close is what
// the watcher takes as a new version, and it has happened when the function returns.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Changes reported until every awaited path has been seen, or the time is up.
Paths CollectChanges(FileWatcher& watcher, const Paths& awaited) {
    Paths seen;
    const auto allSeen = [&] {
        return std::all_of(awaited.begin(), awaited.end(),
                           [&](const std::string& p) { return std::find(seen.begin(), seen.end(), p) != seen.end(); });
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
    // Paths that were not awaited are kept in the result too, so comparing it with the awaited
    // list also catches reports that should not be there. After the timeout the result is simply
    // incomplete and the comparison fails.
    while (!allSeen() && std::chrono::steady_clock::now() < deadline) {
        if (!watcher.Wait(100)) continue;
        for (const std::string& path : watcher.TakeChanges()) seen.push_back(path);
    }
    return seen;
}

int InotifyDescriptors() {
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        // With an error code, a link that cannot be read gives an empty path and is not counted,
        // instead of throwing.
        std::error_code error;
        if (fs::read_symlink(entry.path(), error).string() == "anon_inode:inotify") ++count;
    }
    return count;
}

class FileWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep the folders of parallel runs and of different tests apart.
        dir_ = fs::temp_directory_path() / ("vellmora-watch-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        // A parameterised test's name contains a slash, so dir_ can be two levels deep;
        // create_directories() also makes the missing parents.
        fs::create_directories(dir_ / "sub");
        // Written before the watches are set, so that these first saves are not reported as
        // changes.
        WriteFile(dir_ / "a.fx", "first");
        WriteFile(dir_ / "sub" / "b.jpg", "first");
        ASSERT_TRUE(watcher_.Valid());
        ASSERT_TRUE(watcher_.Watch(A()));
        ASSERT_TRUE(watcher_.Watch(B()));
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string A() const { return (dir_ / "a.fx").string(); }
    std::string B() const { return (dir_ / "sub" / "b.jpg").string(); }

    fs::path dir_;
    FileWatcher watcher_;
};

struct SaveCase {
    const char* name;
    std::function<void(const fs::path& dir)> save;
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class FileWatcherSaveTest : public FileWatcherTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(FileWatcherSaveTest, ReportsTheSavedFileByTheNameItWasWatchedUnder) {
    EXPECT_TRUE(watcher_.TakeChanges().empty());
    GetParam().save(dir_);
    // The whole list must match: one report, under the watched path, with no trace of a temporary
    // file such as .a.fx.swp.
    EXPECT_EQ(CollectChanges(watcher_, {A()}), Paths{A()});
    // Reported once: nothing is left to read afterwards.
    EXPECT_FALSE(watcher_.Wait(0));
    EXPECT_TRUE(watcher_.TakeChanges().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Saves, FileWatcherSaveTest,
    testing::Values(SaveCase{"WrittenInPlace", [](const fs::path& d) { WriteFile(d / "a.fx", "second"); }},
                    SaveCase{"RenamedOverTheOld",
                             [](const fs::path& d) {
                                 WriteFile(d / ".a.fx.swp", "second");
                                 // Renaming puts a different inode under the old name; a watch
                                 // tied to the old inode would miss this and later saves.
                                 fs::rename(d / ".a.fx.swp", d / "a.fx");
                             }},
                    SaveCase{"RemovedAndWrittenAnew",
                             [](const fs::path& d) {
                                 fs::remove(d / "a.fx");
                                 WriteFile(d / "a.fx", "second");
                             }},
                    SaveCase{"WrittenTwiceInARow",
                             [](const fs::path& d) {
                                 // Both saves are finished before the test first reads, and the
                                 // pair must come out as one report.
                                 WriteFile(d / "a.fx", "second");
                                 WriteFile(d / "a.fx", "third");
                             }}),
    [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST_F(FileWatcherTest, OtherFilesOfTheSameFolderAreNotReported) {
    WriteFile(dir_ / "other.fx", "x");
    WriteFile(dir_ / "sub" / "c.jpg", "x");
    // Neither the old nor the new name is watched, so a move between the folders of two watched
    // files goes unreported.
    fs::rename(dir_ / "other.fx", dir_ / "sub" / "d.jpg");
    // The last save marks the end: everything before it has been read by then.
    WriteFile(B(), "second");
    EXPECT_EQ(CollectChanges(watcher_, {B()}), Paths{B()});
}

TEST_F(FileWatcherTest, AFileStillBeingWrittenIsReportedOnlyWhenClosed) {
    const int fd = open(A().c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "half", 4), 4);
    // The write reached the kernel; a watcher that took modifications would see it by now.
    WriteFile(B(), "second");
    // B was saved after the half-written A, so a list holding B alone shows that the open file had
    // not been reported.
    EXPECT_EQ(CollectChanges(watcher_, {B()}), Paths{B()});
    close(fd);
    EXPECT_EQ(CollectChanges(watcher_, {A()}), Paths{A()});
}

TEST_F(FileWatcherTest, ChangesToTwoFilesAreBothReportedInTheirOrder) {
    WriteFile(B(), "second");
    WriteFile(A(), "second");
    WriteFile(B(), "third");
    // B comes first because of its first save; its second one adds no further entry.
    EXPECT_EQ(CollectChanges(watcher_, {A(), B()}), (Paths{B(), A()}));
}

TEST_F(FileWatcherTest, AFileThatDoesNotExistYetIsReportedWhenItAppears) {
    const std::string later = (dir_ / "later.fxh").string();
    // The folder exists but the file does not, which is enough for a watch.
    ASSERT_TRUE(watcher_.Watch(later));
    WriteFile(later, "#define X 1");
    EXPECT_EQ(CollectChanges(watcher_, {later}), Paths{later});
}

TEST_F(FileWatcherTest, AFileInAMissingFolderCannotBeWatched) {
    EXPECT_FALSE(watcher_.Watch((dir_ / "missing" / "x.fx").string()));
    EXPECT_FALSE(watcher_.Watch(""));
}

TEST(FileWatcherDescriptor, IsOpenWhileTheWatcherLivesAndClosedAfter) {
    // The later counts are compared with this starting value, since the process may hold other
    // inotify descriptors.
    const int before = InotifyDescriptors();
    {
        FileWatcher watcher;
        ASSERT_TRUE(watcher.Valid());
        EXPECT_EQ(InotifyDescriptors(), before + 1);
    }
    EXPECT_EQ(InotifyDescriptors(), before);
}

}  // namespace
}  // namespace vellmora::platform
