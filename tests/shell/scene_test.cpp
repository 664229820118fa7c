/*
 * Checks SceneManager::switchScene. Switching to the current scene runs nothing. The menu's
 * start-up runs again on each return to it. The enumeration keeps fixed numeric values 1 to 4.
 */
#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "SceneManager.h"

namespace {

// The menu's start-up announces it; that is what makes a scene start observable here.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        SceneManager::currentScene = Scene::Menu;
    }
    // currentScene is static, so it is put back to Menu for whatever runs next.
    void TearDown() override { SceneManager::currentScene = Scene::Menu; }
};

TEST_F(SceneTest, SwitchToCurrentSceneRunsNothing) {
    SceneManager::switchScene(Scene::Menu);
    EXPECT_TRUE(fake::spoken.empty());
    EXPECT_EQ(SceneManager::currentScene, Scene::Menu);
}

TEST_F(SceneTest, MenuToOptionsAndBackRestartsTheMenu) {
    SceneManager::switchScene(Scene::Options);
    EXPECT_EQ(SceneManager::currentScene, Scene::Options);
    EXPECT_TRUE(fake::spoken.empty()) << "options has no start-up";
    SceneManager::switchScene(Scene::Menu);
    EXPECT_EQ(SceneManager::currentScene, Scene::Menu);
    ASSERT_FALSE(fake::spoken.empty());
    // The menu's start-up announces "Menu principal.", which is the proof that the menu restarted.
    EXPECT_EQ(fake::spoken.back(), "Menu principal.");
}

TEST_F(SceneTest, EnumerationValuesAreFixed) {
    EXPECT_EQ(static_cast<int>(Scene::Menu), 1);
    EXPECT_EQ(static_cast<int>(Scene::Lobby), 2);
    EXPECT_EQ(static_cast<int>(Scene::Maison), 3);
    EXPECT_EQ(static_cast<int>(Scene::Options), 4);
}

}  // namespace
