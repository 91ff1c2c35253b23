/*
 * Keeps events in memory in rising id order and mirrors them to a file with one JSON object per
 * line. Append adds at the back, Peek hands out copies for a service, and Remove takes records out
 * by id, so a record stays queued until someone removes it. mutex_ guards the records, counters
 * and revisions; writeMutex_ lets one Flush run at a time. Changes raise revision_, and the file
 * is up to date when writtenRevision_ equals it.
 */
#include "services/AnalyticsQueue.h"

#include "core/JsonText.h"
#include "core/Log.h"
#include "core/TextFile.h"
#include "store/DurableFile.h"

nlohmann::json AnalyticsRecord::ToJson() const {
    return {{"id", id}, {"service", service}, {"name", name}, {"values", values}, {"time", time}};
}

AnalyticsQueue::AnalyticsQueue(std::filesystem::path file, size_t maxRecords, size_t maxBytes)
    : file_(std::move(file)), maxRecords_(maxRecords), maxBytes_(maxBytes) {}

// Checks every field before touching `out`, so a refused line leaves it unchanged. A negative or
// fractional id is refused.
bool AnalyticsQueue::ParseLine(std::string_view line, AnalyticsRecord& out) {
    nlohmann::json j;
    std::string why;
    if (line.empty() || line.size() > kMaxRecordBytes || !engine::ParseJsonText(line, j, why, 16)) return false;
    if (!j.is_object()) return false;
    const auto id = j.find("id"), service = j.find("service"), name = j.find("name"), values = j.find("values"),
               time = j.find("time");
    if (id == j.end() || !id->is_number_unsigned() || service == j.end() || !service->is_string() ||
        name == j.end() || !name->is_string() || values == j.end() || !values->is_object() || time == j.end() ||
        !time->is_string())
        return false;
    out.id = id->get<uint64_t>();
    out.service = service->get<std::string>();
    out.name = name->get<std::string>();
    out.values = *values;
    out.time = time->get<std::string>();
    // The text is kept as read, so size counts and later writes need no new dump.
    out.line = std::string(line);
    return true;
}

void AnalyticsQueue::Load() {
    if (file_.empty()) return;
    std::string why;
    const std::optional<std::string> text = engine::ReadTextFile(file_, &why, 4 * maxBytes_ + 4096);
    if (!text) {
        // A missing file is normal on a first run and passes silently; other reasons are logged.
        if (!engine::IsMissingFileReason(why))
            engine::Log::WarningF("analytics queue {} {}; starting with an empty queue", file_.string(), why);
        return;
    }
    std::lock_guard lock(mutex_);
    size_t bad = 0;
    for (size_t start = 0; start < text->size();) {
        size_t end = text->find('\n', start);
        // A last line without a newline is still read.
        if (end == std::string::npos) end = text->size();
        const std::string_view line(text->data() + start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        AnalyticsRecord record;
        // Ids must rise: after id 7, nextId_ is 8, so another 7 or a 5 counts as damaged.
        if (!ParseLine(line, record) || record.id < nextId_) {
            ++bad;
            continue;
        }
        nextId_ = record.id + 1;
        // The extra byte is the newline that Flush writes after each record.
        bytes_ += record.line.size() + 1;
        records_.push_back(std::move(record));
    }
    TrimLocked();
    if (bad > 0) {
        engine::Log::WarningF("analytics queue {}: skipped {} damaged line(s)", file_.string(), bad);
        ++revision_; // the next flush writes the file without them
    }
}

void AnalyticsQueue::PushLocked(AnalyticsRecord record) {
    bytes_ += record.line.size() + 1;
    records_.push_back(std::move(record));
    TrimLocked();
    ++revision_;
}

// The caller must hold mutex_. Drops the oldest records until both limits hold: with maxRecords_
// at 3, a fourth record pushes out the first and raises dropped_ by one.
void AnalyticsQueue::TrimLocked() {
    while (!records_.empty() && (records_.size() > maxRecords_ || bytes_ > maxBytes_)) {
        bytes_ -= records_.front().line.size() + 1;
        records_.pop_front();
        ++dropped_;
        ++revision_;
    }
}

void AnalyticsQueue::Append(std::string_view service, std::string_view name, nlohmann::json values, std::string time) {
    AnalyticsRecord record;
    record.service = std::string(service);
    record.name = std::string(name);
    record.values = values.is_object() ? std::move(values) : nlohmann::json::object();
    record.time = std::move(time);
    std::lock_guard lock(mutex_);
    // Taken under the lock so that ids follow queue order. A record refused below still uses up
    // its id; Load accepts such gaps.
    record.id = nextId_++;
    // Invalid UTF-8 is replaced instead of throwing. The dump is compact and escapes line breaks
    // inside strings, so a record stays on one line.
    record.line = record.ToJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // ParseLine has the same limit, so a longer record could not be read back.
    if (record.line.size() > kMaxRecordBytes) {
        engine::Log::WarningF("analytics event {} is {} bytes, more than an event may hold; not queued", record.name,
                              record.line.size());
        return;
    }
    PushLocked(std::move(record));
}

std::vector<AnalyticsRecord> AnalyticsQueue::Peek(std::string_view service, size_t max) const {
    std::vector<AnalyticsRecord> out;
    std::lock_guard lock(mutex_);
    for (const AnalyticsRecord& r : records_) {
        if (out.size() >= max) break;
        if (r.service == service) out.push_back(r);
    }
    return out;
}

// Ids no longer queued, for instance trimmed or cleared since Peek, are ignored, so the result can
// be smaller than the number of ids given.
size_t AnalyticsQueue::Remove(const std::vector<uint64_t>& ids) {
    std::lock_guard lock(mutex_);
    size_t removed = 0;
    for (auto it = records_.begin(); it != records_.end();) {
        if (std::find(ids.begin(), ids.end(), it->id) == ids.end()) {
            ++it;
            continue;
        }
        bytes_ -= it->line.size() + 1;
        it = records_.erase(it);
        ++removed;
    }
    if (removed > 0) ++revision_;
    return removed;
}

// nextId_ is left alone, so later records cannot share an id that a caller still holds from an
// earlier Peek.
void AnalyticsQueue::Clear() {
    std::lock_guard lock(mutex_);
    if (records_.empty()) return;
    records_.clear();
    bytes_ = 0;
    ++revision_;
}

std::vector<AnalyticsRecord> AnalyticsQueue::Snapshot() const {
    std::lock_guard lock(mutex_);
    return {records_.begin(), records_.end()};
}

size_t AnalyticsQueue::size() const {
    std::lock_guard lock(mutex_);
    return records_.size();
}

size_t AnalyticsQueue::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

uint64_t AnalyticsQueue::dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

bool AnalyticsQueue::dirty() const {
    std::lock_guard lock(mutex_);
    return revision_ != writtenRevision_;
}

// Copies the text under mutex_ but writes the file without it, so Append need not wait for the
// disk. writeMutex_ is taken first and held throughout, so an older copy cannot overwrite a newer
// one.
bool AnalyticsQueue::Flush(std::string* error) {
    std::lock_guard write(writeMutex_);
    std::string text;
    uint64_t revision = 0;
    {
        std::lock_guard lock(mutex_);
        // A queue without a file counts as written, so dirty() turns false.
        if (revision_ == writtenRevision_ || file_.empty()) {
            writtenRevision_ = revision_;
            return true;
        }
        revision = revision_;
        text.reserve(bytes_);
        for (const AnalyticsRecord& r : records_) {
            text += r.line;
            text += '\n';
        }
    }
    const engine::DurableWriteResult result = engine::DurableFile::Write(file_, text, {false, 0600});
    if (!result) {
        // writtenRevision_ stays behind after a failed write, so the next Flush tries again.
        if (error) *error = result.error;
        return false;
    }
    std::lock_guard lock(mutex_);
    // Marks the revision that was copied, not the current one: if an Append moves 5 to 6 during
    // the write, 5 is stored and the queue stays dirty.
    writtenRevision_ = revision;
    return true;
}
