/*
 * Reads and writes typed preferences on top of the engine's preference store. Most types reach the
 * store at once, while doubles wait in doublesToSet until OnFrame or Save moves them over as text,
 * and GetDouble looks there first. Save flushes, stamps "ver" with the hash of the listed keys,
 * then writes to disk. At creation that stamp is compared with a fresh hash, and the outcome is
 * only logged.
 */
#include "progression/TavPlayerPrefs.h"

#include <charconv>
#include <cmath>
#include <ctime>

#include <fmt/format.h>
#include <openssl/evp.h>

#include "core/Log.h"
#include "core/Time.h"
#include "services/Util.h"
#include "store/PreferenceStore.h"

namespace {
engine::PreferenceStore& Store() { return engine::PreferenceStore::Current(); }

// Reads exactly count digits. from_chars would take a minus sign for an int, so the first
// character is checked as well: "2024" passes, "-123" and "12a4" fail.
bool Digits(std::string_view text, size_t at, size_t count, int& out) {
    if (at + count > text.size()) return false;
    const char* first = text.data() + at;
    const auto r = std::from_chars(first, first + count, out);
    return r.ec == std::errc() && r.ptr == first + count && (count == 0 || (*first >= '0' && *first <= '9'));
}
} // namespace

int32_t TavPlayerPrefs::GetInt(std::string_view id, int32_t defaultVal) { return Store().GetInt(id, defaultVal); }
void TavPlayerPrefs::SetInt(std::string_view id, int32_t val) { Store().SetInt(id, val); }
float TavPlayerPrefs::GetFloat(std::string_view id, float defaultVal) { return Store().GetFloat(id, defaultVal); }
void TavPlayerPrefs::SetFloat(std::string_view id, float val) { Store().SetFloat(id, val); }
std::string TavPlayerPrefs::GetString(std::string_view id, std::string_view defaultVal) {
    return Store().GetString(id, defaultVal);
}
void TavPlayerPrefs::SetString(std::string_view id, std::string_view val) { Store().SetString(id, val); }
bool TavPlayerPrefs::GetBool(std::string_view id, bool defaultVal) { return Store().GetInt(id, defaultVal ? 1 : 0) == 1; }
void TavPlayerPrefs::SetBool(std::string_view id, bool val) { Store().SetInt(id, val ? 1 : 0); }
bool TavPlayerPrefs::HasKey(std::string_view id) { return Store().HasKey(id); }

// Rounds, so precision past two decimals is gone after a flush: 1234.567 is stored as "1234.57".
std::string TavPlayerPrefs::FormatDouble(double value) { return fmt::format("{:.2f}", value); }

bool TavPlayerPrefs::ParseDouble(std::string_view text, double& out) {
    double v = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto r = std::from_chars(first, last, v);
    if (r.ec != std::errc() || r.ptr != last) return false;
    out = v;
    return true;
}

double TavPlayerPrefs::GetDouble(std::string_view id, double defaultVal) {
    if (const auto it = doublesToSet.find(id); it != doublesToSet.end()) return it->second;
    // A missing key takes the default through its text form, so a default of 1.239 comes back as
    // 1.24. Text that fails to parse returns the default unrounded.
    const std::string text = Store().GetString(id, FormatDouble(defaultVal));
    double value = defaultVal;
    if (!ParseDouble(text, value)) {
        engine::Log::WarningF("TavPlayerPrefs: the double \"{}\" holds '{}', which is not a number; reading {}", id,
                              text, FormatDouble(defaultVal));
        return defaultVal;
    }
    return value;
}

void TavPlayerPrefs::SetDouble(std::string_view id, double val, bool force) {
    if (const auto it = doublesToSet.find(id); it != doublesToSet.end()) it->second = val;
    else doublesToSet.emplace(std::string(id), val);
    if (force) nextDoubleSet = 0;
}

void TavPlayerPrefs::FlushDoubles() {
    for (const auto& [key, value] : doublesToSet) Store().SetString(key, FormatDouble(value));
    doublesToSet.clear();
}

void TavPlayerPrefs::ClearCache() {
    doublesToSet.clear();
    nextDoubleSet = 0;
}

void TavPlayerPrefs::OnFrame() {
    Store().Poll(); // the outcome of a save the background writer finished
    const float now = static_cast<float>(engine::Time::time());
    if (now < nextDoubleSet) return;
    FlushDoubles();
    // The wait counts from this flush, whether or not anything was pending: a flush at 12.3 puts
    // the next at 17.3.
    nextDoubleSet = now + kDoubleFlushInterval;
}

std::string TavPlayerPrefs::FormatTime(DateTime time) {
    const std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                       tm.tm_min, tm.tm_sec);
}

bool TavPlayerPrefs::ParseTime(std::string_view text, DateTime& out) {
    // YYYY-MM-DDTHH:MM:SS, an optional fraction of a second (dropped), then Z.
    int year, month, day, hour, minute, second;
    // 20 is the shortest valid length: 19 characters up to the seconds, plus the Z. The length
    // test comes first so that the fixed positions, text[19] included, can be indexed.
    if (text.size() < 20 || !Digits(text, 0, 4, year) || text[4] != '-' || !Digits(text, 5, 2, month) ||
        text[7] != '-' || !Digits(text, 8, 2, day) || (text[10] != 'T' && text[10] != 't') || !Digits(text, 11, 2, hour) ||
        text[13] != ':' || !Digits(text, 14, 2, minute) || text[16] != ':' || !Digits(text, 17, 2, second))
        return false;
    size_t at = 19;
    if (text[at] == '.') {
        ++at;
        const size_t digits = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        if (at == digits) return false;
    }
    // The length test also guards the index: when a fraction runs to the end of the text, at
    // equals its size and text[at] is not read.
    if (at + 1 != text.size() || (text[at] != 'Z' && text[at] != 'z')) return false;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return false;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm reads the fields as UTC and carries overflow along, so 31 February 2023 becomes 3
    // March; turning it back and comparing the day shows that. Second 60 is exempt because the
    // leap second 23:59:60 lands on the next day.
    const std::time_t t = timegm(&tm);
    std::tm back{};
    gmtime_r(&t, &back);
    if (back.tm_mday != day && second != 60) return false; // 31 February and the like
    out = std::chrono::system_clock::from_time_t(t);
    return true;
}

TavPlayerPrefs::DateTime TavPlayerPrefs::GetTime(std::string_view id, DateTime defaultVal) {
    const std::string text = Store().GetString(id, FormatTime(defaultVal));
    DateTime value = defaultVal;
    if (!ParseTime(text, value)) {
        engine::Log::WarningF("TavPlayerPrefs: the time \"{}\" holds '{}', which is not a date and time; reading {}", id,
                              text, FormatTime(defaultVal));
        return defaultVal;
    }
    return value;
}

void TavPlayerPrefs::SetTime(std::string_view id, DateTime time) { Store().SetString(id, FormatTime(time)); }

std::string TavPlayerPrefs::GetVerificationHash() {
    std::string text;
    // The order of the lists and of their keys is part of the hash, so reordering changes it for
    // the same data. It reads the store and not the pending doubles.
    for (const std::string& key : verificationKeys_bool) text += Store().GetInt(key, 0) == 1 ? "True" : "False";
    for (const std::string& key : verificationKeys_int) text += std::to_string(Store().GetInt(key, 0));
    for (const std::string& key : verificationKeys_string_double) text += Store().GetString(key, "");

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // On success SHA-1's 20 bytes give 40 hex digits, and the four keys listed by default end the
    // result with "_4". A failed digest leaves the hex part empty.
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr) != 1) length = 0;
    std::string hex;
    hex.reserve(2 * length + 8);
    for (unsigned int i = 0; i < length; ++i) hex += fmt::format("{:02X}", digest[i]);
    return fmt::format("{}_{}", hex, verificationKeys_bool.size() + verificationKeys_int.size() +
                                         verificationKeys_string_double.size());
}

bool TavPlayerPrefs::Save() {
    // Pending doubles go down with the rest; waiting for the next flush would lose them at a quit.
    FlushDoubles();
    // Must come after the flush: a hash taken earlier would cover the old numCoins text and not
    // match at the next start.
    Store().SetString("ver", GetVerificationHash());
    return Store().Save();
}

void TavPlayerPrefs::OnSingletonCreate() {
    const std::string actual = GetVerificationHash();
    const std::string stored = GetString("ver", "");
    engine::Log::InfoF("Comparing stored hash ({}) to actual hash ({})...", stored, actual);
    if (stored == actual) {
        engine::Log::Info("<color=green>Comparison SUCCEEDED</color>");
        return;
    }
    if (GetInt("numSessions", 0) == 0 && GetDouble("numCoins", 0) == 0) {
        Util::Log("Skipping the hash comparison: this is a first run");
        return;
    }
    // Splits at each underscore: "AB_4" gives "AB" and "4", and text without one gives a single
    // part. The pieces are views into stored and actual, which must outlive them.
    const auto parts = [](std::string_view v) {
        std::vector<std::string_view> out;
        for (size_t start = 0;;) {
            const size_t cut = v.find('_', start);
            out.push_back(v.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
            if (cut == std::string_view::npos) return out;
            start = cut + 1;
        }
    };
    const auto s = parts(stored), a = parts(actual);
    // A different key count means the hashes cover different data, as after a key is added to the
    // lists: "_3" against "_4" stops here.
    if (s.size() == 2 && a.size() == 2 && s[1] != a[1]) {
        Util::Log("Skipping the hash comparison: the stored hash covers another set of keys");
        return;
    }
    engine::Log::Info("<color=red>Comparison FAILED</color>");
}
