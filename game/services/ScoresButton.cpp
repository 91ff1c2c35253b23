/*
 * Each press flips the scores list, sets the input object to the opposite state and plays the
 * matching menu sound; without a list nothing happens.
 */
#include "services/ScoresButton.h"

#include "core/GameObject.h"
#include "effects/SoundManager.h"

void ScoresButton::OnPressed() {
    engine::GameObject* list = scoresList.Get();
    if (!list) return;
    const bool shown = !list->activeSelf();
    list->SetActive(shown);
    if (engine::GameObject* input = inputManager.Get()) input->SetActive(!shown);
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayMenuSound(shown);
}
