// The effect cache as the demo's start-up meets it, headless on the real platform: entries
// damaged in every way an earlier run, another build or the disk can leave them (each sealed
// again with a valid checksum, so that the checks behind the checksum are what is tested), a
// folder in an entry's place, nine processes of this build starting at once on a cold and on a
// warm cache, and a cache on a full file system. Start-up must succeed every time, and the
// cache must hold sound entries afterwards. Also: which compiler executable a copy of a
// program runs. Child processes are this binary again, started with --start or --compiler.
#include "compiler_process.h"
#include "effect_cache.h"

#include <gtest/gtest.h>
#include <process_environment.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "headless_program.h"
#include "render/content_objects.h"

extern char** environ;

namespace vellmora::d3dx::effect {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

fs::path Self() { return fs::read_symlink("/proc/self/exe"); }

const char* SourceDir() {
    const char* source = std::getenv("VELLMORA_SOURCE_DIR");
    return source != nullptr ? source : ".";
}

// Runs a program with arguments; its exit status (or 128 + signal) and its standard output.
int RunChild(const std::vector<std::string>& argv, std::string* output = nullptr) {
    const fs::path out = fs::temp_directory_path() / ("vellmora-child-" + std::to_string(getpid()) + "-" +
                                                      std::to_string(std::rand()));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (output != nullptr) *output = ReadAll(out);
    fs::remove(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class CacheStartup : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("vellmora-cache-startup-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        const char* cache = std::getenv("XDG_CACHE_HOME");
        saved_ = cache != nullptr ? std::optional<std::string>(cache) : std::nullopt;
        setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
        cwd_ = fs::current_path();
    }
    void TearDown() override {
        if (saved_) {
            setenv("XDG_CACHE_HOME", saved_->c_str(), 1);
        } else {
            unsetenv("XDG_CACHE_HOME");
        }
        fs::current_path(cwd_);
        fs::remove_all(root_);
    }

    fs::path Folder() const { return root_ / "cache" / "vellmora" / "effects"; }
    std::vector<fs::path> Entries() const {
        std::vector<fs::path> entries;
        std::error_code error;
        for (const auto& e : fs::directory_iterator(Folder(), error)) {
            if (e.path().extension() == ".vfx") entries.push_back(e.path());
        }
        return entries;
    }

    // The demo's start-up in this process: every effect and colour map loaded, or why not.
    std::string Start() {
        const std::string failure = vellmora::test::StartHeadlessProgram(SourceDir(), 64, 64);
        const bool loaded = g_pAmbientEffect != nullptr && g_pBlinnPhongEffectSM20 != nullptr;
        vellmora::test::StopHeadlessProgram();
        fs::current_path(cwd_);
        return failure.empty() && !loaded ? "an effect is missing" : failure;
    }

    // Every entry decodes to a result whose stages have their main function.
    void ExpectSoundEntries() {
        ASSERT_FALSE(Entries().empty());
        for (const fs::path& path : Entries()) {
            SCOPED_TRACE(path.string());
            CacheEntry entry;
            ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
            ASSERT_TRUE(DecodeCacheEntry(ReadAll(path), entry));
            for (const CompiledStage& stage : entry.result.stages) {
                EXPECT_NE(stage.glsl.glsl.find("void main()"), std::string::npos);
            }
        }
    }

    fs::path root_, cwd_;
    std::optional<std::string> saved_;
};

// The first stage with a parameter block member that has more than one component.
BlockMember* WideMember(EffectJobResult& result) {
    for (CompiledStage& stage : result.stages) {
        for (BlockMember& m : stage.glsl.block.members) {
            if (m.type[0].rows * m.type[0].columns > 1) return &m;
        }
    }
    return nullptr;
}

ReflectedBlock* FirstBlock(EffectJobResult& result) {
    for (CompiledStage& stage : result.stages) {
        if (stage.glsl.hasBlock) return &stage.glsl.block;
    }
    return nullptr;
}

TEST_F(CacheStartup, EveryDamagedEntryIsDroppedAndCompiledAgainSilently) {
    // Damage to the decoded entry, then sealed again; false when the entry has nothing to damage.
    const struct {
        const char* name;
        std::function<bool(CacheEntry&)> damage;
    } cases[] = {
        {"an offset past the parameter block",
         [](CacheEntry& e) {
             ReflectedBlock* block = FirstBlock(e.result);
             if (block == nullptr || block->members.empty()) return false;
             block->members.back().offset = block->size + 4096;
             return true;
         }},
        {"a block claiming 4 GiB",
         [](CacheEntry& e) {
             ReflectedBlock* block = FirstBlock(e.result);
             if (block == nullptr) return false;
             block->size = 0xFFFFFFF0u;
             return true;
         }},
        {"strides that put components on each other",
         [](CacheEntry& e) {
             BlockMember* m = WideMember(e.result);
             if (m == nullptr) return false;
             m->type[0].rowStride = 0;
             m->type[0].columnStride = 0;
             return true;
         }},
        {"a flipped bit in a shader's text, which then does not link",
         [](CacheEntry& e) {
             for (CompiledStage& stage : e.result.stages) {
                 const std::size_t at = stage.glsl.glsl.find("void main()");
                 if (at == std::string::npos) continue;
                 stage.glsl.glsl[at + 6] ^= 0x02;  // "main" becomes "mcin"
                 return true;
             }
             return false;
         }},
    };
    ASSERT_EQ(Start(), "") << "cold";
    const std::vector<fs::path> entries = Entries();
    ASSERT_FALSE(entries.empty());
    std::vector<std::string> good;
    for (const fs::path& path : entries) good.push_back(ReadAll(path));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int damaged = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            CacheEntry entry;
            ASSERT_TRUE(DecodeCacheEntry(good[i], entry));
            if (!c.damage(entry)) {
                WriteAll(entries[i], good[i]);
                continue;
            }
            WriteAll(entries[i], EncodeCacheEntry(entry));
            ++damaged;
        }
        ASSERT_GT(damaged, 0);
        EXPECT_EQ(Start(), "") << "start-up with the damaged entries";
        ExpectSoundEntries();
    }
}

TEST_F(CacheStartup, DamageBelowTheChecksumAndThingsInAnEntrysPlaceAreReplaced) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> damage;
    } cases[] = {
        {"one bit flipped", [](const fs::path& p) {
             std::string bytes = ReadAll(p);
             bytes[bytes.size() / 2] ^= 0x10;
             WriteAll(p, bytes);
         }},
        {"cut short", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
        {"a folder", [](const fs::path& p) {
             fs::remove(p);
             fs::create_directories(p / "inside");
         }},
        {"a link to a device", [](const fs::path& p) {
             fs::remove(p);
             fs::create_symlink("/dev/zero", p);
         }},
    };
    ASSERT_EQ(Start(), "") << "cold";
    const std::vector<fs::path> entries = Entries();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const fs::path& path : entries) c.damage(path);
        EXPECT_EQ(Start(), "");
        ExpectSoundEntries();
        struct stat before {};
        ASSERT_EQ(stat(entries[0].c_str(), &before), 0);
        EXPECT_EQ(Start(), "");
        struct stat after {};
        ASSERT_EQ(stat(entries[0].c_str(), &after), 0);
        EXPECT_EQ(before.st_ino, after.st_ino) << "the next start uses the new entry instead of compiling again";
    }
}

// Nine processes of this build starting at the same moment share the cache, cold and warm.
TEST_F(CacheStartup, NineConcurrentStartsAllSucceedOnAColdAndAWarmCache) {
    constexpr int kStarts = 9;
    // Mesa's cache shares the folder, as for the demo.
    unsetenv("MESA_SHADER_CACHE_DISABLE");
    for (const char* phase : {"cold", "warm"}) {
        SCOPED_TRACE(phase);
        std::vector<pid_t> children;
        for (int i = 0; i < kStarts; ++i) {
            const std::string self = Self().string();
            char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>("--start"), nullptr};
            pid_t pid = -1;
            ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ), 0);
            children.push_back(pid);
        }
        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        }
        ExpectSoundEntries();
    }
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
}

TEST_F(CacheStartup, ACacheOnAFullFileSystemNeitherCrashesNorFailsStartUp) {
    const fs::path mount = root_ / "full";
    fs::create_directories(mount);
    if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    }
    std::ofstream fill(mount / "fill", std::ios::binary);
    const std::string block(4096, '\0');
    while (fill.write(block.data(), block.size())) {
    }
    fill.close();
    setenv("XDG_CACHE_HOME", mount.c_str(), 1);
    unsetenv("MESA_SHADER_CACHE_DISABLE");
    unsetenv("MESA_GLSL_CACHE_DISABLE");
    // A process of its own: Mesa's cache is set up once per process.
    std::string output;
    const int status = RunChild({Self().string(), "--start"}, &output);
    umount2(mount.c_str(), MNT_DETACH);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("started"), std::string::npos) << output;
}

// Whether this user's own group is named as the user and holds no one else.
bool OwnersPrivateGroup() {
    const struct passwd* user = getpwuid(geteuid());
    const struct group* group = getgrgid(getegid());
    if (user == nullptr || group == nullptr || std::strcmp(user->pw_name, group->gr_name) != 0) return false;
    for (char** member = group->gr_mem; *member != nullptr; ++member) {
        if (std::strcmp(*member, user->pw_name) != 0) return false;
    }
    return true;
}

// A copy of a program finds the compiler only beside itself, and only where no one else can
// change it; the build tree's compiler is for the build tree's programs.
TEST_F(CacheStartup, ACopiedProgramRunsOnlyATrustedCompilerBesideIt) {
    const std::string here = FindCompilerExecutable();
    ASSERT_FALSE(here.empty()) << "this test program runs in the build tree";
    const fs::path folder = root_ / "copy";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    const fs::path copy = folder / "program";
    fs::copy_file(Self(), copy);
    const fs::path compiler = folder / "vellmora-effect-compiler";
    const auto found = [&] {
        std::string output;
        EXPECT_EQ(RunChild({copy.string(), "--compiler"}, &output), 0);
        return output;
    };
    EXPECT_EQ(found(), "\n") << "not the build tree's, at " << here;

    fs::copy_file(here, compiler);
    EXPECT_EQ(found(), compiler.string() + "\n");

    // The files a umask of 002 makes: writable by the owner's own group, which holds no one else.
    const bool privateGroup = OwnersPrivateGroup();
    // A group that others may be in, where this test may hand files to it.
    const struct group* shared = getgrnam("users");
    const bool canShare = shared != nullptr && chown(compiler.c_str(), static_cast<uid_t>(-1), shared->gr_gid) == 0 &&
                          chown(compiler.c_str(), static_cast<uid_t>(-1), getegid()) == 0;
    const struct {
        const char* name;
        fs::path path;
        fs::perms added;
        bool sharedGroup;
        bool trusted;
    } cases[] = {
        {"the compiler writable by everyone", compiler, fs::perms::others_write, false, false},
        {"its folder writable by everyone", folder, fs::perms::others_write, false, false},
        {"a folder above writable by everyone", root_, fs::perms::others_write, false, false},
        {"the compiler writable by a shared group", compiler, fs::perms::group_write, true, false},
        {"its folder writable by a shared group", folder, fs::perms::group_write, true, false},
        {"the compiler writable by the owner's private group", compiler, fs::perms::group_write, false, true},
        {"its folder writable by the owner's private group", folder, fs::perms::group_write, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.sharedGroup && !canShare) continue;
        if (!c.sharedGroup && c.trusted && !privateGroup) continue;
        if (c.sharedGroup) {
            ASSERT_EQ(chown(c.path.c_str(), static_cast<uid_t>(-1), shared->gr_gid), 0);
        }
        fs::permissions(c.path, c.added, fs::perm_options::add);
        EXPECT_EQ(found(), c.trusted ? compiler.string() + "\n" : "\n");
        fs::permissions(c.path, c.added, fs::perm_options::remove);
        if (c.sharedGroup) {
            ASSERT_EQ(chown(c.path.c_str(), static_cast<uid_t>(-1), getegid()), 0);
        }
        EXPECT_EQ(found(), compiler.string() + "\n");
    }
    if (!canShare) std::printf("no shared group to hand the files to: its cases were left out\n");
    if (!privateGroup) std::printf("this user has no private group: its cases were left out\n");
}

}  // namespace
}  // namespace vellmora::d3dx::effect

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--start") == 0) {
        const std::string failure = vellmora::test::StartHeadlessProgram(vellmora::d3dx::effect::SourceDir(), 64, 64);
        const bool loaded = g_pAmbientEffect != nullptr && g_pBlinnPhongEffectSM20 != nullptr;
        vellmora::test::StopHeadlessProgram();
        std::printf("%s\n", failure.empty() && loaded ? "started" : failure.c_str());
        return failure.empty() && loaded ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--compiler") == 0) {
        std::printf("%s\n", vellmora::d3dx::effect::FindCompilerExecutable().c_str());
        return 0;
    }
    // Tests set environment variables, which the font configuration's loader may be reading.
    vellmora::AwaitEnvironmentReaders();
    // Mesa would set its own cache up once, in the first test's folder, which later tests remove.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
