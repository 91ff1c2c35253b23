#include "ScreenshotMoment.h"

#include "core/Runtime.h"
#include "core/Time.h"
#include "player/FollowPlayer.h"
#include "player/SinglePlayerNetworkedPlayer.h"
#include "progression/PerkSelectionUI.h"
#include "ui/Menu.h"
#include "ui/MenusController.h"
#include "render/RenderSystem.h"

namespace {
// Game seconds a moment lasts before its picture: the cards settle, the camera arrives at the boss,
// the fallen body lies still. The perk cards are in place after 0.55 s (three cards, 0.1 s apart,
// 0.35 s each), and the pilot picks one at 0.6 s: the picture has to come in between.
double HoldFor(ScreenshotMoment::Moment m) {
    switch (m) {
    case ScreenshotMoment::Moment::Perk: return 0.56;
    case ScreenshotMoment::Moment::Boss: return 1.5;
    case ScreenshotMoment::Moment::Death: return 1.0;
    case ScreenshotMoment::Moment::End: return 0.2;
    }
    return 1.0;
}
} // namespace

std::optional<ScreenshotMoment::Moment> ScreenshotMoment::Parse(std::string_view name) {
    if (name == "perk") return Moment::Perk;
    if (name == "boss") return Moment::Boss;
    if (name == "death") return Moment::Death;
    if (name == "end") return Moment::End;
    return std::nullopt;
}

ScreenshotMoment::ScreenshotMoment(Moment moment, std::filesystem::path file, engine::RenderSystem& render)
    : moment_(moment), file_(std::move(file)), render_(render) {}

bool ScreenshotMoment::Showing() const {
    switch (moment_) {
    case Moment::Perk: {
        const PerkSelectionUI* panel = PerkSelectionUI::Instance();
        return panel && panel->IsShown();
    }
    case Moment::Boss: return static_cast<bool>(FollowPlayer::cutawayFocus);
    case Moment::Death:
        for (const auto& p : SinglePlayerNetworkedPlayer::players())
            if (SinglePlayerNetworkedPlayer* player = p.Get(); player && player->IsDead()) return true;
        return false;
    case Moment::End: {
        const MenusController* menus = MenusController::Instance();
        const Menu* end = menus ? menus->GetMenu(MenuType::DEATH) : nullptr;
        return end && end->isOpen;
    }
    }
    return false;
}

void ScreenshotMoment::OnFrameEnd(engine::Runtime& runtime) {
    if (quit_) return;
    if (requested_) {
        // The frame that was just drawn carried the picture.
        quit_ = true;
        runtime.RequestQuit();
        return;
    }
    const double now = engine::Time::time();
    if (!Showing()) {
        since_ = -1.0;
        return;
    }
    if (since_ < 0.0) since_ = now;
    if (now - since_ < HoldFor(moment_)) return;
    render_.RequestScreenshot(file_);
    requested_ = true;
}
