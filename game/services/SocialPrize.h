#pragma once
// The buttons that open the game's pages on social services in the browser, and the prize offers:
// a prize link remembers that it was opened, and when the player comes back to the game (a resume
// or regained focus) the offer panels close and the store is saved.
#include <cstdint>
#include <string>
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "core/Sequence.h"

namespace engine {
class GameObject;
}

class SocialPrize : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<SocialPrize>& t);
    std::string_view TypeName() const override { return "SocialPrize"; }

    static constexpr const char* kFacebookPageAddress = "https://www.facebook.com/";
    static constexpr float kFacebookDelay = 0.01f; // game seconds before the Facebook page opens

    // ---- Tunables (content): full https addresses of the game's pages, and the Facebook page id.
    std::string idFacebook = "breachlinegame";
    std::string urlTwitter = "https://twitter.com/breachlinegame";
    std::string urlYoutube = "https://www.youtube.com/@breachlinegame";
    std::string urlDiscord;
    std::string urlReddit;
    std::string urlInstagram = "https://www.instagram.com/breachlinegame/";
    engine::Handle<engine::GameObject> instaWindow;   // the Instagram prize offer panel
    engine::Handle<engine::GameObject> youtubeWindow; // the YouTube prize offer panel

    // ---- State.
    bool gotPressed = false;     // a prize link was opened and the player has not come back yet
    int32_t socialThingyId = 0;  // which prize link: 0 none, 1 Instagram, 2 YouTube
    bool leftApp = false;        // the player left through a prize link and came back

    // The most recently made one.
    static SocialPrize* Instance();

    void OpenFacebook();
    void OpenTwitter();
    void OpenYoutube();
    void OpenDiscord();
    void OpenReddit();
    void OpenInstagram();
    void OpenInstagramForPrize();
    void OpenYoutubeForPrize();

    // The Facebook page of `idFacebook`, the id percent-encoded.
    std::string FacebookUrl() const;

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnAppPause(bool paused) override;
    void OnAppFocus(bool focused) override;

private:
    static void Open(std::string_view url, const char* what);
    void CameBack();
    engine::Sequence FacebookAfterDelay();
};
