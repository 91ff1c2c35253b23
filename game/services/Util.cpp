/*
 * Implements the shared helpers, most of them thin or stateless. Short id calls go to ShortId and
 * timed waits to one process-wide WaitPool, while the frame and physics waits are single objects
 * built on first use. The hierarchy searches recurse depth first and accept a null start. The web
 * helpers report malformed input through the engine log directly, so those errors appear even
 * while the logging switch is OFF. The request sequence owns its request until it ends.
 */
#include "services/Util.h"

#include <charconv>
#include <cmath>
#include <regex>

#include <fmt/format.h>

#include "core/Time.h"
#include "services/ShortId.h"
#include "services/WaitPool.h"

// ---- Logging switch

void Util::Log(std::string_view str) {
    if (LoggingOn()) engine::Log::Info(str);
}

void Util::LogWarning(std::string_view str) {
    if (LoggingOn()) engine::Log::Warning(str);
}

void Util::LogError(std::string_view str) {
    if (LoggingOn()) engine::Log::Error(str);
}

// ---- Waits

WaitPool& Util::Waits() {
    // Never destroyed: a sequence still holding one of its waits at exit must not outlive it.
    static WaitPool& pool = *new WaitPool;
    return pool;
}

PooledWait Util::WaitForSeconds(float seconds, float round) {
    return Waits().WaitForSeconds(seconds, round);
}

const PooledWait& Util::WaitForEndOfFrame() {
    static const PooledWait endOfFrame = PooledWait::Shared(engine::Wait::EndOfFrame());
    return endOfFrame;
}

const PooledWait& Util::WaitForFixedUpdate() {
    static const PooledWait fixedUpdate = PooledWait::Shared(engine::Wait::PhysicsStep());
    return fixedUpdate;
}

// ---- Short ids

std::string Util::CreateShortId() {
    return ShortId::Create();
}
char Util::FilterShortIdInput(char inputChar) {
    return ShortId::FilterInput(inputChar);
}
bool Util::HasValidCharactersForShortId(std::string_view id) {
    return ShortId::HasValidCharacters(id);
}
bool Util::IsValidShortId(std::string_view id) {
    return ShortId::IsValid(id);
}

// Defined through the problem text so that the test and the explanation cannot disagree about
// which names are allowed.
bool Util::IsValidSessionName(std::string_view name) { return SessionNameProblem(name).empty(); }

std::string Util::SessionNameProblem(std::string_view name) {
    // Characters are checked before the length, and only the first four: "AB" followed by a blank
    // and "D" reports character 3, while "ABCDE" passes the loop and is refused for having 5
    // characters. An empty name skips the loop and is refused for having 0.
    for (size_t i = 0; i < name.size() && i < 4; ++i) {
        const char c = name[i];
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) continue;
        if (c == ' ') return fmt::format("character {} is blank", i + 1);
        if (c >= 'a' && c <= 'z') return fmt::format("character {} ('{}') is not a capital letter", i + 1, c);
        return fmt::format("character {} is not a capital letter or a digit", i + 1);
    }
    if (name.size() != 4) return fmt::format("it has {} characters; a code has 4", name.size());
    return {};
}

// ---- Hierarchy

void Util::SetLayerRecursively(engine::GameObject* obj, int newLayer) {
    if (!obj) return;
    // Tested before anything is changed, so a bad layer leaves the tree untouched. The recursion
    // passes the same number down, so the test cannot start failing halfway through.
    if (newLayer < 0 || newLayer > 31) {
        // One line for the whole tree rather than one per object.
        engine::Log::ErrorF("layer {} for '{}' and its descendants is outside 0..31; left as they are",
                            newLayer, obj->name());
        return;
    }
    obj->SetLayer(newLayer);
    for (size_t i = 0; i < obj->childCount(); ++i)
        SetLayerRecursively(obj->child(i), newLayer);
}

engine::GameObject* Util::FindChildRecursive(engine::GameObject* object, std::string_view name) {
    if (!object) return nullptr;
    if (object->name() == name) return object;
    for (size_t i = 0; i < object->childCount(); ++i) {
        engine::GameObject* child = object->child(i);
        // The child's own name is compared before descending, so a leaf needs no further call and
        // the recursion below is entered only for a child that has children.
        if (child->name() == name) return child;
        if (child->childCount() > 0)
            if (engine::GameObject* found = FindChildRecursive(child, name)) return found;
    }
    return nullptr;
}

// The start object itself is never compared with the name, unlike in FindChildRecursive.
engine::GameObject* Util::FindDeepChild(engine::GameObject* t, std::string_view tName) {
    if (!t) return nullptr;
    if (engine::GameObject* direct = t->Find(tName)) return direct;
    for (size_t i = 0; i < t->childCount(); ++i)
        if (engine::GameObject* found = FindDeepChild(t->child(i), tName)) return found;
    return nullptr;
}

// The start object is not tested, only what lies below it. Results are added after whatever the
// vector already holds, so a caller reusing one must clear it first.
void Util::FindChildrenInLayer(engine::GameObject* object, int layer,
                               std::vector<engine::GameObject*>& results) {
    if (!object) return;
    for (size_t i = 0; i < object->childCount(); ++i) {
        engine::GameObject* child = object->child(i);
        if (child->layer() == layer) results.push_back(child);
        FindChildrenInLayer(child, layer, results);
    }
}

engine::GameObject* Util::FindTopmostParent(engine::GameObject* obj) {
    return obj ? &obj->root() : nullptr;
}

// ---- Text

float Util::AngleSigned(engine::Vec3 v0, engine::Vec3 v1, engine::Vec3 n) {
    // The cross product gives the sine part and the dot product the cosine part, both scaled by
    // the lengths of v0 and v1, so those two need not be unit length. The normal scales only the
    // sine part and so must be. From x to y about z gives atan2(1, 0), which is 90 degrees; about
    // -z it is -90.
    return std::atan2(glm::dot(n, glm::cross(v0, v1)), glm::dot(v0, v1)) * 57.29578f;
}

std::string Util::TimeToString(float time, bool includeHour) {
    if (!(time > 0)) return "0:00"; // NaN too
    // Whole seconds in double arithmetic: no integer conversion to overflow for long times.
    const double whole = std::floor(static_cast<double>(time));
    const double seconds = std::fmod(whole, 60.0);
    // For 3725.9 seconds, whole is 3725 and seconds is 5: with hours the text is "1:02:05", and
    // without them the minutes run past 59, giving "62:05".
    if (includeHour) {
        const double hours = std::floor(static_cast<double>(time) / 3600.0);
        const double minutes = std::floor(std::fmod(whole, 3600.0) / 60.0);
        return fmt::format("{:.0f}:{:02.0f}:{:02.0f}", hours, minutes, seconds);
    }
    const double minutes = std::floor(static_cast<double>(time) / 60.0);
    return fmt::format("{:.0f}:{:02.0f}", minutes, seconds);
}

int Util::CeilPercent(float share) {
    if (!std::isfinite(share)) return 0;
    // The float nearest 0.6 is slightly larger, so times 100 it comes to about 60.000002 and would
    // round up to 61; taking off 0.0001 first brings it to 60. Real fractions survive: 98.5 still
    // becomes 99.
    return static_cast<int>(std::ceil(static_cast<double>(share) * 100.0 - 1e-4));
}

std::string Util::OrdinalSuffix(int number) {
    // % keeps the sign, so negative numbers never match and take "th".
    const int last = number % 10, lastTwo = number % 100;
    if (last == 1 && lastTwo != 11) return fmt::format("{}st", number);
    if (last == 2 && lastTwo != 12) return fmt::format("{}nd", number);
    if (last == 3 && lastTwo != 13) return fmt::format("{}rd", number);
    return fmt::format("{}th", number);
}

// ---- Web

int Util::GetResponseCode(const WebRequest& request) {
    const WebRequest::Headers* headers = request.responseHeaders();
    if (!headers) {
        engine::Log::Error("no response headers.");
        return 0;
    }
    auto status = headers->find("STATUS");
    if (status == headers->end()) {
        engine::Log::Error("response headers has no STATUS.");
        return 0;
    }
    return ParseResponseCode(status->second);
}

int Util::ParseResponseCode(std::string_view statusLine) {
    // Split at every single space, keeping empty parts, as the status line's fields are one space apart.
    std::string_view parts[2];
    size_t count = 0;
    for (size_t start = 0;;) {
        const size_t space = statusLine.find(' ', start);
        // Only the first two fields are stored, but counting goes on to the end. "HTTP/1.1 404 Not
        // Found" leaves "404" in parts[1] and a count of 4.
        if (count < 2)
            parts[count] = statusLine.substr(start, space == std::string_view::npos ? space : space - start);
        ++count;
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    // A reason phrase, or at least the space before it, is required: "HTTP/1.1 200" has two fields
    // and is refused.
    if (count < 3) {
        engine::Log::ErrorF("invalid response status: {}", statusLine);
        return 0;
    }
    std::string_view digits = parts[1];
    // std::from_chars does not accept a leading plus, so it is dropped here; a lone "+" is kept
    // and fails the parse below.
    if (digits.size() > 1 && digits.front() == '+') digits.remove_prefix(1);
    int code = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    // The end check makes the whole field count: "200x" parses as 200 but stops before the x and
    // is refused.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        engine::Log::ErrorF("invalid response code: {}", parts[1]);
        return 0;
    }
    return code;
}

namespace {
// The path and query of a URI: what follows the scheme and authority, up to any fragment. A string
// without a scheme is taken to be a path already.
std::string_view PathAndQuery(std::string_view uri) {
    size_t start = 0;
    if (const size_t scheme = uri.find("://"); scheme != std::string_view::npos) {
        start = uri.find_first_of("/?#", scheme + 3);
        // An authority with nothing after it has neither path nor query.
        if (start == std::string_view::npos) return {};
    }
    const size_t fragment = uri.find('#', start);
    return uri.substr(start, fragment == std::string_view::npos ? fragment : fragment - start);
}
} // namespace

std::optional<std::map<std::string, std::string>> Util::ParseQueryString(std::string_view uri) {
    static const std::regex regex(R"([?|&]([\w\.]+)=([^?|^&]+))");
    const std::string_view pq = PathAndQuery(uri);
    std::map<std::string, std::string> result;
    for (std::cregex_iterator it(pq.data(), pq.data() + pq.size(), regex), end; it != end; ++it) {
        // try_emplace leaves an existing entry alone and reports it, which is how a repeated key
        // is noticed. A string with no pairs returns an empty map, which callers can tell apart
        // from the nullopt of a repeat.
        auto [where, added] = result.try_emplace((*it)[1].str(), (*it)[2].str());
        if (!added) {
            engine::Log::ErrorF("query string repeats the key '{}': {}", where->first, uri);
            return std::nullopt;
        }
    }
    return result;
}

engine::Sequence Util::WWWTimeout(std::unique_ptr<WebRequest> www, std::function<void(WebRequest&)> success,
                                  std::function<void(WebRequest&)> fail) {
    // Without a request neither callback runs.
    if (!www) co_return;
    // Disposes of the request however the sequence ends, including when its host stops it.
    struct DisposeAtEnd {
        WebRequest& request;
        ~DisposeAtEnd() { request.Dispose(); }
    } disposeAtEnd{*www};

    const double start = engine::Time::time();
    while (!www->isDone() && engine::Time::time() - start < kWebTimeout)
        co_await engine::Wait::NextFrame();

    // Completion is asked again because the loop also ends on the timeout. The callbacks borrow
    // the request: it is disposed of and freed once the sequence ends, so they must not keep the
    // reference.
    if (www->isDone() && www->error().empty()) {
        if (success) success(*www);
    } else if (fail) {
        fail(*www);
    }
}

const engine::Bounds& Util::LargeBounds() {
    static const engine::Bounds large(engine::Vec3(0.0f), engine::Vec3(10000.0f));
    return large;
}
