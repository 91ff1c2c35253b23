#pragma once
// Turns the press of a level node into a running level: keeps the offline connection up (with
// retries), opens a one-player session whose custom properties are the level's nine parameters,
// reads them back once the session is entered, hands them to the level manager and loads the
// level's world scene. Lives for the whole process.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "content/TypeBuilder.h"
#include "core/Sequence.h"
#include "math/Curve.h"
#include "net/NetworkListener.h"
#include "net/PropertyValue.h"
#include "services/NetworkedSingleton.h"
#include "session/E_ENEMY_TYPE.h"
#include "session/E_WORLD.h"
#include "session/EnemyChoice.h"
#include "session/LevelParameters.h"

class SinglePlayerGameController : public NetworkedSingleton<SinglePlayerGameController>,
                                   public engine::NetworkListener {
public:
    static void Describe(engine::TypeBuilder<SinglePlayerGameController>& t);
    std::string_view TypeName() const override { return "SinglePlayerGameController"; }

    static constexpr int kMaxRetries = 4;           // retries after the first failed attempt
    static constexpr float kRetryDelay = 1.0f;      // game seconds
    static constexpr int kLowMemoryMegabytes = 512; // at or below: shader detail capped
    static constexpr int kLowMemoryShaderLod = 200;
    static constexpr const char* kGameplayPrefab = "Prefabs/SinglePlayer/SinglePlayerGameplay";
    static constexpr const char* kRegion = "us";

    std::string networkVersion = "1.0";
    int connectionAttempts = 0;
    std::function<void()> onConnect;

    // Process-wide.
    static inline float nodePressTime = 0;       // game seconds of the last level-node press
    static inline bool loggedDeviceMemory = false;
    // Device facts the shell knows (megabytes of graphics memory) and the detail cap the game sets.
    static inline int graphicsMemoryMegabytes = 1024;
    static inline int maximumShaderLod = -1; // -1: no cap
    // The name of the next session instead of a fresh short id (the launch option), used once.
    static inline std::string nextSessionName;

    void Connect();
    void Disconnect();
    void StartGame(const LevelParameters& level);
    void LoadLevel(E_WORLD worldType);
    void DismissLoadingScreen();
    void InitGameplay();
    // Deletes every saved preference, writes the store and quits. Nothing in the game calls it.
    void ResetGame();

    // The session's custom properties for a level, in table order, and the lobby-visible names.
    static engine::PropertyTable BuildRoomCustomProperties(const LevelParameters& level);
    static const std::vector<std::string>& PropertyNames();
    // Reads the nine properties, each missing key taking its default.
    static void ParseRoomCustomProperties(const engine::PropertyTable& properties, int32_t& nodeId, E_WORLD& worldType,
                                          int32_t& numRooms, engine::Curve& difficultyCurve, float& minDifficulty,
                                          float& maxDifficulty, std::vector<EnemyChoice>& enemyChoices,
                                          std::vector<E_ENEMY_TYPE>& midBossEnemies,
                                          std::vector<E_ENEMY_TYPE>& endBossEnemies);

    // Session-layer callbacks.
    void OnConnectionFailed(std::string_view reason) override;
    void OnConnectionReady() override;
    void OnJoinedSession() override;

protected:
    void OnSingletonCreate() override;
    void OnDestroy() override;

private:
    engine::Sequence RetryConnect();
    bool listening_ = false;
};
