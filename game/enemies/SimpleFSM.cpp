#include "enemies/SimpleFSM.h"

#include "services/Util.h"

void SimpleFSM::State::AddJob(std::shared_ptr<Job> job) {
    jobs.push_back(std::move(job));
}

void SimpleFSM::State::ClearJobs() {
    // Swap first: a killed job's listener may start new jobs on this state.
    std::vector<std::shared_ptr<Job>> killing;
    killing.swap(jobs);
    for (auto& job : killing)
        if (job) job->Kill();
}

void SimpleFSM::SetState(State* newState) {
    ExitState(state_);
    state_ = newState;
    EnterState(state_);
}

void SimpleFSM::EnterState(State*& /*stateEntered*/) {
    Util::LogWarning("WARNING: SimpleFSM EnterState base implementation shouldn't be called");
}

void SimpleFSM::ExitState(State*& stateExited) {
    if (stateExited) stateExited->ClearJobs();
}

void SimpleFSM::OnDestroy() {
    if (state_) state_->ClearJobs();
}
