#include "store/PreferenceStore.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <system_error>

#include <fcntl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sys/file.h>
#include <unistd.h>

#include "core/JsonText.h"
#include "core/Log.h"
#include "core/TextFile.h"
#include "store/DurableFile.h"

namespace engine {
namespace {

PreferenceStore* g_current = nullptr;

constexpr size_t kMaxFileBytes = 16u << 20; // a preference file this big is not one of ours

// Floats are written in their shortest form that reads back to the same float, so that the file
// says 0.6 and not 0.60000002384185791. JSON has no NaN or infinity; those are written as text.
void AppendFloat(std::string& out, float f) {
    if (std::isnan(f)) {
        out += "\"NaN\"";
    } else if (std::isinf(f)) {
        out += f > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    } else {
        char buffer[32];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, f);
        out.append(buffer, r.ptr);
        // Keep it a JSON number that reads as a float, not an int.
        if (std::string_view(buffer, static_cast<size_t>(r.ptr - buffer)).find_first_of(".eE") == std::string_view::npos)
            out += ".0";
    }
}

void AppendString(std::string& out, std::string_view s) {
    // Plain printable ASCII (every key, most values) needs no escaping and is written as it is.
    if (std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; })) {
        out += '"';
        out += s;
        out += '"';
        return;
    }
    // Text that is not valid UTF-8 cannot be put into JSON as it is; its bad bytes become U+FFFD
    // rather than making the whole file unreadable.
    out += nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<float> FloatFrom(const nlohmann::json& v) {
    if (v.is_number()) {
        const double d = v.get<double>();
        // Anything up to half a step past the largest float rounds to it (as its shortest text
        // does); beyond that the value is not a float.
        constexpr double kLargest = std::numeric_limits<float>::max();
        constexpr double kHalfStep = 0x1p103;
        if (!(std::fabs(d) < kLargest + kHalfStep)) return std::nullopt;
        return std::fabs(d) >= kLargest ? static_cast<float>(std::copysign(kLargest, d)) : static_cast<float>(d);
    }
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
        if (s == "Infinity") return std::numeric_limits<float>::infinity();
        if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
    }
    return std::nullopt;
}

// The file's bytes, or nothing with the reason in `why` (empty `why`: the file does not exist). Read
// through the game's guarded reader: a FIFO or device in its place never stalls the start.
std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string& why) {
    std::string reason;
    std::optional<std::string> text = ReadTextFile(file, &reason, kMaxFileBytes);
    if (!text && !IsMissingFileReason(reason)) why = "it " + reason;
    return text;
}

} // namespace

PreferenceStore::~PreferenceStore() {
    StopWriter(); // what was handed over reaches the disk before the lock is given up
    if (lockFd_ >= 0) ::close(lockFd_); // closing releases the lock
    if (g_current == this) g_current = nullptr;
}

PreferenceStore& PreferenceStore::Current() {
    static PreferenceStore memoryOnly;
    return g_current ? *g_current : memoryOnly;
}

void PreferenceStore::SetCurrent(PreferenceStore* store) { g_current = store; }

const char* PreferenceStore::TypeName(Type type) {
    switch (type) {
    case Type::Int: return "int";
    case Type::Float: return "float";
    case Type::String: return "string";
    }
    return "int";
}

bool PreferenceStore::Open(const std::filesystem::path& dataDirectory) {
    StopWriter();
    file_ = dataDirectory / kFileName;
    values_.clear();
    dirty_ = false;
    canSave_ = true;
    if (lockFd_ < 0) {
        const std::filesystem::path lock = dataDirectory / kLockFileName;
        lockFd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lockFd_ < 0) {
            // A directory we cannot write to: saving will fail too, and say so each time.
            Log::WarningF("preferences: cannot create the lock file '{}': {}", lock.string(), std::strerror(errno));
        } else if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
            ::close(lockFd_);
            lockFd_ = -1;
            canSave_ = false;
        }
    }
    if (!canSave_) {
        Log::WarningF("preferences: another Breachline is using '{}'; this run will not save its progress",
                      dataDirectory.string());
    } else {
        // No other process writes here, so half-written temporaries are leftovers of a killed run.
        DurableFile::RemoveStaleTemporaries(file_);
        DurableFile::RemoveStaleTemporaries(DurableFile::BackupPath(file_));
    }
    LoadFile();
    MakeSpareEntries();
    // The writer starts with the store, so that the first save (often a tutorial step, in play)
    // finds its thread and buffers ready.
    if (canSave_ && !writer_) {
        SerializeInto(values_, saveBuffer_);
        StartWriter();
    }
    return canSave_;
}

void PreferenceStore::LoadFile() {
    std::string why;
    const std::optional<std::string> text = ReadFile(file_, why);
    if (!text) {
        if (!why.empty()) Recover(why);
        return; // missing: a fresh store
    }
    if (!Parse(*text, values_, why)) Recover(why);
}

void PreferenceStore::Recover(const std::string& why) {
    std::string aside;
    if (canSave_) {
        // Keep the damaged copy where someone can look at it.
        std::string moveWhy;
        const std::filesystem::path target = DurableFile::SetAsideDamaged(file_, moveWhy);
        aside = target.empty() ? fmt::format("it could not be moved aside ({})", moveWhy)
                               : fmt::format("kept it as '{}'", target.string());
    } else {
        aside = "left it in place";
    }

    const std::filesystem::path backup = DurableFile::BackupPath(file_);
    std::string backupWhy;
    Values restored;
    const std::optional<std::string> backupText = ReadFile(backup, backupWhy);
    std::string outcome;
    if (backupText && Parse(*backupText, restored, backupWhy)) {
        values_ = std::move(restored);
        dirty_ = true; // the next save puts the restored values back in the main file
        outcome = fmt::format("loaded the backup '{}'", backup.string());
    } else {
        values_.clear();
        outcome = backupText || !backupWhy.empty() ? fmt::format("the backup is unusable too ({}); starting fresh", backupWhy)
                                                  : std::string("there is no backup; starting fresh");
    }
    Log::WarningF("preferences: '{}' is damaged ({}); {}; {}", file_.string(), why, aside, outcome);
}

std::optional<PreferenceStore::Type> PreferenceStore::TypeOf(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second.type;
}

int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
    const auto it = values_.find(key);
    return it != values_.end() && it->second.type == Type::Int ? it->second.i : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto it = values_.find(key);
    return it != values_.end() && it->second.type == Type::Float ? it->second.f : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto it = values_.find(key);
    return std::string(it != values_.end() && it->second.type == Type::String ? std::string_view(it->second.s)
                                                                                : defaultValue);
}

void PreferenceStore::MakeSpareEntries() {
    constexpr size_t kSpare = 16, kKeyRoom = 48;
    spareEntries_.reserve(kSpare);
    Values scratch;
    while (spareEntries_.size() < kSpare)
        spareEntries_.push_back(scratch.extract(scratch.emplace(std::string(kKeyRoom, ' '), Value{}).first));
}

PreferenceStore::Value& PreferenceStore::Slot(std::string_view key, bool& created) {
    auto it = values_.find(key);
    created = it == values_.end();
    if (!created) return it->second;
    if (!spareEntries_.empty() && key.size() <= spareEntries_.back().key().capacity()) {
        Values::node_type entry = std::move(spareEntries_.back());
        spareEntries_.pop_back();
        entry.key().assign(key);
        entry.mapped() = Value{};
        return values_.insert(std::move(entry)).position->second;
    }
    return values_.emplace(std::string(key), Value{}).first->second;
}

void PreferenceStore::SetInt(std::string_view key, int32_t value) {
    bool created;
    Value& v = Slot(key, created);
    if (created || !(v.type == Type::Int && v.i == value)) dirty_ = true;
    v.type = Type::Int;
    v.i = value;
    v.f = 0;
    v.s.clear();
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    bool created;
    Value& v = Slot(key, created);
    // Bitwise, so that a NaN stored over a NaN is no change, and -0 over 0 is one.
    if (created || !(v.type == Type::Float && std::memcmp(&v.f, &value, sizeof value) == 0)) dirty_ = true;
    v.type = Type::Float;
    v.f = value;
    v.i = 0;
    v.s.clear();
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    bool created;
    Value& v = Slot(key, created);
    if (created || !(v.type == Type::String && v.s == value)) dirty_ = true;
    v.type = Type::String;
    v.s.assign(value);
    v.i = 0;
    v.f = 0;
}

void PreferenceStore::DeleteKey(std::string_view key) {
    const auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void PreferenceStore::DeleteAll() {
    if (!values_.empty()) dirty_ = true;
    values_.clear();
}

bool PreferenceStore::Save() {
    if (file_.empty()) {
        dirty_ = false;
        return true;
    }
    if (!canSave_) return false; // said once, at load
    Poll();
    std::error_code ec;
    if (!dirty_ && std::filesystem::exists(file_, ec)) return true;
    // Composed into a buffer kept between saves, which changes places with the writer's: saves made
    // in play (a tutorial step done) allocate nothing once the buffers have grown.
    SerializeInto(values_, saveBuffer_);
    if (!writer_) StartWriter();
    {
        std::lock_guard lock(writer_->mutex);
        // An older generation still waiting is dropped: this one holds everything it did.
        writer_->pending.swap(saveBuffer_);
        writer_->hasPending = true;
    }
    writer_->wake.notify_one();
    dirty_ = false;
    return true;
}

bool PreferenceStore::Flush() {
    if (file_.empty()) return true;
    if (!canSave_) return !dirty_;
    bool failed = false;
    if (writer_) {
        std::unique_lock lock(writer_->mutex);
        writer_->idle.wait(lock, [&] { return !writer_->hasPending && !writer_->writing; });
        failed = writer_->newestFailed;
    }
    Poll();
    return !failed;
}

void PreferenceStore::Poll() {
    if (!writer_) return;
    std::vector<std::pair<int, std::string>> lines;
    bool failed = false;
    {
        std::lock_guard lock(writer_->mutex);
        if (writer_->lines.empty() && !writer_->failedSincePoll) return;
        lines.swap(writer_->lines);
        failed = writer_->failedSincePoll;
        writer_->failedSincePoll = false;
    }
    for (const auto& [level, line] : lines) Log::Write(level == 1 ? LogLevel::Error : LogLevel::Warning, line);
    if (failed) dirty_ = true; // the next save writes again, even with no change since
}

void PreferenceStore::StartWriter() {
    writer_ = std::make_unique<Writer>();
    // The three buffers a save cycles through, sized for the store as it is and then some, so that
    // a save in play (a tutorial step done) does not grow them.
    const size_t room = 4096 + 2 * saveBuffer_.size();
    saveBuffer_.reserve(room);
    writer_->pending.reserve(room);
    writer_->bytes.reserve(room);
    writer_->file = file_;
    writer_->paths = DurablePaths::For(file_);
    writer_->thread = std::thread(WriterLoop, std::ref(*writer_));
}

void PreferenceStore::StopWriter() {
    if (!writer_) return;
    {
        std::lock_guard lock(writer_->mutex);
        writer_->stop = true;
    }
    writer_->wake.notify_one();
    writer_->thread.join(); // it writes what is pending first
    Poll();
    writer_.reset();
}

void PreferenceStore::WriterLoop(Writer& writer) {
    std::unique_lock lock(writer.mutex);
    for (;;) {
        writer.wake.wait(lock, [&] { return writer.hasPending || writer.stop; });
        if (!writer.hasPending) return; // stopped with nothing left to write
        writer.bytes.swap(writer.pending);
        writer.pending.clear();
        writer.hasPending = false;
        writer.writing = true;
        lock.unlock();
        const DurableWriteResult result = DurableFile::Write(writer.paths, writer.bytes, {.keepBackup = true});
        lock.lock();
        writer.writing = false;
        if (!result.warning.empty()) writer.lines.emplace_back(0, "preferences: " + result.warning);
        if (!result) {
            writer.lines.emplace_back(
                1, "preferences: " + result.error + "; the game goes on with the last saved progress on disk");
            writer.failedSincePoll = true;
        }
        writer.newestFailed = !result;
        writer.idle.notify_all();
    }
}

std::string PreferenceStore::Serialize(const Values& values) {
    std::string out;
    SerializeInto(values, out);
    return out;
}

void PreferenceStore::SerializeInto(const Values& values, std::string& out) {
    out.clear();
    out.reserve(64 + values.size() * 48);
    fmt::format_to(std::back_inserter(out), "{{\n  \"format\": {},\n  \"values\": {{", kFormatVersion);
    bool first = true;
    for (const auto& [key, v] : values) {
        out += first ? "\n    " : ",\n    ";
        first = false;
        AppendString(out, key);
        out += ": {\"type\": \"";
        out += TypeName(v.type);
        out += "\", \"value\": ";
        switch (v.type) {
        case Type::Int: fmt::format_to(std::back_inserter(out), "{}", v.i); break;
        case Type::Float: AppendFloat(out, v.f); break;
        case Type::String: AppendString(out, v.s); break;
        }
        out += '}';
    }
    out += values.empty() ? "}\n}\n" : "\n  }\n}\n";
}

bool PreferenceStore::Parse(std::string_view text, Values& out, std::string& why) {
    if (text.empty()) {
        why = "the file is empty";
        return false;
    }
    nlohmann::json doc;
    std::string malformed;
    if (!ParseJsonText(text, doc, malformed)) {
        why = "it is " + malformed;
        return false;
    }
    if (!doc.is_object()) {
        why = "it is not a JSON object";
        return false;
    }
    const auto format = doc.find("format");
    if (format == doc.end() || !format->is_number_integer()) {
        why = "it has no format version";
        return false;
    }
    if (format->get<int64_t>() != kFormatVersion) {
        why = fmt::format("it has format version {}, this build reads {}", format->dump(), kFormatVersion);
        return false;
    }
    const auto values = doc.find("values");
    if (values == doc.end() || !values->is_object()) {
        why = "it has no \"values\" object";
        return false;
    }
    Values parsed;
    for (const auto& item : values->items()) {
        // Named, not bound: a lambda may not capture a structured binding before C++20's clang 16.
        const std::string& key = item.key();
        const nlohmann::json& entry = item.value();
        const auto fail = [&](const char* what) {
            why = fmt::format("the value of \"{}\" {}", key, what);
            return false;
        };
        if (!entry.is_object()) return fail("is not a {type, value} object");
        const auto type = entry.find("type");
        const auto value = entry.find("value");
        if (type == entry.end() || !type->is_string() || value == entry.end()) return fail("lacks its type or value");
        const std::string& typeName = type->get_ref<const std::string&>();
        Value v;
        if (typeName == "int") {
            if (!value->is_number_integer()) return fail("is not an int");
            const bool fits = value->is_number_unsigned()
                                  ? value->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                                  : value->get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                        value->get<int64_t>() <= std::numeric_limits<int32_t>::max();
            if (!fits) return fail("is out of the int range");
            v.type = Type::Int;
            v.i = static_cast<int32_t>(value->get<int64_t>());
        } else if (typeName == "float") {
            const std::optional<float> f = FloatFrom(*value);
            if (!f) return fail("is not a float");
            v.type = Type::Float;
            v.f = *f;
        } else if (typeName == "string") {
            if (!value->is_string()) return fail("is not a string");
            v.type = Type::String;
            v.s = value->get<std::string>();
        } else {
            return fail("has an unknown type");
        }
        parsed.insert_or_assign(key, std::move(v));
    }
    out = std::move(parsed);
    return true;
}

nlohmann::json PreferenceStore::ToJson(const Values& values) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, v] : values) {
        nlohmann::json value;
        switch (v.type) {
        case Type::Int: value = v.i; break;
        case Type::Float:
            if (std::isfinite(v.f)) {
                char buffer[32];
                const auto r = std::to_chars(buffer, buffer + sizeof buffer, v.f);
                value = std::strtod(std::string(buffer, r.ptr).c_str(), nullptr);
            } else {
                value = std::isnan(v.f) ? "NaN" : v.f > 0 ? "Infinity" : "-Infinity";
            }
            break;
        case Type::String: value = v.s; break;
        }
        out[key] = {{"type", TypeName(v.type)}, {"value", std::move(value)}};
    }
    return out;
}

} // namespace engine
