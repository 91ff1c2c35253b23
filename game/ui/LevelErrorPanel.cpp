#include "ui/LevelErrorPanel.h"

#include <algorithm>

#include "core/GameObject.h"
#include "input/Input.h"

namespace {
engine::Handle<LevelErrorPanel> g_instance;
}

LevelErrorPanel* LevelErrorPanel::Instance() { return g_instance.Get(); }

void LevelErrorPanel::OnCreate() {
    if (!g_instance.Get()) g_instance = engine::Handle<LevelErrorPanel>(this);
    // Made with the menus, shown only when a level breaks.
    gameObject().SetActive(false);
}

void LevelErrorPanel::OnDestroy() {
    if (g_instance.Get() == this) g_instance = {};
}

void LevelErrorPanel::OnStart() {
    if (bound_) return;
    bound_ = true;
    const engine::Handle<LevelErrorPanel> self(this);
    if (engine::Button* ok = okButton.Get())
        ok->AddListener([self] {
            if (LevelErrorPanel* p = self.Get()) p->Hide();
        });
}

void LevelErrorPanel::OnFrame() {
    // Keys and the pad can dismiss it too: the focus does not reach a panel outside the menus.
    if (engine::Input::GetKeyDown(engine::KeyCode::Return) || engine::Input::GetKeyDown(engine::KeyCode::Space) ||
        engine::Input::GetPadButtonDown(engine::PadButton::South))
        Hide();
}

void LevelErrorPanel::Show(std::string_view text) {
    if (engine::Text* t = message.Get()) t->SetText(Wrap(text, kLineLength, kMaxLines));
    gameObject().SetActive(true);
}

void LevelErrorPanel::Hide() { gameObject().SetActive(false); }

bool LevelErrorPanel::shown() const { return gameObject().activeInHierarchy(); }

std::string LevelErrorPanel::Wrap(std::string_view original, size_t width, size_t maxLines) {
    // Line breaks and tabs of the message count as spaces: the lines are made here.
    std::string flat(original);
    for (char& c : flat)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    const std::string_view text = flat;
    std::string out;
    size_t lines = 0;
    size_t i = 0;
    while (i < text.size() && lines < maxLines) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i >= text.size()) break;
        size_t end = std::min(text.size(), i + width);
        if (end < text.size()) {
            // Break at the last space that fits; a word longer than the line is cut.
            const size_t space = text.rfind(' ', end);
            if (space != std::string_view::npos && space > i) end = space;
        }
        if (lines > 0) out += '\n';
        out.append(text.substr(i, end - i));
        ++lines;
        i = end;
    }
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size()) {
        if (out.size() > 3 && width > 3) {
            // Make room for the dots on the last line.
            const size_t lineStart = out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1;
            while (out.size() - lineStart > width - 3) out.pop_back();
        }
        out += "...";
    }
    return out;
}
