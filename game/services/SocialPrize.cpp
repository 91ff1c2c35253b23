/*
 * Opens social pages through the platform's URL opener and tracks one pending prize link at a
 * time. The plain links go straight to Open, and Facebook's goes through a short sequence first. A
 * prize link also raises gotPressed and records its number; the next resume or focus gain reaches
 * CameBack, which consumes that state, saves the store and closes both offer panels.
 */
#include "services/SocialPrize.h"

#include "core/GameObject.h"
#include "core/Log.h"
#include "platform/UrlEncoding.h"
#include "platform/UrlOpener.h"
#include "progression/TavPlayerPrefs.h"

namespace {
engine::Handle<SocialPrize> g_instance;

void Hide(const engine::Handle<engine::GameObject>& panel) {
    if (engine::GameObject* o = panel.Get()) o->SetActive(false);
}
} // namespace

void SocialPrize::Describe(engine::TypeBuilder<SocialPrize>& t) {
    t.Field("idFacebook", &SocialPrize::idFacebook);
    t.Field("urlTwitter", &SocialPrize::urlTwitter);
    t.Field("urlYoutube", &SocialPrize::urlYoutube);
    t.Field("urlDiscord", &SocialPrize::urlDiscord);
    t.Field("urlReddit", &SocialPrize::urlReddit);
    t.Field("urlInstagram", &SocialPrize::urlInstagram);
    t.Field("instaWindow", &SocialPrize::instaWindow);
    t.Field("youtubeWindow", &SocialPrize::youtubeWindow);
}

SocialPrize* SocialPrize::Instance() { return g_instance.Get(); }

void SocialPrize::OnCreate() { g_instance = engine::Handle<SocialPrize>(this); }

void SocialPrize::OnDestroy() {
    // Each new component overwrites the handle in OnCreate, so an older one destroyed later must
    // leave it alone; clearing it without this test would drop the newer instance.
    if (g_instance.Get() == this) g_instance = {};
}

void SocialPrize::Open(std::string_view url, const char* what) {
    if (url.empty()) {
        engine::Log::WarningF("no {} page address is set", what);
        return;
    }
    // The opener refuses anything but https and mailto links.
    engine::UrlOpener::Current().Open(url);
}

std::string SocialPrize::FacebookUrl() const { return kFacebookPageAddress + engine::PercentEncode(idFacebook); }

void SocialPrize::OpenFacebook() { StartSequence(FacebookAfterDelay()); }

engine::Sequence SocialPrize::FacebookAfterDelay() {
    co_await engine::Wait::Seconds(kFacebookDelay);
    // The address is built after the wait, so a change to idFacebook during the delay still takes
    // effect.
    Open(FacebookUrl(), "Facebook");
}

void SocialPrize::OpenTwitter() { Open(urlTwitter, "Twitter"); }
void SocialPrize::OpenYoutube() { Open(urlYoutube, "YouTube"); }
void SocialPrize::OpenDiscord() { Open(urlDiscord, "Discord"); }
void SocialPrize::OpenReddit() { Open(urlReddit, "Reddit"); }
void SocialPrize::OpenInstagram() { Open(urlInstagram, "Instagram"); }

void SocialPrize::OpenInstagramForPrize() {
    // Set before the link is opened, so the state is already in place whenever the pause and focus
    // callbacks arrive. Opening the other prize link before coming back replaces the number, and
    // one return settles both.
    gotPressed = true;
    socialThingyId = 1;
    Open(urlInstagram, "Instagram");
}

void SocialPrize::OpenYoutubeForPrize() {
    gotPressed = true;
    socialThingyId = 2;
    Open(urlYoutube, "YouTube");
}

void SocialPrize::OnAppPause(bool paused) {
    if (!paused) CameBack();
}

void SocialPrize::OnAppFocus(bool focused) {
    if (focused) CameBack();
}

void SocialPrize::CameBack() {
    // Only the first of the resume and the focus acts.
    if (!gotPressed) return;
    gotPressed = false;
    TavPlayerPrefs::Save();
    Hide(instaWindow);
    Hide(youtubeWindow);
    // Unlike gotPressed and socialThingyId, this is not cleared on the way back: it stays true
    // after the first return from a prize link.
    leftApp = true;
    socialThingyId = 0;
}
