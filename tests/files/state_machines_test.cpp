// Named state machines: capacity rules, first matching transition wins, staying put without one,
// the machine losing its state at a name that has no state, names copied and compared by their
// characters, and invalid handles.
#include <gtest/gtest.h>

#include <string>

#include "ardelix/files.h"
#include "files/files_lifecycle.h"

namespace {

class StateMachines : public ::testing::Test {
protected:
    void SetUp() override { StartStateMachines(); }
    void TearDown() override { StopStateMachines(); }
};

std::string Str(const EngineString& s) {
    return s.c_str();
}

TEST_F(StateMachines, SlotsAndSteps) {
    const int32_t machine = CreateStateMachine("A");
    EXPECT_EQ(machine, 1);
    AddMachineState(machine, "A", 2);
    AddMachineTransition(machine, "A", 1, "B");
    AddMachineTransition(machine, "A", 1, "C");  // same event: the first one wins
    AddMachineTransition(machine, "A", 2, "C");  // third of two slots: ignored
    AddMachineState(machine, "B", 0);            // gets one slot
    AddMachineTransition(machine, "B", 5, "A");
    AddMachineTransition(machine, "B", 6, "C");  // B is full
    AddMachineState(machine, "B", 9);            // exists already: unchanged

    struct Step {
        int32_t event;
        const char* state;
    };
    const Step steps[] = {
        {2, "A"},  // no transition: stays
        {1, "B"}, {6, "B"}, {5, "A"}, {1, "B"},
    };
    EXPECT_EQ(Str(GetMachineState(machine)), "A");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.event);
        EXPECT_EQ(Str(StepMachine(machine, step.event)), step.state);
        EXPECT_EQ(Str(GetMachineState(machine)), step.state);
    }
}

TEST_F(StateMachines, ANameWithoutAStateStopsTheMachineUntilSetAgain) {
    const int32_t machine = CreateStateMachine("A");
    AddMachineState(machine, "A", 1);
    AddMachineTransition(machine, "A", 1, "Nowhere");
    EXPECT_EQ(Str(StepMachine(machine, 1)), "Nowhere");  // targets are not checked
    EXPECT_EQ(Str(StepMachine(machine, 1)), "");
    EXPECT_EQ(Str(GetMachineState(machine)), "");
    EXPECT_EQ(Str(StepMachine(machine, 1)), "");
    SetMachineState(machine, "Never added");
    EXPECT_EQ(Str(GetMachineState(machine)), "Never added");
    EXPECT_EQ(Str(StepMachine(machine, 7)), "");
    EXPECT_EQ(Str(StepMachine(machine, 7)), "");
    SetMachineState(machine, "A");
    EXPECT_EQ(Str(StepMachine(machine, 3)), "A");
}

TEST_F(StateMachines, NamesAreCopiedAndComparedByCharacters) {
    int32_t machine = 0;
    {
        // Every name below lives in a temporary buffer that is gone before the machine is used.
        std::string start = "Idle";
        machine = CreateStateMachine(start.c_str());
        std::string idle = "Id";
        idle += "le";
        AddMachineState(machine, EngineString(idle.c_str()), 1);
        std::string target(100, 'x');
        target = "Running";
        AddMachineTransition(machine, EngineString("Idle"), 4, EngineString(target.c_str()));
        std::string running = "Running";
        AddMachineState(machine, running.c_str(), 1);
        AddMachineTransition(machine, running.c_str(), 8, start.c_str());
        start.assign(50, 'z');
        idle.assign(50, 'z');
        running.assign(50, 'z');
    }
    EXPECT_EQ(Str(StepMachine(machine, 4)), "Running");
    EXPECT_EQ(Str(StepMachine(machine, 8)), "Idle");
    EXPECT_EQ(Str(StepMachine(machine, 4)), "Running");
}

TEST_F(StateMachines, EmptyNamesMeanNoState) {
    const int32_t machine = CreateStateMachine("");
    EXPECT_NE(machine, 0);
    EXPECT_EQ(Str(StepMachine(machine, 1)), "");
    AddMachineState(machine, "", 1);  // "" cannot name a state
    AddMachineState(machine, "S", 1);
    AddMachineTransition(machine, "S", 1, "");  // nor a target
    AddMachineTransition(machine, "S", 2, "S");
    SetMachineState(machine, "S");
    EXPECT_EQ(Str(StepMachine(machine, 1)), "S");
    EXPECT_EQ(Str(StepMachine(machine, 2)), "S");
}

TEST_F(StateMachines, HandlesAreCheckedAndMachinesAreSeparate) {
    const int32_t first = CreateStateMachine("One");
    const int32_t second = CreateStateMachine("Two");
    EXPECT_EQ(second, 2);
    SetMachineState(first, "Changed");
    EXPECT_EQ(Str(GetMachineState(second)), "Two");
    for (int32_t handle : {0, -1, 3, 1000}) {
        SCOPED_TRACE(handle);
        AddMachineState(handle, "X", 1);
        AddMachineTransition(handle, "X", 1, "Y");
        SetMachineState(handle, "X");
        EXPECT_EQ(Str(GetMachineState(handle)), "");
        EXPECT_EQ(Str(StepMachine(handle, 1)), "");
    }
    // A huge capacity costs nothing until transitions are added.
    AddMachineState(first, "Wide", INT32_MAX);
    AddMachineTransition(first, "Wide", 1, "One");
    SetMachineState(first, "Wide");
    EXPECT_EQ(Str(StepMachine(first, 1)), "One");
}

TEST(StateMachineLifecycle, MachinesExistOnlyBetweenStartAndStop) {
    EXPECT_EQ(CreateStateMachine("A"), 0);
    StartStateMachines();
    const int32_t machine = CreateStateMachine("A");
    EXPECT_EQ(Str(GetMachineState(machine)), "A");
    StopStateMachines();
    EXPECT_EQ(Str(GetMachineState(machine)), "");
    StartStateMachines();
    EXPECT_EQ(CreateStateMachine("B"), 1);
    StopStateMachines();
}

}  // namespace
