#pragma once
// A small state machine component. States are named objects that own the jobs started for them;
// leaving a state kills its jobs. Concrete machines override EnterState to start a state's jobs.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Component.h"
#include "services/Job.h"

class SimpleFSM : public engine::Component {
public:
    class State {
    public:
        // Room for a state's usual jobs from the start: states are made with their enemy, before play.
        explicit State(std::string_view stateName) : name(stateName) {
            jobs.reserve(4);
            killing_.reserve(4);
        }
        // Appends; the state keeps the job until ClearJobs.
        void AddJob(std::shared_ptr<Job> job);
        // Kills every job in list order, then forgets them.
        void ClearJobs();

        std::string name;
        std::vector<std::shared_ptr<Job>> jobs;

    private:
        std::vector<std::shared_ptr<Job>> killing_;
        bool clearing_ = false;
    };

    // The current state; nullptr until first set.
    State* state() const { return state_; }
    // Exit (with the current state), assign, enter — also when `newState` is already current. No
    // re-entry guard: a change made inside EnterState completes before the outer hook goes on, and
    // both hooks see the machine's own field, so the outer one reads the newer state afterwards.
    void SetState(State* newState);

    std::string_view TypeName() const override { return "SimpleFSM"; }

protected:
    // stateEntered / stateExited refer to the machine's own current-state field.
    virtual void EnterState(State*& stateEntered);
    virtual void ExitState(State*& stateExited);
    void OnDestroy() override;

    State* state_ = nullptr;
};
