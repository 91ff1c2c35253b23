/*
 * Gives each button that is present one listener, which plays the menu sound and then runs the
 * button's action. Services are looked up at the press and not when the listener is added, so a
 * service may appear or go away after OnStart().
 */
#include "services/FeedbackButtons.h"

#include <functional>

#include "effects/SoundManager.h"
#include "services/AnalyticsConsentPrompt.h"
#include "services/Emailer.h"
#include "services/SocialPrize.h"

namespace {
// Does nothing for an empty handle, which is what makes a button optional. The action is moved
// into the listener, so it lives as long as the listener does.
void Bind(const engine::Handle<engine::Button>& button, std::function<void()> action) {
    if (engine::Button* b = button.Get())
        b->AddListener([action = std::move(action)] {
            // The sound comes first and is independent of the action: without a SoundManager the
            // action still runs.
            if (SoundManager* sound = SoundManager::Instance()) sound->PlayMenuSound(true);
            action();
        });
}

// Takes the page to open as a member function pointer, so one null check serves all the social
// buttons.
void Social(void (SocialPrize::*open)()) {
    if (SocialPrize* social = SocialPrize::Instance()) (social->*open)();
}
} // namespace

void FeedbackButtons::Describe(engine::TypeBuilder<FeedbackButtons>& t) {
    t.Field("mailButton", &FeedbackButtons::mailButton);
    t.Field("facebookButton", &FeedbackButtons::facebookButton);
    t.Field("twitterButton", &FeedbackButtons::twitterButton);
    t.Field("youtubeButton", &FeedbackButtons::youtubeButton);
    t.Field("discordButton", &FeedbackButtons::discordButton);
    t.Field("redditButton", &FeedbackButtons::redditButton);
    t.Field("instagramButton", &FeedbackButtons::instagramButton);
    t.Field("instagramPrizeButton", &FeedbackButtons::instagramPrizeButton);
    t.Field("youtubePrizeButton", &FeedbackButtons::youtubePrizeButton);
    t.Field("analyticsButton", &FeedbackButtons::analyticsButton);
}

void FeedbackButtons::OnStart() {
    // Pooled or reopened screens are started again; the listeners are added once.
    if (bound_) return;
    // Set even if some handles are empty; a button assigned after this first start gets no
    // listener.
    bound_ = true;
    Bind(mailButton, [] {
        if (Emailer* mail = Emailer::Instance()) mail->SendEmail();
    });
    Bind(facebookButton, [] { Social(&SocialPrize::OpenFacebook); });
    Bind(twitterButton, [] { Social(&SocialPrize::OpenTwitter); });
    Bind(youtubeButton, [] { Social(&SocialPrize::OpenYoutube); });
    Bind(discordButton, [] { Social(&SocialPrize::OpenDiscord); });
    Bind(redditButton, [] { Social(&SocialPrize::OpenReddit); });
    Bind(instagramButton, [] { Social(&SocialPrize::OpenInstagram); });
    Bind(instagramPrizeButton, [] { Social(&SocialPrize::OpenInstagramForPrize); });
    Bind(youtubePrizeButton, [] { Social(&SocialPrize::OpenYoutubeForPrize); });
    // Only opens the question; the consent itself is not changed here.
    Bind(analyticsButton, [] {
        if (AnalyticsConsentPrompt* prompt = AnalyticsConsentPrompt::Instance()) prompt->Open();
    });
}
