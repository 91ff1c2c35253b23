/*
 * Each enable starts a wait of kShowTime that ends by deactivating the object; SetText does not
 * restart that wait.
 */
#include "ui/ObjectiveMessage.h"

#include "core/GameObject.h"
#include "services/Util.h"
#include "ui/Text.h"

void ObjectiveMessage::SetText(std::string_view msg) {
    if (engine::Text* t = text.Get()) t->SetText(msg);
}

void ObjectiveMessage::OnEnable() { StartSequence(HideLater()); }

engine::Sequence ObjectiveMessage::HideLater() {
    co_await Util::WaitForSeconds(kShowTime, 0.1f);
    gameObject().SetActive(false);
}
