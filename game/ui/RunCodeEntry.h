#pragma once
// "Play a code" on the world map: a panel where the player picks one of the playable levels and
// dials a run code, four characters each stepped through A-Z and 0-9 with its up and down buttons
// (blank until first touched), then plays it: the level starts with that session name, so the same
// room chain and enemies as the run the code came from. A code that is not a valid session name is
// refused on the spot, the reason shown under it (the command line's --session-name check).
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"

namespace engine {
class Button;
class GameObject;
class Text;
} // namespace engine
class LevelNode;

class RunCodeEntry : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<RunCodeEntry>& t);
    std::string_view TypeName() const override { return "RunCodeEntry"; }

    static constexpr int kLength = 4;
    static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

    engine::Handle<engine::Button> openButton; // on the map: shows the panel
    engine::Handle<engine::GameObject> panel;  // hidden at first
    std::vector<engine::Handle<engine::Text>> slotTexts;     // one per character
    std::vector<engine::Handle<engine::Button>> upButtons;   // one per character: the next in the alphabet
    std::vector<engine::Handle<engine::Button>> downButtons; // one per character: the one before
    engine::Handle<engine::Button> previousLevel, nextLevel;
    engine::Handle<engine::Text> levelText, messageText;
    engine::Handle<engine::Button> playButton, closeButton;

    void Open();
    void Close();
    bool IsOpen() const;
    // Steps character `slot` by `step` through the alphabet (a blank becomes 'A' going up, '9' going
    // down).
    void Step(int slot, int step);
    void SetCode(std::string_view code); // characters outside the alphabet read as blanks
    // The code as dialled, a blank as ' '.
    std::string Code() const;
    // Steps through the playable levels.
    void StepLevel(int step);
    // The level node the code would start; nullptr when none is playable.
    LevelNode* ChosenLevel();
    // Starts the chosen level with the code; false (the reason shown) when the code is not valid or
    // no level can be played.
    bool Play();

protected:
    void OnStart() override;

private:
    void Bind();
    void Refresh();
    std::vector<LevelNode*> PlayableLevels();

    std::array<int, kLength> slots_{-1, -1, -1, -1}; // index into kAlphabet, -1 blank
    int levelNodeId_ = -1;                          // the chosen node's id, -1: the highest playable
    bool bound_ = false;
};
