#pragma once
#include <cstdint>

enum class Scene : int32_t { Menu = 1, Lobby = 2, Maison = 3, Options = 4 };

class SceneManager {
public:
    SceneManager() = delete;
    static Scene currentScene;
    // Ends the current scene and starts `next`; nothing happens when `next` is already current.
    static void switchScene(Scene next);
};
