#pragma once
// Operations shared by the whole game: the logging switch, pooled waits for timed sequences, short
// session ids, weighted random choice, searches over object hierarchies, and a few text and web
// helpers. Everything is static; the little state there is lives for the process.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Sequence.h"
#include "math/Bounds.h"
#include "math/Random.h"
#include "math/Types.h"
#include "services/PooledWait.h"
#include "services/WebRequest.h"

class WaitPool;

class Util {
public:
    // ---- Logging switch: diagnostic lines written through these appear only while it is ON.
    enum class E_LOGLEVEL : int32_t { OFF = 0, ON = 1 };
    static inline E_LOGLEVEL LogLevel = E_LOGLEVEL::OFF; // the game itself never turns it on

    static bool LoggingOn() { return LogLevel == E_LOGLEVEL::ON; }
    static void Log(std::string_view str);
    static void LogWarning(std::string_view str);
    static void LogError(std::string_view str);
    // Formatted forms; the arguments are not formatted at all while the switch is OFF.
    template <typename... Args> static void LogFormat(fmt::format_string<Args...> f, Args&&... vals) {
        if (LoggingOn()) engine::Log::Info(fmt::format(f, std::forward<Args>(vals)...));
    }
    template <typename... Args> static void LogWarningFormat(fmt::format_string<Args...> f, Args&&... vals) {
        if (LoggingOn()) engine::Log::Warning(fmt::format(f, std::forward<Args>(vals)...));
    }
    template <typename... Args> static void LogErrorFormat(fmt::format_string<Args...> f, Args&&... vals) {
        if (LoggingOn()) engine::Log::Error(fmt::format(f, std::forward<Args>(vals)...));
    }

    // ---- Waits for timed sequences (`co_await Util::WaitForSeconds(t, 0.5f);`).
    // `seconds` rounded to a multiple of `round` (game seconds, at least 0.1; callers use 0.1, 0.5 or
    // 1), halves going to the even multiple, and shared by every caller asking for that duration. A
    // wait shorter than `round` lasts exactly `seconds` and is not shared.
    static PooledWait WaitForSeconds(float seconds, float round);
    static const PooledWait& WaitForEndOfFrame();
    static const PooledWait& WaitForFixedUpdate();
    // The process-wide pool behind WaitForSeconds.
    static WaitPool& Waits();

    // ---- Short ids (see ShortId).
    static std::string CreateShortId();
    static char FilterShortIdInput(char inputChar);
    static bool HasValidCharactersForShortId(std::string_view id);
    static bool IsValidShortId(std::string_view id);
    // A session name given from outside (command line, recordings): four capital letters or digits.
    // Wider than a generated short id so that names like "ABCD" can be chosen by hand; the level seed
    // is defined for any four characters.
    static bool IsValidSessionName(std::string_view name);
    // Why a name is not a valid session name ("character 3 is blank", "it has 5 characters; a code has
    // 4"), empty when it is one. The command line and the map's "play a code" both refuse with it.
    static std::string SessionNameProblem(std::string_view name);

    // ---- Weighted choice: draws r from [0, sum of weights] with the shared generator and returns the
    // first choice whose running total of weights reaches r, or the first choice when none does.
    // Only the pairs present in both lists take part; no choices at all logs an error and gives a
    // value-initialised result.
    template <std::ranges::random_access_range Choices>
    static std::ranges::range_value_t<Choices> WeightedChoice(std::span<const float> weights,
                                                              const Choices& choices) {
        const size_t count = std::min(weights.size(), static_cast<size_t>(std::ranges::size(choices)));
        if (count == 0) {
            engine::Log::Error("WeightedChoice has no choices to pick from");
            return {};
        }
        float sum = 0;
        for (size_t i = 0; i < count; ++i)
            sum += weights[i];
        const float r = engine::Random::Shared().Range(0.0f, sum);
        auto first = std::ranges::begin(choices);
        float total = 0;
        for (size_t i = 0; i < count; ++i) {
            total += weights[i];
            if (r <= total) return first[static_cast<std::ptrdiff_t>(i)];
        }
        return *first;
    }

    // ---- Hierarchy. A null object gives an empty result or does nothing.
    // Sets the layer (0..31) of `obj` and of all its descendants.
    static void SetLayerRecursively(engine::GameObject* obj, int newLayer);
    // `object` itself when named `name`, else the first match depth first over its descendants.
    static engine::GameObject* FindChildRecursive(engine::GameObject* object, std::string_view name);
    // A direct child or path ("Body/WeaponContainer") under `t`, else the first such match found
    // under each child in turn, so a shallow match beats one deeper in an earlier branch.
    static engine::GameObject* FindDeepChild(engine::GameObject* t, std::string_view tName);
    // Appends every descendant in `layer` to `results`, depth first, each before its own children.
    static void FindChildrenInLayer(engine::GameObject* object, int layer,
                                    std::vector<engine::GameObject*>& results);
    // The topmost ancestor of `obj` (`obj` itself when it has no parent).
    static engine::GameObject* FindTopmostParent(engine::GameObject* obj);

    // ---- Text.
    // Signed angle in degrees from v0 to v1 about the normal n.
    static float AngleSigned(engine::Vec3 v0, engine::Vec3 v1, engine::Vec3 n);
    // "h:mm:ss" or "m:ss" of whole seconds; "0:00" for no positive time.
    static std::string TimeToString(float time, bool includeHour);
    // "1st", "2nd", "3rd", "4th", "11th", "22nd"...; negative numbers always take "th".
    static std::string OrdinalSuffix(int number);
    // A share in [0, 1] as a whole percent rounded up (0.985 -> 99), ignoring the float error that
    // would turn 0.6 into 61.
    static int CeilPercent(float share);

    // ---- Web.
    // The status code of a finished request, or 0 with an error line when it has none.
    static int GetResponseCode(const WebRequest& request);
    // The code of a status line such as "HTTP/1.1 200 OK", or 0 with an error line.
    static int ParseResponseCode(std::string_view statusLine);
    // Every key=value pair of the path and query of `uri` (values are left encoded). A key that
    // appears twice is an error: it is logged and the result is empty.
    static std::optional<std::map<std::string, std::string>> ParseQueryString(std::string_view uri);
    // Follows a request each frame until it is done or kWebTimeout seconds of game time have passed,
    // then calls `success` (done without error) or `fail` (error or timeout), each only if set, and
    // disposes of the request, also when the sequence is stopped early.
    static constexpr double kWebTimeout = 5.0; // game seconds
    static engine::Sequence WWWTimeout(std::unique_ptr<WebRequest> www,
                                       std::function<void(WebRequest&)> success,
                                       std::function<void(WebRequest&)> fail);

    // ---- Bounds: a box of size 10000 about the origin, given to every mesh under `obj` (inactive
    // ones included) so that nothing is ever culled. MeshT is any component with a `bounds` field.
    static const engine::Bounds& LargeBounds();
    template <typename MeshT>
    requires requires(MeshT& m, const engine::Bounds& b) { m.bounds = b; }
    static void MaximizeBoundsForAR(engine::GameObject* obj) {
        if (!obj) return;
        std::vector<MeshT*> meshes;
        obj->GetComponentsInChildren<MeshT>(meshes, true);
        for (MeshT* m : meshes)
            m->bounds = LargeBounds();
    }
};
