/*
 * Maps sound names to engine streams and plays them for game events. SOUND_TABLE lists each name
 * with its file, volume channel and stream flags, and loadAllGameSounds opens them all into
 * gameSounds, which every play call reads through findSound. playSound takes the channel's volume,
 * then either places the sound or centres it, commits the 3D state and starts it. The step,
 * impact, wall and zombie helpers choose a name or position from game state (isInMaison,
 * localPlayer, localZombies) and go through playSound or the handle lookup. Sounds must be loaded
 * before they can be played, and unloadAllGameSounds frees every stream and empties the map.
 */
#include "AudioEvents.h"

#include <cstdlib>
#include <map>

#include "MapMaison.h"
#include "Network.h"
#include "platform/AudioEngine.h"

namespace {

// A handle of 0 is kept rather than dropped, so the name still resolves; the channel decides which
// volume getFinalVolume returns when the sound starts.
struct GameSound {
    uint32_t handle = 0;  // 0 when the file failed to open
    AudioChannel channel = AudioChannel::Master;
};

// Keyed by name, so registering a name twice leaves one entry that holds the latest stream.
std::map<std::string, GameSound> gameSounds;

constexpr uint32_t NONE = 0;
constexpr uint32_t LOOP = audio::FLAG_LOOP;
constexpr uint32_t POS = audio::FLAG_3D;

using C = AudioChannel;

// Flags go to streamCreateFile unchanged, but playSound decides the 3D mode on every call from its
// coordinates, whatever the flags. Weapon entries are looked up as an action prefix plus the
// weapon name, e.g. "reload_" + "M16" gives "reload_M16".
const std::vector<SoundRegistration> SOUND_TABLE = {
    {"ui_nav", "Sounds/Interface/menunav.wav", C::Master, NONE},
    {"ui_valid", "Sounds/Interface/menuvalid.wav", C::Master, NONE},
    {"ui_key1", "Sounds/Interface/toucheClavier1.wav", C::Master, NONE},
    {"ui_key2", "Sounds/Interface/toucheClavier2.wav", C::Master, NONE},
    {"ui_keyEnter", "Sounds/Interface/toucheEnter.wav", C::Master, NONE},
    {"ui_keyNav", "Sounds/Interface/toucheNav.wav", C::Master, NONE},
    {"ui_keySup", "Sounds/Interface/toucheSup.wav", C::Master, NONE},
    {"ui_back", "Sounds/Interface/back.wav", C::Master, NONE},
    {"music_menu", "Sounds/Music/menu_music_1.wav", C::Ambience, LOOP},
    {"music_lobby", "Sounds/Music/map_attente_1.wav", C::Ambience, LOOP},
    {"music_maison", "Sounds/Music/map_maison_1.wav", C::Ambience, LOOP},
    {"music_intro", "Sounds/Music/intro.wav", C::Ambience, NONE},
    {"game_over", "Sounds/Map/game_over.wav", C::Ambience, NONE},
    {"door_open", "Sounds/Map/porte_open.wav", C::Map, POS},
    {"door_close", "Sounds/Map/porte_close.wav", C::Map, POS},
    {"round_start", "Sounds/Map/round_start.wav", C::Map, NONE},
    {"round_over", "Sounds/Map/round_over.wav", C::Map, NONE},
    {"wall_lobby", "Sounds/Map/bord_de_map1.wav", C::Map, POS},
    {"wall_maison", "Sounds/Map/bord_de_map2.wav", C::Map, POS},
    {"potion_vie", "Sounds/Map/PotionVie.wav", C::Map, NONE},
    {"online", "Sounds/Map/Online.wav", C::Map, NONE},
    {"offline", "Sounds/Map/Offline.wav", C::Map, NONE},
    {"zombie_spawn", "Sounds/Map/zombie_spawn.wav", C::Map, POS},
    {"box_open", "Sounds/Map/mystery_box_open.wav", C::Map, POS},
    {"box_loop", "Sounds/Map/weapon_spawn_loop.wav", C::Map, LOOP | POS},
    {"box_teleport", "Sounds/Map/mystery_box_teleport.wav", C::Map, NONE},
    {"step_lobby_0", "Sounds/Player/step_map_attente1.wav", C::OtherPlayers, POS},
    {"step_lobby_1", "Sounds/Player/step_map_attente2.wav", C::OtherPlayers, POS},
    {"step_maison_0", "Sounds/Player/step_map_maison1.wav", C::OtherPlayers, POS},
    {"step_maison_1", "Sounds/Player/step_map_maison2.wav", C::OtherPlayers, POS},
    {"step_zombie_0", "Sounds/Zombies/step_zombie1.wav", C::Zombies, POS},
    {"step_zombie_1", "Sounds/Zombies/step_zombie2.wav", C::Zombies, POS},
    {"death_walker", "Sounds/Zombies/death_walker.wav", C::Zombies, POS},
    {"impact_bullet", "Sounds/Weapons/bullet_impact.wav", C::Zombies, POS},
    {"impact_couteau", "Sounds/Weapons/couteau_impact.wav", C::Zombies, POS},
    {"impact_epee", "Sounds/Weapons/epee_impact.wav", C::Zombies, POS},
    {"zombie_groan", "Sounds/Zombies/grognement1.wav", C::Zombies, POS},
    {"player_death", "Sounds/Player/death.wav", C::Player, NONE},
    {"morsure", "Sounds/Player/morsure.wav", C::Player, POS},
    {"bonus_ammo", "Sounds/Effects/max_munition.wav", C::Effects, NONE},
    {"bonus_double", "Sounds/Effects/double_point.wav", C::Effects, NONE},
    {"bonus_insta", "Sounds/Effects/instant_kill.wav", C::Effects, NONE},
    {"instant_kill_snd", "Sounds/Effects/instant_kill_sound.wav", C::Effects, NONE},
    // Weapon sounds: action prefix + the weapon name as the server spells it.
    {"equip_Couteau", "Sounds/Weapons/couteau_equipe.wav", C::Weapons, POS},
    {"empty_Couteau", "Sounds/Weapons/couteau_vide.wav", C::Weapons, POS},
    {"mort_Couteau", "Sounds/Weapons/couteau_mort.wav", C::Weapons, POS},
    {"equip_Epee", "Sounds/Weapons/epee_equipe.wav", C::Weapons, POS},
    {"empty_Epee", "Sounds/Weapons/epee_vide.wav", C::Weapons, POS},
    {"pickup_Epee", "Sounds/Weapons/epee_ramasse.wav", C::Weapons, POS},
    {"mort_Epee", "Sounds/Weapons/epee_mort.wav", C::Weapons, POS},
    {"equip_Revolver", "Sounds/Weapons/revolver_equipe.wav", C::Weapons, POS},
    {"empty_Revolver", "Sounds/Weapons/revolver_empty.wav", C::Weapons, POS},
    {"fire_Revolver", "Sounds/Weapons/revolver_tir.wav", C::Weapons, POS},
    {"reload_Revolver", "Sounds/Weapons/revolver_reload.wav", C::Weapons, POS},
    {"equip_FusilAPompe", "Sounds/Weapons/fusil_equipe.wav", C::Weapons, POS},
    {"empty_FusilAPompe", "Sounds/Weapons/fusil_empty.wav", C::Weapons, POS},
    {"fire_FusilAPompe", "Sounds/Weapons/fusil_tir.wav", C::Weapons, POS},
    {"reload_FusilAPompe", "Sounds/Weapons/fusil_reload.wav", C::Weapons, POS},
    {"pickup_FusilAPompe", "Sounds/Weapons/fusil_ramasse.wav", C::Weapons, POS},
    {"equip_M16", "Sounds/Weapons/M16_equipe.wav", C::Weapons, POS},
    {"empty_M16", "Sounds/Weapons/M16_empty.wav", C::Weapons, POS},
    {"fire_M16", "Sounds/Weapons/M16_tir.wav", C::Weapons, POS},
    {"reload_M16", "Sounds/Weapons/M16_reload.wav", C::Weapons, POS},
    {"pickup_M16", "Sounds/Weapons/M16_ramasse.wav", C::Weapons, POS},
    {"equip_AK47", "Sounds/Weapons/AK47_equipe.wav", C::Weapons, POS},
    {"empty_AK47", "Sounds/Weapons/AK47_empty.wav", C::Weapons, POS},
    {"fire_AK47", "Sounds/Weapons/AK47_tir.wav", C::Weapons, POS},
    {"reload_AK47", "Sounds/Weapons/AK47_reload.wav", C::Weapons, POS},
    {"pickup_AK47", "Sounds/Weapons/AK47_ramasse.wav", C::Weapons, POS},
};

// Returns a pointer into the map, which stays valid across later insertions and is invalidated
// only by erasing the entry (unloadAllGameSounds clears the whole map).
const GameSound* findSound(const std::string& name) {
    auto it = gameSounds.find(name);
    return it == gameSounds.end() ? nullptr : &it->second;
}

}  // namespace

const std::vector<SoundRegistration>& soundTable() { return SOUND_TABLE; }

// The stream is opened before the name is looked up, so re-registering swaps in the new handle; a
// failed open still creates or overwrites the entry, with handle 0.
void reg(const std::string& name, const char* path, AudioChannel channel, uint32_t flags) {
    const audio::Handle handle = audio::streamCreateFile(path, flags);
    auto it = gameSounds.find(name);
    if (it != gameSounds.end()) {
        // The old stream would otherwise be unreachable for the rest of the run.
        audio::streamFree(it->second.handle);
        it->second = {handle, channel};
    } else {
        gameSounds.emplace(name, GameSound{handle, channel});
    }
}

void loadAllGameSounds() {
    for (const auto& s : SOUND_TABLE) reg(s.name, s.path, s.channel, s.flags);
}

// The map is cleared after the loop, so afterwards hasSound is false and getSoundHandle returns 0
// for every name.
void unloadAllGameSounds() {
    for (const auto& [name, sound] : gameSounds) audio::streamFree(sound.handle);
    gameSounds.clear();
}

// True only when the name is registered and its file opened; a registered name whose stream failed
// gives false.
bool hasSound(const std::string& name) {
    const GameSound* s = findSound(name);
    return s != nullptr && s->handle != 0;
}

// An unknown name returns silently; a known name with handle 0 still goes through every engine
// call with handle 0.
void playSound(const std::string& name, int x, int y) {
    const GameSound* s = findSound(name);
    if (s == nullptr) return;
    const audio::Handle h = s->handle;
    // Taken afresh at every start, so a volume change reaches each sound at its next play.
    audio::setVolume(h, getFinalVolume(s->channel));
    // Either coordinate at -1 plays the sound centred with 3D off, e.g. playSound("ui_nav", -1,
    // -1). Otherwise the game's x and y become the engine's x and z at height 0, the same mapping
    // updateListenerPosition uses.
    if (x == -1 || y == -1) {
        audio::set3DMode(h, false);
    } else {
        audio::set3DMode(h, true);
        audio::set3DPosition(h, static_cast<float>(x), 0.0f, static_cast<float>(y));
    }
    // Commits the mode and position before play, so the sound starts from the state just set.
    audio::apply3D();
    // box_loop is already opened with LOOP in the table; looping is set again at each play
    // regardless.
    if (name == "box_loop") audio::setLoop(h, true);
    audio::play(h);
}

uint32_t getSoundHandle(const std::string& name) {
    const GameSound* s = findSound(name);
    return s != nullptr ? s->handle : 0;
}

void playStepSound(const std::string& name, int x, int y) {
    // The variant is 0 or 1, e.g. "zombie" with variant 1 plays "step_zombie_1"; the name must
    // match a table entry or playSound ignores it.
    const int variant = std::rand() % 2;
    playSound("step_" + name + "_" + std::to_string(variant), x, y);
}

// A step on the local player's cell is treated as our own and heard centred; a step by anyone else
// standing on that same cell is centred too.
void playStepAt(int x, int y) {
    const std::string surface = isInMaison ? "maison" : "lobby";
    if (x == localPlayer.x && y == localPlayer.y) {
        playStepSound(surface, -1, -1);  // our own steps are heard centred
    } else {
        playStepSound(surface, x, y);
    }
}

void playZombieStep(int x, int y) { playStepSound("zombie", x, y); }

// A kill takes precedence over the weapon; any weapon other than Couteau and Epee, the guns
// included, gets the bullet impact.
void playImpactSound(const std::string& weapon, bool killed, int x, int y) {
    if (killed) {
        playSound("death_walker", x, y);
    } else if (weapon == "Couteau") {
        playSound("impact_couteau", x, y);
    } else if (weapon == "Epee") {
        playSound("impact_epee", x, y);
    } else {
        playSound("impact_bullet", x, y);
    }
}

void playWallSound() {
    playSound(isInMaison ? "wall_maison" : "wall_lobby", localPlayer.x, localPlayer.y);
}

// A missing or failed game_over sound gives 0 and is skipped.
void stopGameOverSound() {
    const uint32_t h = getSoundHandle("game_over");
    if (h != 0) audio::stop(h);
}

// Both parameters are ignored. Every zombie moves the same single zombie_groan stream, so after
// the loop the groan sits at the last zombie's position; it moves only while that stream is
// playing, and one apply3D commits the result. With no zombies only the apply runs.
void updateZombieAudio(int, int) {
    for (const auto& z : localZombies) {
        const uint32_t h = getSoundHandle("zombie_groan");
        if (h != 0 && audio::isPlaying(h)) {
            audio::set3DPosition(h, static_cast<float>(z.x), 0.0f, static_cast<float>(z.y));
        }
    }
    audio::apply3D();
}
