#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Core.h"
#include "Doubles.h"
#include "FakePlatform.h"
#include "Identity.h"
#include "InputManager.h"
#include "Intro.h"
#include "LobbyState.h"
#include "MapMaison.h"
#include "MenuManager.h"
#include "Network.h"
#include "SceneManager.h"
#include "TempDir.h"
#include "TextInput.h"
#include "platform/Keyboard.h"

using Events = std::vector<std::string>;

// Every module of the keyboard side back to its start-up state, the clock well past zero.
class InputTest : public ::testing::Test {
protected:
    static constexpr uint32_t START = 100000;

    void SetUp() override {
        TextInput::cancel(false);
        doubles::reset();
        fake::now = START;
        lastActionTime = 0;
        lastMoveTime = 0;
        SceneManager::currentScene = Scene::Menu;
        menuSelection = serverSelection = subMenuSelection = 0;
        isSelectingServer = false;
        inputBuffer.clear();
        isConfirmingExit = false;
        confirmSelection = 1;
        currentLobbyState = static_cast<int>(LobbyState::Closed);
        lobbySelection = 0;
        teamNameBuffer.clear();
        hasTeam = isLeader = false;
        myTeamName.clear();
        teamMembers.clear();
        availableTeams.clear();
        localPlayer = PlayerClient{};
        myProfile = PlayerProfile{"Survivant", "0f0e0d0c-0000-4000-8000-000000000001"};
        setLocalDead(false);
        isInMaison = false;
        introStartTime = 0;
        introPhase1Done = introPhase2Done = introFading = introHandedOver = false;
        hIntro = 0;
    }

    // One dispatcher pass with exactly these keys held, `after` ms after the previous pass.
    // Returns what the pass did.
    Events pass(std::initializer_list<int> keys, uint32_t after = 1000) {
        fake::now += after;
        fake::keysDown = std::set<int>(keys);
        doubles::mark();
        updateInputs();
        fake::keysDown.clear();
        return doubles::eventsSinceMark();
    }

    // Keys held for several passes, one every `every` ms; what all of them did.
    Events hold(std::initializer_list<int> keys, int passes, uint32_t every = 10) {
        fake::keysDown = std::set<int>(keys);
        doubles::mark();
        for (int i = 0; i < passes; ++i) {
            fake::now += every;
            updateInputs();
        }
        fake::keysDown.clear();
        return doubles::eventsSinceMark();
    }

    // Types text as the window delivers it: one whole UTF-8 character per call.
    static void type(const std::string& text);

    // The recorded events of a direct call.
    template <typename F>
    static Events during(F&& f) {
        doubles::mark();
        f();
        return doubles::eventsSinceMark();
    }

    TempCwd cwd;
};

inline void InputTest::type(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        size_t len = 1;
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0xF0) len = 4;
        else if (b >= 0xE0) len = 3;
        else if (b >= 0xC0) len = 2;
        TextInput::handleChar(text.substr(i, len));
        i += len;
    }
}
