/*
 * Writes a number to the first world text under the object, else to an interface text; with
 * neither, the call does nothing.
 */
#include "session/RoomNumberMarker.h"

#include <string>

#include "core/GameObject.h"
#include "render/WorldTextRenderer.h"
#include "ui/Text.h"

void RoomNumberMarker::SetNumber(int number) {
    const std::string text = std::to_string(number);
    if (auto* world = gameObject().GetComponentInChildren<engine::WorldTextRenderer>(true)) world->text = text;
    else if (auto* ui = gameObject().GetComponentInChildren<engine::Text>(true)) ui->SetText(text);
}
