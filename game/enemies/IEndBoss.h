#pragma once
// What the level sees of an end boss: its health phase and whether that phase changed since it
// was last asked.

class IEndBoss {
public:
    virtual void UpdateBossState() = 0;
    virtual int GetBossState() = 0;
    // True once after each phase change.
    virtual bool BossStateDidChange() = 0;

protected:
    ~IEndBoss() = default;
};
