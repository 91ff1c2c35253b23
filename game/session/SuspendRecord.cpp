#include "session/SuspendRecord.h"

#include <algorithm>
#include <cerrno>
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

std::string SuspendRecord::ToJson() const {
    nlohmann::json perkNames = nlohmann::json::array();
    for (E_PERK p : perks) perkNames.push_back(std::string(PerkName(p)));
    const nlohmann::json j = {
        {"format", kFormatVersion},
        {"gameVersion", gameVersion},
        {"nodeId", nodeId},
        {"sessionName", sessionName},
        {"room", room},
        {"player", {{"health", health}, {"shields", shields}, {"ammo", ammo}, {"dualAmmo", dualAmmo}, {"perks", perkNames}}},
        {"experience", {{"perkXP", perkXP}, {"curLevelIdx", curLevelIdx}}},
        {"random", random},
    };
    return j.dump(2) + "\n";
}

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
    if (format == j.end() || !format->is_number_integer() || format->get<int64_t>() != kFormatVersion ||
        !j.contains("gameVersion") || !j["gameVersion"].is_string()) {
        why = "it has no format version this build reads";
        return false;
    }
    SuspendRecord r;
    r.gameVersion = j["gameVersion"].get<std::string>();
    if (r.gameVersion != BREACHLINE_VERSION) {
        why = "it was written by version " + r.gameVersion + ", this is " BREACHLINE_VERSION;
        return false;
    }
    const auto integer = [&](const nlohmann::json& parent, const char* key, int32_t& field, int32_t min, int32_t max) {
        const auto it = parent.find(key);
        if (it == parent.end() || !it->is_number_integer() || it->get<int64_t>() < min || it->get<int64_t>() > max) {
            why = std::string("\"") + key + "\" is missing or out of range";
            return false;
        }
        field = static_cast<int32_t>(it->get<int64_t>());
        return true;
    };
    constexpr int32_t kBig = 1 << 30;
    const auto player = j.find("player");
    const auto xp = j.find("experience");
    const auto random = j.find("random");
    if (player == j.end() || !player->is_object() || xp == j.end() || !xp->is_object() || random == j.end() ||
        !random->is_array() || random->size() != 4) {
        why = "it lacks the player, the experience or the generator state";
        return false;
    }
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
        const std::optional<E_PERK> perk = p.is_string() ? PerkFromName(p.get_ref<const std::string&>()) : std::nullopt;
        if (!perk || *perk == E_PERK::COUNT) {
            why = "it lists a perk this build does not know: " + p.dump();
            return false;
        }
        r.perks.push_back(*perk);
    }
    for (size_t i = 0; i < 4; ++i) {
        const auto& v = (*random)[i];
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
    r.nodeId = SinglePlayerLevelManager::nodeId;
    r.sessionName = SinglePlayerLevelManager::sessionName;
    r.room = room;
    if (const SinglePlayerNetworkedPlayer* me = SinglePlayerNetworkedPlayer::myPlayer()) {
        r.health = me->health;
        r.shields = me->shields;
        if (const Weapon* w = me->weapon.Get()) r.ammo = w->ammo;
        if (const Weapon* w = me->dualWeapon.Get()) r.dualAmmo = w->ammo;
    }
    if (const PerkManager* perks = PerkManager::Instance()) {
        r.perks = perks->chosenInOrder;
        r.perkXP = perks->perkXP;
        r.curLevelIdx = perks->curLevelIdx;
    }
    const engine::RandomState s = engine::Random::Shared().State();
    r.random = {s.x, s.y, s.z, s.w};
    return r;
}

void SuspendRecord::Apply() const {
    SinglePlayerNetworkedPlayer* me = SinglePlayerNetworkedPlayer::myPlayer();
    if (PerkManager* pm = PerkManager::Instance()) {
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
        if (Weapon* w = me->dualWeapon.Get(); w && dualAmmo >= 0) w->ammo = dualAmmo;
    }
    engine::Random::Shared().SetState({random[0], random[1], random[2], random[3]});
}

bool SuspendRecord::Write(const SuspendRecord& record) {
    const std::filesystem::path path = Path();
    if (path.empty()) return true;
    const engine::DurableWriteResult result = engine::DurableFile::Write(path, record.ToJson());
    if (!result) {
        engine::Log::Error("suspended run: " + result.error + "; the run goes on, but cannot be resumed from here");
        return false;
    }
    return true;
}

void SuspendRecord::Remove() {
    const std::filesystem::path path = Path();
    if (path.empty()) return;
    engine::FileSystem& fs = engine::FileSystem::Current();
    const int r = fs.Remove(path);
    if (r == 0) fs.FlushDirectory(directory);
    else if (r != -ENOENT)
        engine::Log::WarningF("suspended run: cannot remove '{}': {}", path.string(),
                              std::make_error_code(static_cast<std::errc>(-r)).message());
}

std::filesystem::path SuspendRecord::SetAside(std::string& why) {
    const std::filesystem::path path = Path();
    if (path.empty()) {
        why = "no data folder";
        return {};
    }
    return engine::DurableFile::SetAsideDamaged(path, why);
}

std::optional<SuspendRecord> SuspendRecord::Load(std::string* problem) {
    const std::filesystem::path path = Path();
    if (path.empty()) return std::nullopt;
    std::string why;
    const std::optional<std::string> text = engine::ReadTextFile(path, &why);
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
