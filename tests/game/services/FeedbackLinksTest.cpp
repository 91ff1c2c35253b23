// The support mail and the social links: what reaches the URL opener, and the prize offer's return.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/UrlEncoding.h"
#include "platform/UrlOpener.h"
#include "services/Emailer.h"
#include "services/FeedbackButtons.h"
#include "services/ProductSettings.h"
#include "services/ScoresButton.h"
#include "services/SocialPrize.h"
#include "store/PreferenceStore.h"
#include "support/HeadlessWorld.h"

namespace {

// Catches what the game asks the platform to open.
struct OpenedLinks {
    // Holds the URLs in the order they were opened, so tests can compare both the order and the
    // count.
    std::vector<std::string> urls;
    // Stands in for the process launch. The URL is taken as the last argument, and returning true
    // reports a successful launch, so nothing is really started. The lambda captures this, so the
    // object has to stay where it was built.
    engine::UrlOpener opener{[this](const std::vector<std::string>& argv) {
        urls.push_back(argv.back());
        return true;
    }};
    // The opener is reached through a global pointer, so only one OpenedLinks should live at a
    // time. The destructor body clears the pointer before the member opener is destroyed, so it is
    // not left dangling.
    OpenedLinks() { engine::UrlOpener::SetCurrent(&opener); }
    ~OpenedLinks() { engine::UrlOpener::SetCurrent(nullptr); }
};

// The value of `key` in a mail link's query, decoded; the link must hold exactly subject and body.
std::string QueryValue(const std::string& url, const std::string& key) {
    // These expectations do not stop the function. Without a '?', q is npos, q + 1 wraps to 0 and
    // the whole link is searched as if it were the query.
    const size_t q = url.find('?');
    EXPECT_NE(q, std::string::npos);
    std::string query = url.substr(q + 1);
    // Exactly one '&' means exactly two fields. An unescaped '&' inside a value would raise the
    // count and fail here, even if the wanted field still decoded correctly.
    EXPECT_EQ(std::count(query.begin(), query.end(), '&'), 1) << url;
    EXPECT_EQ(std::count(url.begin(), url.end(), '?'), 1) << url;
    EXPECT_EQ(url.find('#'), std::string::npos) << url;
    // Walks the fields between '&' signs. For "subject=a&body=b" (16 characters) the first field
    // is 0 to 9, the second starts at 10 and ends at 16, and start then becomes 17, which ends the
    // loop.
    for (size_t start = 0; start <= query.size();) {
        const size_t end = std::min(query.find('&', start), query.size());
        const std::string pair = query.substr(start, end - start);
        // rfind with position 0 is a prefix test. The '=' is part of the prefix, so a longer field
        // name that begins with the key does not match. A value that cannot be decoded comes back
        // as "<bad>", which differs from a field that was not found.
        if (pair.rfind(key + "=", 0) == 0) return engine::PercentDecode(pair.substr(key.size() + 1)).value_or("<bad>");
        start = end + 1;
    }
    return "<missing>";
}

// Mail links carry the body's line breaks as CR LF.
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Adds a CR only where the LF has none, so "first\nsecond\r\nthird" becomes
        // "first\r\nsecond\r\nthird" and the existing pair is not doubled.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
        out.push_back(text[i]);
    }
    return out;
}

// A mail link does not read '+' as a space, so a space has to become %20 and a real plus has to be
// escaped too. Characters outside ASCII are escaped byte by byte in UTF-8: one accented e gives
// %C3%A9.
TEST(Emailer, EscapesSpacesAsPercent20AndPlusAsPercent2B) {
    struct Case {
        std::string text, escaped;
    };
    for (const Case& c : {Case{"a b", "a%20b"}, Case{"1+1=2", "1%2B1%3D2"}, Case{"Q&A?", "Q%26A%3F"},
                          Case{"#tag", "%23tag"}, Case{"\xc3\xa9t\xc3\xa9", "%C3%A9t%C3%A9"}})
        EXPECT_EQ(Emailer::MyEscapeURL(c.text), c.escaped) << c.text;
}

// Builds a link from awkward text, then takes it apart again with QueryValue. Getting the same
// text back, with exactly two fields in the link, shows that no value can end its field early or
// add another one.
TEST(Emailer, EveryValueRoundTripsWithoutChangingTheLink) {
    struct Case {
        std::string subject, body;
    };
    // The values hold the characters that structure a link: '&', '=', '?', '#' and '%'. In the
    // last one, a '%' left unescaped would make "%41" decode to "A".
    const Case cases[] = {
        {"Bug report", "It crashed when I jumped"},
        {"1 + 1", "a+b = c & d ? e # f"},
        {"Hi&to=attacker@example.org", "x&subject=other&cc=attacker@example.org"},
        {"line\nbreak", "first\nsecond\r\nthird"},
        {"caf\xc3\xa9 \xe2\x9c\x93", "%41 stays %41"},
    };
    for (const Case& c : cases) {
        const std::string url = Emailer::MailUrl("support@breachline.game", c.subject, c.body);
        EXPECT_EQ(url.rfind("mailto:support@breachline.game?subject=", 0), 0u) << url;
        EXPECT_TRUE(engine::UrlOpener::IsAllowed(url)) << url;
        // The subject must come back unchanged, a bare LF included, while the body is compared
        // after its line breaks are turned into CR LF.
        EXPECT_EQ(QueryValue(url, "subject"), c.subject) << url;
        EXPECT_EQ(QueryValue(url, "body"), WithCrLf(c.body)) << url;
    }
}

// Uses fixed device texts, so that the complete body can be compared on whatever machine runs the
// test.
TEST(Emailer, SendEmailAppendsTheDeviceAndOpensTheMailLink) {
    testing_support::HeadlessWorld world;
    OpenedLinks links;
    // The model name contains something that looks like another field. It must arrive as plain
    // body text, which shows that the appended device lines are escaped together with the body.
    Emailer::deviceModel = [] { return std::string("Phone &subject=pwned"); };
    Emailer::operatingSystem = [] { return std::string("Linux 6.1 x86_64"); };
    ProductSettings settings;
    settings.supportAddress = "support@breachline.game";
    ProductSettings::SetCurrent(settings);

    engine::GameObject* o = world.Create("Feedback");
    auto* first = o->AddComponent<Emailer>();
    first->subject = "Feedback";
    first->body = "Hello";
    auto* second = world.Create("Other")->AddComponent<Emailer>();
    EXPECT_EQ(Emailer::Instance(), first) << "the first one made stays the instance";
    (void)second;

    // The assertions stop the test if no link was opened, so urls[0] below is not read from an
    // empty list.
    ASSERT_TRUE(Emailer::Instance()->SendEmail());
    ASSERT_EQ(links.urls.size(), 1u);
    EXPECT_EQ(QueryValue(links.urls[0], "subject"), "Feedback");
    EXPECT_EQ(QueryValue(links.urls[0], "body"), "Hello\r\n\r\nDevice Info:\r\nPhone &subject=pwned\r\nLinux 6.1 x86_64");

    // Without a usable support address nothing opens.
    settings.supportAddress = "";
    ProductSettings::SetCurrent(settings);
    // The refusal shows in three ways: SendEmail returns false, the list still holds just the
    // first link, and a line is logged.
    EXPECT_FALSE(first->SendEmail());
    EXPECT_EQ(links.urls.size(), 1u);
    EXPECT_TRUE(world.SawLine("no support address"));

    // The two hooks and the settings are static, so they are put back for the tests that run later
    // in the same process.
    Emailer::deviceModel = nullptr;
    Emailer::operatingSystem = nullptr;
    ProductSettings::SetCurrent({});
}

// Each step is 0.005 s long, which makes the delay before the Facebook page visible: one step is
// 0.005 s and too early, four steps are 0.02 s and past the 0.01 s wait.
TEST(SocialPrize, OpensEachPageAndTheFacebookPageAfterItsDelay) {
    testing_support::HeadlessWorld world(0.005f);
    OpenedLinks links;
    auto* social = world.Create("Social")->AddComponent<SocialPrize>();
    EXPECT_EQ(SocialPrize::Instance(), social);
    social->urlDiscord = "https://discord.example/invite";
    social->urlReddit = "http://reddit.example/r/game"; // not https: refused by the opener
    // A space, slashes and dots, to show below that the id is escaped as a single path segment.
    social->idFacebook = "breachline game/../x";
    social->OpenTwitter();
    social->OpenYoutube();
    social->OpenDiscord();
    social->OpenReddit();
    social->OpenInstagram();
    // Four links from five calls: the refused one leaves no entry and does not hold up the one
    // after it.
    EXPECT_EQ(links.urls, (std::vector<std::string>{social->urlTwitter, social->urlYoutube, social->urlDiscord,
                                                    social->urlInstagram}));
    EXPECT_TRUE(world.SawLine("only https and mailto"));

    links.urls.clear();
    social->OpenFacebook();
    world.Step();
    EXPECT_TRUE(links.urls.empty()) << "the page opens after 0.01 s";
    world.Step(3);
    // The slashes become %2F, so the id cannot climb to another path on the site; the dots stay as
    // they are.
    EXPECT_EQ(links.urls, (std::vector<std::string>{"https://www.facebook.com/breachline%20game%2F..%2Fx"}));

    auto* newer = world.Create("Social2")->AddComponent<SocialPrize>();
    EXPECT_EQ(SocialPrize::Instance(), newer) << "the most recent one is the instance";
}

// Follows one prize offer from the press, through leaving and coming back, to the saved file. The
// pending offer is kept in gotPressed and socialThingyId, and the return clears both.
TEST(SocialPrize, ComingBackFromAPrizeLinkHidesBothPanelsOnceAndSaves) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files. Leftovers from an earlier run are removed first, because the test checks that
    // the file does not exist yet.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bl-social-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::PreferenceStore store;
    store.Open(dir);
    engine::PreferenceStore::SetCurrent(&store);
    {
        // The inner scope ends the world and the link catcher before the saved file is read and
        // the store is taken down.
        testing_support::HeadlessWorld world;
        OpenedLinks links;
        engine::GameObject* insta = world.Create("InstaWindow");
        engine::GameObject* youtube = world.Create("YoutubeWindow");
        auto* social = world.Create("Social")->AddComponent<SocialPrize>();
        social->instaWindow = engine::Handle<engine::GameObject>(insta);
        social->youtubeWindow = engine::Handle<engine::GameObject>(youtube);
        world.Step();

        // Setting a value does not write the file, as the check after the press shows. The coins
        // serve as a marker to look for in the file later.
        store.SetInt("numCoins", 120);
        social->OpenYoutubeForPrize();
        EXPECT_TRUE(social->gotPressed);
        // The YouTube offer is number 2; 0 means that no offer is pending.
        EXPECT_EQ(social->socialThingyId, 2);
        ASSERT_EQ(links.urls.size(), 1u);
        EXPECT_FALSE(std::filesystem::exists(dir / engine::PreferenceStore::kFileName));

        world.runtime().SendAppPause(true); // leaving does nothing yet
        EXPECT_TRUE(insta->activeSelf());
        // Only the resume settles the offer. Both windows are hidden, although just the YouTube
        // link was opened.
        world.runtime().SendAppPause(false);
        EXPECT_FALSE(insta->activeSelf());
        EXPECT_FALSE(youtube->activeSelf());
        EXPECT_TRUE(social->leftApp);
        EXPECT_FALSE(social->gotPressed);
        EXPECT_EQ(social->socialThingyId, 0);
        // Flush has to come before the file check, otherwise the check could run ahead of the
        // background write.
        EXPECT_TRUE(store.Flush()); // the save is written in the background
        EXPECT_TRUE(std::filesystem::exists(dir / engine::PreferenceStore::kFileName)) << "the store was saved";

        // The focus that follows the resume acts no more.
        insta->SetActive(true);
        world.runtime().SendAppFocus(true);
        EXPECT_TRUE(insta->activeSelf());
    }
    std::ifstream saved(dir / engine::PreferenceStore::kFileName);
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"numCoins\": {\"type\": \"int\", \"value\": 120}"), std::string::npos) << text;
    // The global pointer is cleared while the local store still exists.
    engine::PreferenceStore::SetCurrent(nullptr);
    std::filesystem::remove_all(dir);
}

// One button drives two objects in opposite directions: touch input is off while the list is
// showing, and a second press restores the starting state.
TEST(ScoresButton, TogglesTheListAndTheTouchControls) {
    testing_support::HeadlessWorld world;
    engine::GameObject* list = world.Create("Scores");
    // The list starts hidden and the input object active, so the first press is the one that opens
    // the list.
    list->SetActive(false);
    engine::GameObject* input = world.Create("Input");
    auto* button = world.Create("Button")->AddComponent<ScoresButton>();
    button->scoresList = engine::Handle<engine::GameObject>(list);
    button->inputManager = engine::Handle<engine::GameObject>(input);
    button->OnPressed();
    EXPECT_TRUE(list->activeSelf());
    EXPECT_FALSE(input->activeSelf());
    button->OnPressed();
    EXPECT_FALSE(list->activeSelf());
    EXPECT_TRUE(input->activeSelf());
}

TEST(FeedbackButtons, EachButtonReachesItsService) {
    testing_support::HeadlessWorld world(0.005f);
    OpenedLinks links;
    ProductSettings settings;
    settings.supportAddress = "support@breachline.game";
    ProductSettings::SetCurrent(settings);
    engine::GameObject* services = world.Create("Feedback");
    services->AddComponent<Emailer>()->subject = "Hi";
    auto* social = services->AddComponent<SocialPrize>();
    engine::GameObject* screen = world.Create("FeedbackMenu");
    // The screen stays inactive until its button handles are filled in, and a step runs after it
    // is switched on, before the first click.
    screen->SetActive(false);
    auto* buttons = screen->AddComponent<FeedbackButtons>();
    // Makes a button under the screen and stores its handle in the given field. The remaining
    // button fields of the component are left unset.
    const auto button = [&](engine::Handle<engine::Button>& field, const char* name) {
        engine::Button* b = world.Create(name, screen)->AddComponent<engine::Button>();
        field = engine::Handle<engine::Button>(b);
        return b;
    };
    engine::Button* mail = button(buttons->mailButton, "Mail");
    engine::Button* twitter = button(buttons->twitterButton, "Twitter");
    engine::Button* prize = button(buttons->instagramPrizeButton, "InstaPrize");
    engine::Button* facebook = button(buttons->facebookButton, "Facebook");
    screen->SetActive(true);
    world.Step();
    mail->Click();
    twitter->Click();
    prize->Click();
    facebook->Click();
    // Four steps of 0.005 s pass the 0.01 s Facebook delay. The other three links open at the
    // click, so Facebook is last in the list.
    world.Step(4);
    ASSERT_EQ(links.urls.size(), 4u);
    EXPECT_EQ(links.urls[0].rfind("mailto:support@breachline.game?subject=Hi&body=", 0), 0u);
    EXPECT_EQ(links.urls[1], social->urlTwitter);
    EXPECT_EQ(links.urls[2], social->urlInstagram);
    // The prize button opens the ordinary Instagram page; what sets it apart is that an offer is
    // now pending.
    EXPECT_TRUE(social->gotPressed);
    EXPECT_EQ(links.urls[3], social->FacebookUrl());
    ProductSettings::SetCurrent({});
}

// Loads the same content file twice, first with an empty environment and then with overrides. The
// lookup is passed in as a function, so the real environment plays no part.
TEST(ProductSettings, TheEnvironmentOverridesAndUnusableValuesAreCleared) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bl-product-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Settings");
    {
        // The block closes the stream, which writes the text out before Load reads it.
        std::ofstream f(dir / ProductSettings::kFile);
        f << R"({"packageId": "game.test", "supportAddress": "help@game.test",
                 "analytics": {"endpoint": "http://collect.example.org/"},
                 "attribution": {"endpoint": "https://attr.example.org/e", "developerKey": "ContentKey0123456789ab"}})";
    }
    testing_support::HeadlessWorld world;
    const ProductSettings fromContent = ProductSettings::Load(dir, [](const char*) -> const char* { return nullptr; });
    EXPECT_EQ(fromContent.packageId, "game.test");
    EXPECT_EQ(fromContent.supportAddress, "help@game.test");
    EXPECT_EQ(fromContent.analyticsEndpoint, "") << "plain http is not used";
    EXPECT_TRUE(world.SawLine("the analytics endpoint is not an https address"));
    EXPECT_EQ(fromContent.attributionEndpoint, "https://attr.example.org/e");
    EXPECT_EQ(fromContent.attributionDeveloperKey, "ContentKey0123456789ab");

    const ProductSettings overridden = ProductSettings::Load(dir, [](const char* name) -> const char* {
        // Copied into a string so that == compares the text and not the pointers.
        const std::string n = name;
        if (n == "BREACHLINE_ATTRIBUTION_KEY") return "EnvironmentKey01234567";
        if (n == "BREACHLINE_ANALYTICS_ENDPOINT") return "https://collect.example.org/v1";
        if (n == "BREACHLINE_SUPPORT_ADDRESS") return "x@y.z?cc=attacker@example.org";
        return nullptr;
    });
    EXPECT_EQ(overridden.attributionDeveloperKey, "EnvironmentKey01234567");
    EXPECT_EQ(overridden.analyticsEndpoint, "https://collect.example.org/v1");
    EXPECT_EQ(overridden.supportAddress, "") << "an address that would add a header is refused";
    EXPECT_FALSE(world.SawLine("EnvironmentKey01234567")) << "the key is never logged";
    std::filesystem::remove_all(dir);
}

} // namespace
