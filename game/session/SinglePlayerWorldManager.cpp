/*
 * Turns a world type into a scene load through the table of world definitions, telling analytics
 * about the request whether or not a definition matches; unloading loads scene 0.
 */
#include "session/SinglePlayerWorldManager.h"

#include "core/Runtime.h"
#include "core/Time.h"
#include "services/AnalyticsManager.h"
#include "session/SinglePlayerGameController.h"

bool SinglePlayerWorldManager::LoadLevel(E_WORLD worldType) {
    AnalyticsManager::CustomEvent(
        "loadLevel", {{"worldType", static_cast<int>(worldType)},
                      {"duration", static_cast<float>(engine::Time::time()) - SinglePlayerGameController::nodePressTime}});
    // The first match wins, so a second definition for the same world is never reached.
    for (const WorldDefinition& w : worldDefinitions)
        if (w.worldType == worldType) {
            gameObject().runtime().LoadSceneAsync(w.buildIndex);
            return true;
        }
    return false;
}

void SinglePlayerWorldManager::UnloadLevel() { gameObject().runtime().LoadSceneAsync(0); }
