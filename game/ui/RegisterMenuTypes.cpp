/*
 * Ties the names used in content to the C++ types of the menu interface, by filling the registry
 * it is given. The MenuAction values come first, then one entry per component class, and the
 * interface icons are set up at the end. A class left out here has no name in the registry from
 * this function, even if it has a Describe of its own.
 */
#include "ui/RegisterMenuTypes.h"

#include "content/TypeRegistry.h"
#include "ui/AnalyticsSwitch.h"
#include "ui/GameOptionsPanel.h"
#include "ui/GraphicIgnoreRaycast.h"
#include "ui/LayerSwitch.h"
#include "ui/LevelErrorPanel.h"
#include "ui/LayoutSwap.h"
#include "ui/LayoutToggle.h"
#include "ui/MenuButton.h"
#include "ui/MenuWorldMap.h"
#include "ui/Menus.h"
#include "ui/MenusController.h"
#include "ui/ObjectiveMessage.h"
#include "ui/PortraitLayout.h"
#include "ui/PortraitPlacement.h"
#include "ui/ProgramAnim.h"
#include "ui/QuitOnEscapeOrBack.h"
#include "ui/HiddenUnderPanels.h"
#include "ui/ModalPrompt.h"
#include "ui/ResumePrompt.h"
#include "ui/RunCodeEntry.h"
#include "ui/SinColor.h"
#include "ui/SineAnim.h"
#include "ui/TextSwitcher.h"
#include "ui/InterfaceIcons.h"
#include "ui/TouchDiagnostics.h"
#include "ui/TransitionFade.h"
#include "ui/TutorialPrompts.h"

void RegisterMenuTypes(engine::TypeRegistry& registry) {
    // Each string is paired with its enumerator by name, so reordering MenuAction does not change
    // what a string means. A new action needs its own pair here before it can be looked up by
    // name.
    registry.RegisterEnum<MenuAction>("MenuAction", {{"OPTIONS", MenuAction::OPTIONS},
                                                     {"BACK", MenuAction::BACK},
                                                     {"PAUSE", MenuAction::PAUSE},
                                                     {"RESUME", MenuAction::RESUME},
                                                     {"LEAVE_LEVEL", MenuAction::LEAVE_LEVEL},
                                                     {"SOUND_ON", MenuAction::SOUND_ON},
                                                     {"SOUND_OFF", MenuAction::SOUND_OFF},
                                                     {"MUSIC_DOWN", MenuAction::MUSIC_DOWN},
                                                     {"MUSIC_UP", MenuAction::MUSIC_UP},
                                                     {"EFFECTS_DOWN", MenuAction::EFFECTS_DOWN},
                                                     {"EFFECTS_UP", MenuAction::EFFECTS_UP},
                                                     {"RELOAD", MenuAction::RELOAD},
                                                     {"FEEDBACK_CLOSE", MenuAction::FEEDBACK_CLOSE},
                                                     {"FEEDBACK", MenuAction::FEEDBACK},
                                                     {"CONTROLS", MenuAction::CONTROLS},
                                                     {"CONTROLS_BACK", MenuAction::CONTROLS_BACK},
                                                     {"TOUCH_TEST", MenuAction::TOUCH_TEST},
                                                     {"TOUCH_TEST_BACK", MenuAction::TOUCH_TEST_BACK}});
    // The string is given by hand and not derived from the class. It repeats what TypeName returns
    // in classes such as MenusController and ModalPrompt, so a rename has to change both places.
    registry.Register<TransitionFade>("TransitionFade");
    registry.Register<LayoutSwap>("LayoutSwap");
    registry.Register<LayoutToggle>("LayoutToggle");
    registry.Register<RunCodeEntry>("RunCodeEntry");
    registry.Register<MenusController>("MenusController");
    // The general Menu has an entry of its own beside the specialised ones. MenusController holds
    // its list as plain Menu handles, but asks for MenuCurrency and MenuLoading by their exact
    // types.
    registry.Register<Menu>("Menu");
    registry.Register<MenuWorldMap>("MenuWorldMap");
    registry.Register<MenuOptions>("MenuOptions");
    registry.Register<MenuDeath>("MenuDeath");
    registry.Register<MenuFeedback>("MenuFeedback");
    registry.Register<MenuLoading>("MenuLoading");
    registry.Register<MenuPause>("MenuPause");
    registry.Register<MenuCurrency>("MenuCurrency");
    registry.Register<MenuButton>("MenuButton");
    registry.Register<AnalyticsSwitch>("AnalyticsSwitch");
    registry.Register<LevelErrorPanel>("LevelErrorPanel");
    registry.Register<ResumePrompt>("ResumePrompt");
    registry.Register<GameOptionsPanel>("GameOptionsPanel");
    registry.Register<TouchDiagnostics>("TouchDiagnostics");
    // The nested Part structs of this class and the next get no entry here; each one describes its
    // fields in its own Describe.
    registry.Register<PortraitLayout>("PortraitLayout");
    registry.Register<PortraitPlacement>("PortraitPlacement");
    registry.Register<ProgramAnim>("ProgramAnim");
    registry.Register<SinColor>("SinColor");
    registry.Register<SineAnim>("SineAnim");
    registry.Register<TextSwitcher>("TextSwitcher");
    registry.Register<ObjectiveMessage>("ObjectiveMessage");
    registry.Register<TutorialPrompts>("TutorialPrompts");
    registry.Register<LayerSwitch>("LayerSwitch");
    registry.Register<GraphicIgnoreRaycast>("GraphicIgnoreRaycast");
    // This component and MenusController both read Escape in the same frame. Whichever runs first,
    // a press that leaves options for the map does not quit: either the menu is not yet the map,
    // or the press is already marked as taken.
    registry.Register<QuitOnEscapeOrBack>("QuitOnEscapeOrBack");
    // It describes no fields, so there is nothing to set on it in content; being enabled is what
    // puts it in the list of open prompts.
    registry.Register<ModalPrompt>("ModalPrompt");
    registry.Register<HiddenUnderPanels>("HiddenUnderPanels");
    // Takes no registry, unlike the entries above, and runs again each time this function is
    // called.
    InterfaceIcons::Register();
}
