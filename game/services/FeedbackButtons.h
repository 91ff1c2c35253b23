#pragma once
// Binds the feedback screen's buttons to the services behind them: the support mail, the social
// pages and prize links, and the analytics question (which the options open to change the answer).
// Each button is optional; a press with no service in the scene does nothing.
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "ui/Button.h"

class FeedbackButtons : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<FeedbackButtons>& t);
    std::string_view TypeName() const override { return "FeedbackButtons"; }

    engine::Handle<engine::Button> mailButton;
    engine::Handle<engine::Button> facebookButton, twitterButton, youtubeButton, discordButton, redditButton,
        instagramButton;
    engine::Handle<engine::Button> instagramPrizeButton, youtubePrizeButton;
    engine::Handle<engine::Button> analyticsButton; // opens the analytics question

protected:
    void OnStart() override;

private:
    bool bound_ = false;
};
