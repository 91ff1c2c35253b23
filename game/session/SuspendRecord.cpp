/*
 * Captures a level run into a small JSON record, hands it to a background writer, and later
 * parses, checks and reapplies it. Save goes through CaptureInto and Write, which serialises into
 * a buffer kept in one process-wide Saver. Load waits for that writer, reads the file, and either
 * returns a fully checked record or gets the file out of the way. The Saver's fields are used
 * without a lock, so these calls belong on one thread.
 */
#include "session/SuspendRecord.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <iterator>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/JsonText.h"
#include "core/Log.h"
#include "core/TextFile.h"
#include "math/Random.h"
#include "player/PlayerUI.h"
#include "player/SinglePlayerNetworkedPlayer.h"
#include "player/Weapon.h"
#include "progression/PerkManager.h"
#include "progression/XpBar.h"
#include "services/RunReport.h"
#include "session/SinglePlayerLevelManager.h"
#include "store/DurableFile.h"
#include "store/FileSystem.h"
#include "store/LatestFileWriter.h"

namespace {

// The writer of the records and the storage a save reuses, so that saving in play allocates nothing.
struct Saver {
    engine::LatestFileWriter writer;
    SuspendRecord record;
    std::string text;
    std::filesystem::path openedFor; // the folder the writer was opened for
    bool failed = false; // a failure was reported and no write went through since
};
Saver& TheSaver() {
    // Built on first use and kept until the process ends, so its buffers carry over from one save
    // to the next.
    static Saver saver;
    return saver;
}

// What the writer reported since the last look, as error lines on this thread.
bool ReportWriterErrors(Saver& s) {
    const std::string errors = s.writer.TakeErrors();
    // With nothing new to report the answer still stays false after an earlier failure, until a
    // Flush succeeds or the directory is set again.
    if (errors.empty()) return !s.failed;
    for (size_t at = 0; at < errors.size();) {
        const size_t end = errors.find('\n', at);
        engine::Log::ErrorF("suspended run: {}; the run goes on, but cannot be resumed from here",
                            std::string_view(errors).substr(at, end - at));
        // For "a\nb" the first pass logs "a" and moves to index 2; the second finds no newline,
        // logs "b" and ends the loop. There `end - at` is a huge count, which substr clips to the
        // end of the text.
        at = end == std::string::npos ? errors.size() : end + 1;
    }
    s.failed = true;
    return false;
}

// JSON needs escapes only for quotes, backslashes and control characters; other bytes, UTF-8
// sequences included, pass through unchanged.
void AppendQuoted(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += kHex[(c >> 4) & 0xf];
                out += kHex[c & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

template <typename T> void AppendInteger(std::string& out, T value) {
    // A 64-bit integer takes at most 20 characters with its sign, so to_chars cannot run out of
    // room here.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// As the JSON library writes a number it holds as a double: the shortest text that reads back the
// same, with ".0" on a whole number.
void AppendNumber(std::string& out, double value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const std::string_view text(digits, static_cast<size_t>(end - digits));
    out += text;
    // 100 is first written "100" and becomes "100.0"; "0.5" and "1e+30" already show that they are
    // not integers. The n catches "inf" and "nan", which get no suffix either.
    if (text.find_first_of(".eEn") == std::string_view::npos) out += ".0";
}

} // namespace

std::string SuspendRecord::ToJson() const {
    std::string out;
    AppendJson(out);
    return out;
}

void SuspendRecord::AppendJson(std::string& out) const {
    // Keys in order, two spaces a level, as the record has always been laid out.
    out += "{\n  \"experience\": {\n    \"curLevelIdx\": ";
    AppendInteger(out, curLevelIdx);
    out += ",\n    \"perkXP\": ";
    AppendInteger(out, perkXP);
    out += "\n  },\n  \"format\": ";
    AppendInteger(out, kFormatVersion);
    out += ",\n  \"gameVersion\": ";
    AppendQuoted(out, gameVersion);
    out += ",\n  \"nodeId\": ";
    AppendInteger(out, nodeId);
    out += ",\n  \"player\": {\n    \"ammo\": ";
    AppendInteger(out, ammo);
    out += ",\n    \"dualAmmo\": ";
    AppendInteger(out, dualAmmo);
    out += ",\n    \"health\": ";
    AppendInteger(out, health);
    out += ",\n    \"perks\": [";
    for (size_t i = 0; i < perks.size(); ++i) {
        out += i == 0 ? "\n      " : ",\n      ";
        AppendQuoted(out, PerkName(perks[i]));
    }
    // An empty list closes on the same line as "[]"; otherwise the bracket goes on a line of its
    // own.
    out += perks.empty() ? "]" : "\n    ]";
    out += ",\n    \"shields\": ";
    // Widening a float to double is exact, so FromJson narrows it back to the same float.
    AppendNumber(out, static_cast<double>(shields));
    out += "\n  },\n  \"random\": [";
    for (size_t i = 0; i < random.size(); ++i) {
        out += i == 0 ? "\n    " : ",\n    ";
        AppendInteger(out, random[i]);
    }
    out += "\n  ],\n  \"room\": ";
    AppendInteger(out, room);
    out += ",\n  \"sessionName\": ";
    AppendQuoted(out, sessionName);
    out += "\n}\n";
}

// Fills a local record and moves it into `out` only after the last check, so a failure leaves
// `out` untouched. Keys it does not look for are ignored.
bool SuspendRecord::FromJson(std::string_view text, SuspendRecord& out, std::string& why) {
    nlohmann::json j;
    std::string malformed;
    if (!engine::ParseJsonText(text, j, malformed)) {
        why = "it is " + malformed;
        return false;
    }
    if (!j.is_object()) {
        why = "it is not a JSON object";
        return false;
    }
    // A format that is not a number is as foreign as another version (value() would throw on it).
    const auto format = j.find("format");
    // Each get runs only after the type test before it has passed, so the order of these
    // conditions must stay.
    if (format == j.end() || !format->is_number_integer() || format->get<int64_t>() != kFormatVersion ||
        !j.contains("gameVersion") || !j["gameVersion"].is_string()) {
        why = "it has no format version this build reads";
        return false;
    }
    SuspendRecord r;
    r.gameVersion = j["gameVersion"].get<std::string>();
    // The version strings must be equal, so a record from another version is refused even when its
    // format number matches.
    if (r.gameVersion != BREACHLINE_VERSION) {
        why = "it was written by version " + r.gameVersion + ", this is " BREACHLINE_VERSION;
        return false;
    }
    // Writes the field only when the value is an integer within the limits, and otherwise names
    // the key in `why`. The calls below are chained with ||, so the first bad field gives the
    // reason and the rest are not read.
    const auto integer = [&](const nlohmann::json& parent, const char* key, int32_t& field, int32_t min, int32_t max) {
        const auto it = parent.find(key);
        if (it == parent.end() || !it->is_number_integer() || it->get<int64_t>() < min || it->get<int64_t>() > max) {
            why = std::string("\"") + key + "\" is missing or out of range";
            return false;
        }
        field = static_cast<int32_t>(it->get<int64_t>());
        return true;
    };
    // 2^30 is 1073741824, which fits an int32_t, so the cast in `integer` loses nothing.
    constexpr int32_t kBig = 1 << 30;
    const auto player = j.find("player");
    const auto xp = j.find("experience");
    const auto random = j.find("random");
    // Checking for exactly four numbers here lets the loop near the end index the array directly.
    if (player == j.end() || !player->is_object() || xp == j.end() || !xp->is_object() || random == j.end() ||
        !random->is_array() || random->size() != 4) {
        why = "it lacks the player, the experience or the generator state";
        return false;
    }
    // The lower bounds follow the meaning of the fields: room starts at 1 because 0 is the start
    // room, health at 1 because a dead player has nothing to resume. dualAmmo and curLevelIdx
    // accept their default of -1, while nodeId's default of -1 is refused.
    if (!integer(j, "nodeId", r.nodeId, 0, kBig) || !integer(j, "room", r.room, 1, kBig) ||
        !integer(*player, "health", r.health, 1, kBig) || !integer(*player, "ammo", r.ammo, 0, kBig) ||
        !integer(*player, "dualAmmo", r.dualAmmo, -1, kBig) || !integer(*xp, "perkXP", r.perkXP, 0, kBig) ||
        !integer(*xp, "curLevelIdx", r.curLevelIdx, -1, kBig))
        return false;
    const auto name = j.find("sessionName");
    if (name == j.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
        why = "it names no session";
        return false;
    }
    r.sessionName = name->get<std::string>();
    const auto shields = player->find("shields");
    // The negated comparison also turns down NaN, which a plain `< 0` test would let through.
    if (shields == player->end() || !shields->is_number() || !(shields->get<double>() >= 0) || shields->get<double>() > kBig) {
        why = "\"shields\" is missing or out of range";
        return false;
    }
    r.shields = shields->get<float>();
    const auto perks = player->find("perks");
    if (perks == player->end() || !perks->is_array()) {
        why = "it lists no perks";
        return false;
    }
    for (const auto& p : *perks) {
        // An entry that is not a string is treated like an unknown name, since get_ref would fail
        // on it; p.dump() then shows the entry in the reason.
        const std::optional<E_PERK> perk = p.is_string() ? PerkFromName(p.get_ref<const std::string&>()) : std::nullopt;
        if (!perk || *perk == E_PERK::COUNT) {
            why = "it lists a perk this build does not know: " + p.dump();
            return false;
        }
        r.perks.push_back(*perk);
    }
    for (size_t i = 0; i < 4; ++i) {
        const auto& v = (*random)[i];
        // The parser holds negative numbers and fractions as other types, so they fail the first
        // test; the limit makes the cast to 32 bits lossless.
        if (!v.is_number_unsigned() || v.get<uint64_t>() > 0xffffffffu) {
            why = "the generator state is not four 32-bit numbers";
            return false;
        }
        r.random[i] = static_cast<uint32_t>(v.get<uint64_t>());
    }
    out = std::move(r);
    return true;
}

SuspendRecord SuspendRecord::Capture(int32_t room) {
    SuspendRecord r;
    CaptureInto(r, room);
    return r;
}

void SuspendRecord::CaptureInto(SuspendRecord& r, int32_t room) {
    // Field by field, so that the strings and the perk list keep their storage.
    r.gameVersion = BREACHLINE_VERSION;
    r.nodeId = SinglePlayerLevelManager::nodeId;
    r.sessionName = SinglePlayerLevelManager::sessionName;
    r.room = room;
    // The record may still hold the previous room's values, so everything taken from the player or
    // the perks is reset first. With no player, health stays 0, and FromJson would refuse such a
    // record.
    r.health = 0;
    r.shields = 0;
    r.ammo = 0;
    r.dualAmmo = -1;
    r.perks.clear();
    r.perkXP = 0;
    r.curLevelIdx = -1;
    if (const SinglePlayerNetworkedPlayer* me = SinglePlayerNetworkedPlayer::myPlayer()) {
        r.health = me->health;
        r.shields = me->shields;
        if (const Weapon* w = me->weapon.Get()) r.ammo = w->ammo;
        // No second weapon leaves -1, which keeps it apart from a second weapon with an empty
        // magazine (0).
        if (const Weapon* w = me->dualWeapon.Get()) r.dualAmmo = w->ammo;
    }
    if (const PerkManager* perks = PerkManager::Instance()) {
        r.perks.assign(perks->chosenInOrder.begin(), perks->chosenInOrder.end());
        r.perkXP = perks->perkXP;
        r.curLevelIdx = perks->curLevelIdx;
    }
    const engine::RandomState s = engine::Random::Shared().State();
    r.random = {s.x, s.y, s.z, s.w};
}

// The order matters: perks are applied before the vitals, and the generator is restored last, so
// that random draws made on the way cannot shift the recorded sequence.
void SuspendRecord::Apply() const {
    SinglePlayerNetworkedPlayer* me = SinglePlayerNetworkedPlayer::myPlayer();
    if (PerkManager* pm = PerkManager::Instance()) {
        // Needed before the loop, which adds to the counts and appends to the list. A perk
        // recorded twice raises its count by 2 and is applied to the player twice.
        pm->Reset();
        for (E_PERK p : perks) {
            pm->selectedPerks[p] += 1;
            pm->chosenInOrder.push_back(p);
            if (me) me->ApplyPerk(p);
        }
        pm->perkXP = perkXP;
        pm->curLevelIdx = curLevelIdx;
        pm->WriteReport();
        if (XpBar* bar = XpBar::Instance()) bar->UpdateXp(pm->perkXP, pm->CurLevelXP(), pm->NextLevelXP());
        RunReport::Data()["xp"] = pm->perkXP;
        // The index is -1 before the first level, so the report shows 0 then, and 3 for index 2.
        RunReport::Data()["level"] = pm->curLevelIdx + 1;
    }
    if (me) {
        // The perks set the caps; the vitals are the recorded ones within them.
        me->health = me->healthTarget = std::min(health, me->maxHealth);
        me->shields = me->shieldsTarget = std::min(shields, me->maxShields);
        if (PlayerUI* ui = me->GetPlayerUI()) {
            ui->SetHealthFill(me->health, me->maxHealth);
            ui->SetShieldFill(me->shields, me->maxShields);
        }
        if (Weapon* w = me->weapon.Get()) w->ammo = ammo;
        // A recorded -1 leaves the ammunition of a second weapon as it is.
        if (Weapon* w = me->dualWeapon.Get(); w && dualAmmo >= 0) w->ammo = dualAmmo;
    }
    engine::Random::Shared().SetState({random[0], random[1], random[2], random[3]});
}

void SuspendRecord::SetDirectory(const std::filesystem::path& dir) {
    Saver& s = TheSaver();
    if (s.writer.isOpen()) {
        // The old writer is stopped and its last errors are collected before `failed` is cleared
        // below; otherwise they would count against the new folder.
        s.writer.Stop();
        ReportWriterErrors(s);
    }
    // Path() reads `directory`, so it must be set before the writer is opened. `openedFor` lets
    // Write notice when `directory` was changed without this call.
    directory = dir;
    s.openedFor = dir;
    s.failed = false;
    if (dir.empty()) return;
    // Room for a record with every perk taken many times over, in each of the buffers it passes.
    constexpr size_t kRoom = 8192;
    s.writer.Open(Path(), kRoom);
    s.text.reserve(kRoom);
    // More than 256 perks still work, at the price of an allocation.
    s.record.perks.reserve(256);
}

bool SuspendRecord::Write(const SuspendRecord& record) {
    // Having nowhere to write is not a failure, so callers need no special case for it.
    if (directory.empty()) return true;
    Saver& s = TheSaver();
    // A folder set directly (tests do) gets its writer here.
    if (!s.writer.isOpen() || s.openedFor.native() != directory.native()) SetDirectory(directory);
    // Taken before the new record is queued, so the result speaks only of earlier writes; if this
    // one fails, a later call reports it.
    const bool fine = ReportWriterErrors(s);
    s.text.clear();
    record.AppendJson(s.text);
    s.writer.Write(s.text);
    return fine;
}

bool SuspendRecord::Save(int32_t room) {
    if (directory.empty()) return true;
    Saver& s = TheSaver();
    CaptureInto(s.record, room);
    // Write may call SetDirectory, which reserves space in this same record but leaves its
    // contents alone.
    return Write(s.record);
}

void SuspendRecord::Remove() {
    const std::filesystem::path path = Path();
    if (path.empty()) return;
    // After the writes handed over before it, so that none of them brings the record back.
    Flush();
    engine::FileSystem& fs = engine::FileSystem::Current();
    const int r = fs.Remove(path);
    // Makes the deletion itself durable; without it the record could reappear after a power loss.
    // A result of -ENOENT means there was nothing to remove, which is the wanted state and gets no
    // warning.
    if (r == 0) fs.FlushDirectory(directory);
    else if (r != -ENOENT)
        engine::Log::WarningF("suspended run: cannot remove '{}': {}", path.string(),
                              std::make_error_code(static_cast<std::errc>(-r)).message());
}

bool SuspendRecord::Flush() {
    Saver& s = TheSaver();
    const bool newestWentThrough = s.writer.Flush();
    ReportWriterErrors(s);
    // Must follow ReportWriterErrors, which may just have set the flag for an older write. Once
    // the newest record is through, failures before it no longer matter.
    if (newestWentThrough) s.failed = false;
    return newestWentThrough;
}

std::filesystem::path SuspendRecord::SetAside(std::string& why) {
    const std::filesystem::path path = Path();
    if (path.empty()) {
        why = "no data folder";
        return {};
    }
    // A write still pending could otherwise put a file back at this path after the move.
    Flush();
    return engine::DurableFile::SetAsideDamaged(path, why);
}

std::optional<SuspendRecord> SuspendRecord::Load(std::string* problem) {
    const std::filesystem::path path = Path();
    if (path.empty()) return std::nullopt;
    Flush(); // what this process handed over is what is on disk
    std::string why;
    const std::optional<std::string> text = engine::ReadTextFile(path, &why);
    // No file is the ordinary case of no run to resume and ends quietly; other read errors are
    // handled like a damaged record.
    if (!text && engine::IsMissingFileReason(why)) return std::nullopt;
    SuspendRecord record;
    if (!text) why = "it " + why;
    else if (FromJson(*text, record, why)) return record;
    // Not lost: kept beside the store where someone can look at it.
    std::string moveWhy;
    const std::filesystem::path aside = SetAside(moveWhy);
    if (aside.empty()) {
        engine::Log::WarningF("suspended run: '{}' cannot be resumed ({}); it could not be moved aside ({}), so it "
                              "was removed",
                              path.string(), why, moveWhy);
        // If left in place, the unusable file would be met again by the next Load.
        Remove();
    } else {
        engine::Log::WarningF("suspended run: '{}' cannot be resumed ({}); kept it as '{}'", path.string(), why,
                              aside.string());
    }
    if (problem)
        *problem = fmt::format("The run you left in a level could not be read back, so it cannot be resumed ({}). {} "
                               "The map is as you left it.",
                               why,
                               aside.empty() ? std::string("It was removed.")
                                             : fmt::format("It was kept as {}.", aside.filename().string()));
    return std::nullopt;
}
