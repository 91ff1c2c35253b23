#pragma once
// The player's answer to "may the game send anonymous analytics?", kept in the preference store
// under "analyticsConsent" ("yes" or "no"; no key: not asked yet). Until it is yes nothing is queued
// or sent; a no also empties what was queued. The caller saves the store.
#include <cstdint>
#include <optional>
#include <string_view>

class AnalyticsConsent {
public:
    enum class Answer { NotAsked, Yes, No };
    static constexpr const char* kKey = "analyticsConsent";

    static Answer Get();
    // Records the answer and tells the outbox: a yes lets the sender post, a no stops it and empties
    // the queue. NotAsked forgets the answer (the question is asked again).
    static void Set(Answer answer);
    // Counts the answers recorded in this process, so a control showing the answer can tell it changed.
    static uint32_t Revision();

    // "yes", "no", "not asked".
    static const char* Text(Answer answer);
    // "yes" or "no".
    static std::optional<Answer> Parse(std::string_view text);
};
