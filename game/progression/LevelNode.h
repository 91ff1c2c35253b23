#pragma once
// A level's button on the world map: its number, a progress bar with the best progress reached,
// and a press that starts the level. A node is locked (index above the levels passed), the highest
// playable one, or passed. When the player comes back with a better best, the highest node animates
// its bar from the old best to the new one; a best above 0.999 then passes the level and unlocks
// the next node, to which the map character walks. The last node is the boss node, never
// playable; unlocking it shows its hologram and opens the feedback menu 2.5 s later.
//
// The node's level parameters come from Levels/levels.json by nodeID (content may set them here
// instead, for a map of its own).
#include <string_view>

#include "content/ContentRefs.h"
#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "core/Sequence.h"
#include "math/Types.h"
#include "session/LevelParameters.h"
#include "render/MeshRenderer.h"
#include "render/ParticleSystem.h"
#include "ui/ProgramAnim.h"
#include "ui/Text.h"


class LevelNode : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<LevelNode>& t);
    std::string_view TypeName() const override { return "LevelNode"; }

    static constexpr float kFeedbackDelay = 2.5f;  // game seconds from the boss unlock to the menu
    static constexpr float kShrinkDelay = 2.0f;    // game seconds until the 100 % label is gone
    static constexpr float kPassedProgress = 0.999f; // a best above this completes the level
    static constexpr engine::Color kLockedNumber{0.7f, 0.7f, 0.7f, 1};

    int32_t nodeId = -1;           // the level this node starts (content)
    LevelParameters level;         // nodeID and the level's parameters
    bool levelFromContent = false; // the parameters were given on the node, not by the catalog
    bool bossNode = false;
    engine::Handle<LevelNode> nextNode;
    engine::Handle<engine::GameObject> progressSlider; // scaled along its local z
    float sliderMinScale = 0.1f, sliderMaxScale = 1.3f;
    engine::Handle<engine::MeshRenderer> button;
    engine::Handle<ProgramAnim> newBestAnim;
    engine::Handle<engine::Text> textPercent;
    engine::Handle<engine::Text> textLevelNum;
    float sliderDuration = 1;  // seconds of the bar animation
    float sliderWaitTime = 1;  // seconds before it
    engine::Handle<engine::GameObject> buttonTrans; // the moving part of the button
    float depressedButtonY = -0.004f; // local height of a pressed or locked button
    float pressTime = 0.15f;          // seconds of the press and release movement
    engine::Color darkButtonMat{0.25f, 0.27f, 0.3f, 1}; // locked look
    engine::Color originalMat{0.2f, 0.75f, 0.95f, 1};   // playable look
    engine::Color focusedMat{1.0f, 0.8f, 0.25f, 1};     // the keys' or pad's focus is on it
    bool focused = false;
    engine::Handle<engine::GameObject> characterSpot;
    engine::SoundRef newBestSound, unlockedLevelSound;
    engine::Handle<engine::ParticleSystem> activeButtonParticles, newLevelParticles;
    // The boss node's hologram: "holoIn" while locked, "holoOut" when unlocked.
    engine::Handle<ProgramAnim> holoIn, holoOut;

    double timeSliderStart = 0, timeSliderEnd = 0; // game time window of the bar animation
    float m_progress = 0, m_priorProgress = 0;
    bool pressingButton = false;
    double buttonPressTime = -99;
    double shrinkPercentTime = -1;
    engine::Vec3 percentScale{1.0f};

    // The first showing of the map in a process animates the highest node's bar from 0.
    static inline bool firstSliderGo = true;

    int nodeID() const { return level.nodeID; }
    void UpdateUI();
    bool IsPlayable() const;
    bool IsHighestPlayableLevel() const;
    void UpdateProgressSlider(float t);
    void SetPercentText(float p);
    void UnlockLevel();
    void ButtonDown(bool down);
    void PlayLevel();
    void ShowFeedBackMenu();

    // Whether the bar is animating (or waiting to) this showing.
    bool Animating() const;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;

private:
    void ShowProgress(float p);
    void SetButtonHeight(float y);
    engine::Sequence FeedbackLater();
};
