#include "progression/PerkManager.h"

#include <algorithm>

#include "core/Log.h"
#include "player/SinglePlayerNetworkedPlayer.h"
#include "progression/PerkSelectionUI.h"
#include "progression/XpBar.h"
#include "services/RunReport.h"
#include "services/Util.h"
#include "session/SinglePlayerLevelManager.h"

void PerkManager::PerkDefinition::Describe(engine::TypeBuilder<PerkDefinition>& t) {
    t.Field("perk", &PerkDefinition::perk);
    t.Field("weight", &PerkDefinition::weight);
    t.Field("isStackable", &PerkDefinition::isStackable);
    t.Field("prerequisites", &PerkDefinition::prerequisites);
}

bool PerkManager::PerkDefinition::PrerequisitesAreMet(const std::map<E_PERK, int32_t>& selected) const {
    return std::ranges::all_of(prerequisites, [&](E_PERK p) { return selected.contains(p); });
}

void PerkManager::Describe(engine::TypeBuilder<PerkManager>& t) {
    DescribeSingleton(t);
    t.Field("levelUpIncrements", &PerkManager::levelUpIncrements);
    t.Field("perkStackProbabilityCurve", &PerkManager::perkStackProbabilityCurve);
    t.Field("perkDefinitions", &PerkManager::perkDefinitions);
}

void PerkManager::OnSingletonCreate() {
    if (levelUpIncrements.empty()) levelUpIncrements = {10, 20};
    // A single entry cannot be extrapolated (the step beyond the table is the last difference);
    // repeat it so that every level past the first costs the same.
    if (levelUpIncrements.size() == 1) levelUpIncrements.push_back(levelUpIncrements[0]);
    for (size_t i = 1; i < levelUpIncrements.size(); ++i)
        levelUpIncrements[i] += levelUpIncrements[i - 1];
    // An offer draws from every perk, and a run picks a few dozen: room for both now, not at the
    // first offers of a level.
    perkChoices.reserve(perkDefinitions.size());
    perkWeights.reserve(perkDefinitions.size());
    chosenInOrder.reserve(64);
    WriteReport();
    // The perks chosen are written into the report when it is read, not at every pick.
    RunReport::AddComposer(this, [this] { WriteReport(); });
    composing_ = true;
}

void PerkManager::OnDestroy() {
    // The instance handle already reads empty while the object is being destroyed; the flag says
    // whether this is the instance that added the composer.
    if (!composing_) return;
    composing_ = false;
    WriteReport();
    RunReport::RemoveComposer(this);
}

// ---- Experience.

int32_t PerkManager::UndefinedLevelXP(int32_t idx) const {
    const auto n = static_cast<int32_t>(levelUpIncrements.size());
    if (n == 0) return 0;
    if (n == 1) return levelUpIncrements[0] * (idx + 1);
    const int32_t last = levelUpIncrements[n - 1];
    return last + (idx - n + 1) * (last - levelUpIncrements[n - 2]);
}

int32_t PerkManager::LevelXP(int32_t idx) const {
    if (idx < 0) return 0;
    if (idx < static_cast<int32_t>(levelUpIncrements.size())) return levelUpIncrements[static_cast<size_t>(idx)];
    return UndefinedLevelXP(idx);
}

void PerkManager::AddPerkXP(int32_t /*xp*/) {
    perkXP += 1;
    if (XpBar* bar = XpBar::Instance()) bar->UpdateXp(perkXP, CurLevelXP(), NextLevelXP());
    RunReport::SetTop("xp", perkXP);
    RunReport::SetTop("level", curLevelIdx + 1);
}

// ---- Perks.

int32_t PerkManager::PerkCount(E_PERK perk) const {
    const auto it = selectedPerks.find(perk);
    return it == selectedPerks.end() ? 0 : it->second;
}

int32_t PerkManager::Count(E_PERK perk) {
    const PerkManager* pm = Instance();
    return pm ? pm->PerkCount(perk) : 0;
}

bool PerkManager::IsEligible(const PerkDefinition& def) const {
    if (!def.PrerequisitesAreMet(selectedPerks)) return false;
    if (std::ranges::find(NOT_IMPLEMENTED, def.perk) != NOT_IMPLEMENTED.end()) return false;
    const int32_t taken = PerkCount(def.perk);
    return def.isStackable ? taken < kMaxStack : taken == 0;
}

float PerkManager::CandidateWeight(const PerkDefinition& def) const {
    const int32_t taken = PerkCount(def.perk);
    if (taken == 0) return def.weight;
    const float c = std::clamp(perkStackProbabilityCurve.Evaluate(static_cast<float>(taken) / kMaxStack), 0.0f, 1.0f);
    return def.weight * c;
}

bool PerkManager::DoPerkSelect() {
    if (perkXP < NextLevelXP()) return false;
    curLevelIdx += 1;
    AddPerkXP(1);

    perkChoices.clear();
    perkWeights.clear();
    for (const PerkDefinition& def : perkDefinitions) {
        if (!IsEligible(def)) continue;
        perkChoices.push_back(def.perk);
        perkWeights.push_back(CandidateWeight(def));
    }

    lastOffer_ = {E_PERK::COUNT, E_PERK::COUNT, E_PERK::COUNT};
    for (E_PERK& slot : lastOffer_) {
        if (perkChoices.empty()) continue;
        float sum = 0;
        for (float w : perkWeights) sum += w;
        if (sum == 0) break;
        slot = Util::WeightedChoice(perkWeights, perkChoices);
        const auto at = std::ranges::find(perkChoices, slot) - perkChoices.begin();
        perkChoices.erase(perkChoices.begin() + at);
        perkWeights.erase(perkWeights.begin() + at);
    }

    selecting_ = true;
    Util::LogFormat("Perk offer {}, {}, {}", PerkName(lastOffer_[0]), PerkName(lastOffer_[1]), PerkName(lastOffer_[2]));
    if (PerkSelectionUI* ui = PerkSelectionUI::Instance()) ui->PresentPerks(lastOffer_[0], lastOffer_[1], lastOffer_[2]);
    return true;
}

void PerkManager::ChoosePerk(E_PERK perk) {
    // A tap on a panel that has already closed (a second tap in the same frame) is not a pick.
    if (!selecting_) return;
    if (SinglePlayerNetworkedPlayer* player = SinglePlayerNetworkedPlayer::myPlayer()) player->ApplyPerk(perk);
    selectedPerks[perk] += 1;
    chosenInOrder.push_back(perk);

    if (DoPerkSelect()) return;
    selecting_ = false;
    if (SinglePlayerLevelManager* lm = SinglePlayerLevelManager::Instance()) lm->ContinueRoomTransition();
    if (PerkSelectionUI* ui = PerkSelectionUI::Instance()) ui->Show(false);
}

int32_t PerkManager::NextPerkLevel(E_PERK perk) const {
    if (perk == E_PERK::DUAL_WIELD) return 1;
    return PerkCount(perk);
}

void PerkManager::Reset() {
    selectedPerks.clear();
    chosenInOrder.clear();
    perkXP = 0;
    curLevelIdx = -1;
    selecting_ = false;
    lastOffer_ = {E_PERK::COUNT, E_PERK::COUNT, E_PERK::COUNT};
    WriteReport();
}

void PerkManager::WriteReport() const {
    nlohmann::json& report = RunReport::Data();
    report["xp"] = perkXP;
    report["level"] = curLevelIdx + 1;
    nlohmann::json perks = nlohmann::json::array();
    for (E_PERK p : chosenInOrder) perks.push_back(std::string(PerkName(p)));
    report["perks"] = std::move(perks);
}
