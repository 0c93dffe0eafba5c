/*
 * Runs one effect job in a separate compiler process and turns whatever happens to that process
 * into a result or a diagnostic. FindCompilerExecutable picks the program, Session::Run spawns it
 * with one end of a socket pair as its standard input and output and sends the request, and
 * Converse then serves include queries and progress reports until a result, a limit or the end of
 * the stream. Child and Descriptor clean up on each way out. Diagnostics made here take their
 * position from working_, which follows the compiler's progress reports.
 */
#include "compiler_process.h"

#include "compile_messages.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

extern char** environ;

namespace vellmora::d3dx::effect {
namespace {

constexpr char kExecutableName[] = "vellmora-effect-compiler";
// Upper bound on one wait in Converse, so the child's memory is sampled regularly even while it
// sends nothing.
constexpr std::chrono::milliseconds kMemoryCheckInterval{50};

using Clock = std::chrono::steady_clock;

class Descriptor {
public:
    // -1 stands for no descriptor, and Reset returns to it, so a descriptor closed early is not
    // closed again by the destructor.
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Reset(); }
    int Get() const { return fd_; }
    void Reset() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// The child, killed and reaped unless it was reaped already.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid_ <= 0) return;
        // SIGKILL cannot be caught or ignored, so the Wait that follows does not depend on the
        // child's cooperation. It also reaps the child, which would otherwise stay behind as a
        // zombie.
        kill(pid_, SIGKILL);
        Wait();
    }
    pid_t Pid() const { return pid_; }
    // Waits for the end of the process and returns its wait status.
    int Wait() {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        // Once reaped, the process number may be given to another process; -1 keeps the destructor
        // from signalling that one.
        pid_ = -1;
        return status;
    }
    std::size_t ResidentBytes() const {
        std::ifstream statm("/proc/" + std::to_string(pid_) + "/statm");
        std::size_t pages = 0, resident = 0;
        // The second number in statm is the resident size in pages. If the file cannot be read,
        // resident stays 0 and the result is 0.
        statm >> pages >> resident;
        return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    }

private:
    pid_t pid_;
};

// The compiler's environment: ours, except that in sanitized builds a crash of the HLSL front
// end is left to the signal, as in other builds, instead of a sanitizer report for a library
// that is not ours.
std::vector<std::string> ChildEnvironment() {
    std::vector<std::string> variables;
#if defined(__SANITIZE_ADDRESS__)
    std::string asan = "ASAN_OPTIONS=";
    for (char** v = environ; *v != nullptr; ++v) {
        if (std::strncmp(*v, asan.c_str(), asan.size()) == 0) {
            // The caller's own options are kept, with a colon so that the ones added below can
            // follow them.
            asan = std::string(*v) + ":";
        } else {
            variables.emplace_back(*v);
        }
    }
    variables.push_back(asan + "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0:handle_sigill=0");
#else
    for (char** v = environ; *v != nullptr; ++v) variables.emplace_back(*v);
#endif
    return variables;
}

// A group named as the owner, with no one else in it: the user-private group that a umask of
// 002 gives write access to, which lets no one else write.
bool IsOwnersPrivateGroup(uid_t owner, gid_t group) {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it has no fixed limit, hence the fallback of 16384 bytes.
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? std::max(size, 16384L) : 16384L));
    struct passwd user {};
    struct passwd* userFound = nullptr;
    if (getpwuid_r(owner, &user, buffer.data(), buffer.size(), &userFound) != 0 || userFound == nullptr) return false;
    // Copied because the group lookup below reuses the buffer that pw_name points into.
    const std::string userName = user.pw_name;
    struct group entry {};
    struct group* groupFound = nullptr;
    if (getgrgid_r(group, &entry, buffer.data(), buffer.size(), &groupFound) != 0 || groupFound == nullptr) return false;
    if (userName != entry.gr_name) return false;
    for (char** member = entry.gr_mem; *member != nullptr; ++member) {
        if (userName != *member) return false;
    }
    return true;
}

// Owned by root or by us, and writable by no one else (a sticky folder, such as /tmp, lets no
// one else rename or remove what is ours in it).
bool OnlyOursToChange(const struct stat& info) {
    const bool owner = info.st_uid == 0 || info.st_uid == geteuid();
    // The account and group lookups run only when the group write bit is set.
    const bool groupWrites = (info.st_mode & S_IWGRP) != 0 && !IsOwnersPrivateGroup(info.st_uid, info.st_gid);
    const bool othersWrite = groupWrites || (info.st_mode & S_IWOTH) != 0;
    // The sticky bit excuses folders only. A root-owned folder of mode 1777 passes, while a file
    // of mode 0666 fails whoever owns it.
    return owner && (!othersWrite || (S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0));
}

bool IsInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    // Compares whole path components, not characters: /a/build/bin is inside /a/build, but
    // /a/build2 is not. A path shorter than the folder is not inside it.
    const auto [end, unused] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

}  // namespace

bool IsTrustedExecutable(const std::filesystem::path& path) {
    std::error_code error;
    // Symbolic links are resolved first, so the checks below apply to the real file and the
    // folders that really lead to it.
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    struct stat info {};
    if (error || stat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || access(real.c_str(), X_OK) != 0 ||
        !OnlyOursToChange(info)) {
        return false;
    }
    // Each folder up to the root is checked, since whoever can write to one of them could replace
    // what lies below it. The root itself is checked before the loop returns true.
    for (std::filesystem::path folder = real.parent_path();; folder = folder.parent_path()) {
        if (stat(folder.c_str(), &info) != 0 || !OnlyOursToChange(info)) return false;
        if (folder == folder.root_path()) return true;
    }
}

namespace {

class Session {
public:
    Session(const EffectRequest& request, IncludeSource& includes, const CompilerLimits& limits,
            std::vector<Diagnostic>& errors)
        : request_(request), includes_(includes), limits_(limits), errors_(errors),
          working_{request.path, 1, 1, {}} {}

    // Each return of false leaves at least one new diagnostic in errors_; result is assigned only
    // on success.
    bool Run(EffectJobResult& result) {
        const std::string executable = FindCompilerExecutable();
        if (executable.empty()) {
            return Fail(std::string("the effect compiler (") + kExecutableName +
                        ") is missing beside the program, or stands where others can change it");
        }
        int sockets[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
            return Fail(std::string("the effect compiler cannot be started: ") + std::strerror(errno));
        }
        Descriptor ours(sockets[0]);
        Descriptor theirs(sockets[1]);
        pid_t pid = -1;
        const int spawned = Spawn(executable, theirs.Get(), pid);
        // Our copy of the child's end must go: while it stayed open, the death of the child would
        // not show up as the end of the stream in Converse.
        theirs.Reset();
        if (spawned != 0) {
            return Fail(std::string("the effect compiler cannot be started: ") + std::strerror(spawned));
        }
        // Declared after the descriptors and so destroyed before them: on any return from here on,
        // the child is killed and reaped before our socket closes.
        Child child(pid);
        // Keeps a child that stops reading from blocking our sends without end. The limit is split
        // into seconds and microseconds: 2500 ms becomes 2 s and 500000 us.
        const timeval sendLimit{static_cast<time_t>(limits_.time.count() / 1000),
                                static_cast<suseconds_t>(limits_.time.count() % 1000 * 1000)};
        setsockopt(ours.Get(), SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
        // One deadline covers the whole conversation, including the time spent opening includes.
        deadline_ = Clock::now() + limits_.time;
        // The result is not tested: if the child is already gone, Converse finds the stream closed
        // and the exit status gives the message.
        SendFrame(ours.Get(), EncodeRequest(request_, {limits_.memoryMegabytes, limits_.processorSeconds}));
        JobOutcome outcome;
        switch (Converse(ours.Get(), child, outcome)) {
            case End::Result:
                break;
            case End::Closed:
                // Wait reaps the child here to learn how it ended; in the other cases the
                // destructor kills it.
                return Fail(DeathMessage(child.Wait()));
            case End::TimedOut:
                return Fail("compilation timed out after " + Seconds(limits_.time));
            case End::TooLarge:
                return Fail("the effect compiler used more than " + std::to_string(limits_.memoryMegabytes) +
                            " MB of memory");
            case End::Malformed:
                return Fail("the effect compiler sent malformed output");
        }
        // Diagnostics are passed on for successful jobs too.
        errors_.insert(errors_.end(), outcome.errors.begin(), outcome.errors.end());
        if (!outcome.ok) {
            if (outcome.errors.empty()) return Fail("compilation failed");
            return false;
        }
        result = std::move(outcome.result);
        return true;
    }

private:
    enum class End { Result, Closed, TimedOut, TooLarge, Malformed };

    // Returns 0 or an error number, as posix_spawn does, rather than setting errno; Run hands it
    // to strerror.
    static int Spawn(const std::string& executable, int socket, pid_t& pid) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, socket, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, socket, STDOUT_FILENO);
        // Runs after the two duplications, so it also closes the socket's original number in the
        // child. Standard error stays shared with us.
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        char* argv[] = {const_cast<char*>(executable.c_str()), nullptr};
        std::vector<std::string> variables = ChildEnvironment();
        std::vector<char*> environment;
        // The pointers refer into the strings of variables, which must stay unchanged until
        // posix_spawn returns.
        for (std::string& v : variables) environment.push_back(v.data());
        environment.push_back(nullptr);
        const int result = posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv, environment.data());
        posix_spawn_file_actions_destroy(&actions);
        return result;
    }

    // Runs on this thread until the conversation ends; include files are opened from within it.
    End Converse(int fd, const Child& child, JobOutcome& outcome) {
        FrameBuffer frames;
        std::string payload;
        FrameKind kind{};
        for (;;) {
            // One read may bring several frames, so all complete ones are handled before waiting
            // again. A result that has already arrived is therefore taken before the deadline or
            // memory is looked at.
            while (frames.Next(kind, payload)) {
                if (kind == FrameKind::Result) return DecodeOutcome(payload, outcome) ? End::Result : End::Malformed;
                if (!Answer(fd, kind, payload)) return End::Malformed;
            }
            if (frames.Malformed()) return End::Malformed;
            const auto now = Clock::now();
            if (now >= deadline_) return End::TimedOut;
            if (child.ResidentBytes() > (std::size_t{limits_.memoryMegabytes} << 20)) return End::TooLarge;
            const auto wait = std::min(std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - now),
                                       kMemoryCheckInterval);
            pollfd readable{fd, POLLIN, 0};
            // The cast above rounds down, so 1 is added: with 0.4 ms left, poll waits 1 ms instead
            // of spinning on 0.
            const int ready = poll(&readable, 1, static_cast<int>(wait.count()) + 1);
            if (ready < 0 && errno != EINTR) return End::Closed;
            // A timeout or an interrupting signal goes back to the deadline and memory checks.
            if (ready <= 0) continue;
            char chunk[65536];
            const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR) continue;
            // 0 means the child's end has closed, normally because the process ended.
            if (n <= 0) return End::Closed;
            frames.Append(chunk, static_cast<std::size_t>(n));
        }
    }

    bool Answer(int fd, FrameKind kind, const std::string& payload) {
        // Stored at once, so that a later crash or timeout is reported at the shader call being
        // compiled.
        if (kind == FrameKind::Compiling) return DecodeCompiling(payload, working_);
        IncludeQuery query;
        if (kind != FrameKind::IncludeRequest || !DecodeIncludeQuery(payload, query)) return false;
        IncludeAnswer answer;
        // A refusal is sent back as well, since the compiler blocks until it gets its reply;
        // contents then carries whatever Open left there.
        answer.found = includes_.Open(query.system, query.name, query.includer, answer.resolvedName, answer.contents);
        SendFrame(fd, EncodeIncludeAnswer(answer));
        // A failed send is not reported here; Converse notices a dead child at its next read.
        return true;
    }

    std::string DeathMessage(int status) const {
        // The child gives itself a processor time limit, and SIGXCPU is how the kernel reports
        // that it was reached. It is tested before the general signal case, which would call it a
        // crash.
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) {
            return "compilation timed out after " + std::to_string(limits_.processorSeconds) + " s of processor time";
        }
        if (WIFSIGNALED(status)) {
            const int signal = WTERMSIG(status);
            // sigdescr_np returns null for a number it does not know.
            const char* name = sigdescr_np(signal);
            return "the HLSL compiler crashed (signal " + std::to_string(signal) + ", " +
                   (name != nullptr ? name : "unknown") + ")";
        }
        return "the effect compiler stopped without a result (exit status " + std::to_string(WEXITSTATUS(status)) +
               ")";
    }

    static std::string Seconds(std::chrono::milliseconds time) {
        // Rounds to the nearest tenth: 2550 ms gives 26 tenths and "2.6 s", while 30000 ms gives
        // 300 and "30 s" without a decimal.
        const auto tenths = (time.count() + 50) / 100;
        std::string text = std::to_string(tenths / 10);
        if (tenths % 10 != 0) text.append(1, '.').append(std::to_string(tenths % 10));
        return text.append(" s");
    }

    // Returns false so that callers can record the failure and leave in one statement.
    bool Fail(std::string message) {
        Diagnostic d = working_;
        d.message = std::move(message);
        errors_.push_back(std::move(d));
        return false;
    }

    const EffectRequest& request_;
    IncludeSource& includes_;
    const CompilerLimits& limits_;
    std::vector<Diagnostic>& errors_;
    Diagnostic working_;  // where the compiler is: the file, then the shader call it works on
    Clock::time_point deadline_;
};

}  // namespace

std::string FindCompilerExecutable() {
    std::error_code error;
    // The link names the running program's own file, so the search does not depend on the working
    // directory or PATH.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path besideUs = self.parent_path() / kExecutableName;
    if (IsTrustedExecutable(besideUs)) return besideUs.string();
    // The build's compiler only for a program of that build tree: a copied or installed binary
    // must not run whatever stands at the path where it was built.
    const std::filesystem::path tree = std::filesystem::canonical(VELLMORA_BUILD_TREE, error);
    // The tree is made canonical because the link's target is already a resolved path; otherwise a
    // symbolic link in the build path would make the comparison fail.
    if (error || !IsInside(self, tree)) return {};
    return IsTrustedExecutable(VELLMORA_EFFECT_COMPILER_BUILD_PATH) ? VELLMORA_EFFECT_COMPILER_BUILD_PATH
                                                                    : std::string();
}

bool RunEffectJobInCompilerProcess(const EffectRequest& request, IncludeSource& includes,
                                   const CompilerLimits& limits, EffectJobResult& result,
                                   std::vector<Diagnostic>& errors) {
    // The temporary session lives until Run returns, so the references it holds stay valid
    // throughout.
    return Session(request, includes, limits, errors).Run(result);
}

}  // namespace vellmora::d3dx::effect
