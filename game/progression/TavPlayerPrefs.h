#pragma once
// The game's layer over the preference store. Ints, floats, bools and strings go straight through;
// doubles are held in a write-behind cache and written as fixed two-decimal text at most every
// 5 seconds; times are ISO 8601 text. Save() stamps "ver", a SHA-1 over a fixed list of keys, and
// writes the store to disk; it runs when the app quits, pauses or loses focus, and at a level's end.
//
// All state is process-wide. The component's object lives across scene loads and flushes the
// doubles every frame.
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "content/TypeBuilder.h"
#include "services/Singleton.h"

class TavPlayerPrefs : public Singleton<TavPlayerPrefs> {
public:
    using DateTime = std::chrono::system_clock::time_point;

    static void Describe(engine::TypeBuilder<TavPlayerPrefs>& t) { DescribeSingleton(t); }
    std::string_view TypeName() const override { return "TavPlayerPrefs"; }

    static constexpr float kDoubleFlushInterval = 5.0f; // game seconds between flushes of the doubles

    // Doubles written since the last flush, by key, and the game time the next flush may run at.
    static inline std::map<std::string, double, std::less<>> doublesToSet;
    static inline float nextDoubleSet = 0;
    // The keys "ver" covers, by how they are read into the hash.
    static inline std::vector<std::string> verificationKeys_bool;
    static inline std::vector<std::string> verificationKeys_int;
    static inline std::vector<std::string> verificationKeys_string_double = {"cachedOfflineEarnings", "lastEarnTime",
                                                                             "mergeAreaState", "numCoins"};

    static int32_t GetInt(std::string_view id, int32_t defaultVal);
    static void SetInt(std::string_view id, int32_t val);
    static float GetFloat(std::string_view id, float defaultVal);
    static void SetFloat(std::string_view id, float val);
    static std::string GetString(std::string_view id, std::string_view defaultVal);
    static void SetString(std::string_view id, std::string_view val);
    // True only for a stored 1; any other int (2 included) reads as false.
    static bool GetBool(std::string_view id, bool defaultVal);
    static void SetBool(std::string_view id, bool val);
    static bool HasKey(std::string_view id);

    // A pending value wins; else the stored text. Text that does not parse logs one line and reads
    // as the default.
    static double GetDouble(std::string_view id, double defaultVal);
    // Pending until the next flush; `force` makes the next frame flush.
    static void SetDouble(std::string_view id, double val, bool force = false);
    static DateTime GetTime(std::string_view id, DateTime defaultVal);
    static void SetTime(std::string_view id, DateTime time);

    static std::string GetVerificationHash();
    // Flushes pending doubles, stores "ver" and writes the store to disk. False when the write failed
    // (it logged why; the values stay in memory and the old file on disk).
    static bool Save();

    // Writes the pending doubles into the store now.
    static void FlushDoubles();
    // Forgets pending doubles and restarts the flush timer (a reset store, or a test).
    static void ClearCache();

    // The text forms: "F" (two decimals) for doubles, "YYYY-MM-DDTHH:MM:SSZ" for times (UTC).
    static std::string FormatDouble(double value);
    static bool ParseDouble(std::string_view text, double& out);
    static std::string FormatTime(DateTime time);
    static bool ParseTime(std::string_view text, DateTime& out);

protected:
    void OnSingletonCreate() override;
    void OnFrame() override;
    void OnAppQuit() override { Save(); }
    void OnAppFocus(bool focused) override {
        if (!focused) Save();
    }
    void OnAppPause(bool paused) override {
        if (paused) Save();
    }
};
