// Named state machines in the shared registry. A machine keeps its own copies of every name it is
// given and finds states by their characters, so names built in temporary strings stay valid and
// two equal texts name the same state. The empty string stands for "no state".
#include <map>
#include <vector>

#include "ardelix/files.h"
#include "core/registry.h"
#include "files/files_lifecycle.h"

namespace {

struct Transition {
    int32_t event;
    EngineString target;
};

struct StateRecord {
    // Slots fill from the first and never empty again, so the filled ones are always a prefix:
    // only those are stored, and a huge capacity costs nothing until transitions are added.
    uint32_t capacity = 1;
    std::vector<Transition> filled;
};

struct StateMachine {
    std::map<EngineString, StateRecord> states;
    EngineString current;
};

StartableRegistry<StateMachine> machines;

}  // namespace

void StartStateMachines() {
    machines.Start();
}

void StopStateMachines() {
    machines.Stop();
}

int32_t CreateStateMachine(const EngineString& startState) {
    auto machine = std::make_unique<StateMachine>();
    machine->current = startState;
    return machines.Add(std::move(machine));
}

void AddMachineState(int32_t handle, const EngineString& state, int32_t capacity) {
    StateMachine* machine = machines.Lookup(handle);
    if (machine == nullptr || state.IsEmpty() || machine->states.count(state) != 0) return;
    machine->states[state].capacity = capacity > 1 ? uint32_t(capacity) : 1;
}

void AddMachineTransition(int32_t handle, const EngineString& state, int32_t event,
                          const EngineString& target) {
    StateMachine* machine = machines.Lookup(handle);
    if (machine == nullptr || target.IsEmpty()) return;
    auto found = machine->states.find(state);
    if (found == machine->states.end()) return;
    StateRecord& record = found->second;
    if (record.filled.size() < record.capacity) record.filled.push_back({event, target});
}

EngineString GetMachineState(int32_t handle) {
    const StateMachine* machine = machines.Lookup(handle);
    return machine ? machine->current : EngineString();
}

void SetMachineState(int32_t handle, const EngineString& state) {
    if (StateMachine* machine = machines.Lookup(handle)) machine->current = state;
}

EngineString StepMachine(int32_t handle, int32_t event) {
    StateMachine* machine = machines.Lookup(handle);
    if (machine == nullptr || machine->current.IsEmpty()) return EngineString();
    auto found = machine->states.find(machine->current);
    if (found == machine->states.end()) {
        machine->current = EngineString();
        return EngineString();
    }
    for (const Transition& transition : found->second.filled) {
        if (transition.event == event) {
            machine->current = transition.target;
            break;
        }
    }
    return machine->current;
}
