#include "font_match.h"

#include <process_environment.h>

#include <fontconfig/fontconfig.h>
#include <pthread.h>

#include <chrono>
#include <future>
#include <memory>

namespace vellmora::d3dx {
namespace {

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

constexpr int kBoldThreshold = 600;  // GDI weights from semi-bold up draw bold

// Fontconfig keeps its configuration process-wide, and loading it (every configuration file
// and font cache) takes tens of milliseconds. The load starts on a thread of its own as the
// library is loaded, so it runs beside the program's window and GL start-up, on any of the
// process's processors (threads started later inherit the main thread's binding to one);
// the first match waits for it. Where no thread can be started, the first match loads it.
// Fontconfig and expat read the environment as they load, while the window is being made.
std::shared_future<bool> StartLoadingConfiguration() noexcept {
    const auto load = [] { return FcInit() == FcTrue; };
    try {
        return std::async(std::launch::async, [reader = std::make_unique<EnvironmentReader>(), load]() mutable {
                   const std::unique_ptr<EnvironmentReader> reading = std::move(reader);
                   return load();
               }).share();
    } catch (...) {
        return std::async(std::launch::deferred, load).share();
    }
}

const std::shared_future<bool> configurationLoaded = StartLoadingConfiguration();

// A fork copies the locks the loader holds at that moment into a child that may need them
// before it execs: SDL's D-Bus start-up forks dbus-launch where no session bus runs, and the
// child's malloc then waits forever on the allocator's lock under AddressSanitizer. So a fork
// first waits for the load, which joins its thread; a deferred load is left to the first match.
void FinishLoadingBeforeFork() {
    if (configurationLoaded.wait_for(std::chrono::seconds(0)) != std::future_status::deferred) {
        configurationLoaded.wait();
    }
}

[[maybe_unused]] const bool forkWaitsForTheLoad = pthread_atfork(FinishLoadingBeforeFork, nullptr, nullptr) == 0;

}  // namespace

std::optional<FontFile> MatchFont(const char* faceName, UINT weight, bool italic) {
    if (!configurationLoaded.get()) return std::nullopt;
    const int gdiWeight = weight == 0 ? 400 : static_cast<int>(weight);
    const Pattern request(FcPatternCreate());
    if (!request) return std::nullopt;
    if (faceName && *faceName) {
        FcPatternAddString(request.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName));
    }
    FcPatternAddInteger(request.get(), FC_WEIGHT, FcWeightFromOpenType(gdiWeight));
    FcPatternAddInteger(request.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(request.get(), FC_SCALABLE, FcTrue);
    if (!FcConfigSubstitute(nullptr, request.get(), FcMatchPattern)) return std::nullopt;
    FcDefaultSubstitute(request.get());

    FcResult result = FcResultNoMatch;
    const Pattern match(FcFontMatch(nullptr, request.get(), &result));
    if (!match || result != FcResultMatch) return std::nullopt;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;

    FontFile found;
    found.path = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &found.index);
    int matchedWeight = FC_WEIGHT_REGULAR, matchedSlant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &matchedWeight);
    FcPatternGetInteger(match.get(), FC_SLANT, 0, &matchedSlant);
    found.emboldenFallback = gdiWeight >= kBoldThreshold && FcWeightToOpenType(matchedWeight) < kBoldThreshold;
    found.slantFallback = italic && matchedSlant == FC_SLANT_ROMAN;
    return found;
}

}  // namespace vellmora::d3dx
