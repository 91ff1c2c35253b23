#include "enemies/SimpleFSM.h"

#include "services/Util.h"

void SimpleFSM::State::AddJob(std::shared_ptr<Job> job) {
    jobs.push_back(std::move(job));
}

void SimpleFSM::State::ClearJobs() {
    // Swap first: a killed job's listener may start new jobs on this state (or clear it again).
    // Both lists keep their room, so a state entered and left over and over allocates nothing.
    std::vector<std::shared_ptr<Job>> nested;
    std::vector<std::shared_ptr<Job>>& killing = clearing_ ? nested : killing_;
    killing.swap(jobs);
    const bool outer = !clearing_;
    clearing_ = true;
    for (auto& job : killing)
        if (job) job->Kill();
    killing.clear();
    if (outer) clearing_ = false;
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
