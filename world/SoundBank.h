// The sound bank: one process-wide sound object per effect file, created at start-up and destroyed at
// shutdown. Everything else plays effects through these pointers and never loads one itself; the music is
// not part of it.
#pragma once

#include <string>

#include "engine/GE_Sound.h"

enum class SoundFolder { Game, Menu };  // the game and menu folders under data\sounds

// X(pointer name after pSound, file stem, folder, loaded as a stream), in load order. The three switchscreen
// entries stay consecutive: the menu picks one of them at random.
#define BM_SOUND_BANK(X)                               \
  X(CatTake, cat_take, Game, false)                    \
  X(CatFall, cat_fall, Game, false)                    \
  X(CatPump, cat_pump, Game, false)                    \
  X(CatClickEasy, cat_click_easy, Game, false)         \
  X(CatClickNormal, cat_click_normal, Game, false)     \
  X(CatClickHard, cat_click_hard, Game, false)         \
  X(CatAfraid, cat_afraid, Game, false)                \
  X(CatTornado, cat_tornado, Game, false)              \
  X(DogAttack, dog_attack, Game, false)                \
  X(DogAfraid, dog_afraid, Game, false)                \
  X(DogFall, dog_fall, Game, false)                    \
  X(DogClickEasy, dog_click_easy, Game, false)         \
  X(DogClickNormal, dog_click_normal, Game, false)     \
  X(DogClickHard, dog_click_hard, Game, false)         \
  X(VorloAfraid, vorlo_afraid, Game, false)            \
  X(VorloFall, vorlo_fall, Game, false)                \
  X(VorloClickEasy, vorlo_click_easy, Game, false)     \
  X(VorloClickHard, vorlo_click_hard, Game, false)     \
  X(FriendAfraid, friend_afraid, Game, false)          \
  X(FriendFall, friend_fall, Game, false)              \
  X(FriendClickEasy, friend_click_easy, Game, false)   \
  X(FriendClickHard, friend_click_hard, Game, false)   \
  X(Power, power, Game, false)                         \
  X(Timer, timer, Game, false)                         \
  X(Lastfish, lastfish, Game, false)                   \
  X(Elephant, elephant, Game, false)                   \
  X(ElephantRun, elephant_run, Game, true)             \
  X(ElephantRunSmall, elephant_run_small, Game, true)  \
  X(Itemappear, itemappear, Game, false)               \
  X(Getitemfrommap, getitemfrommap, Game, false)       \
  X(Getitemfrommenu, getitemfrommenu, Game, false)     \
  X(ClickPump, click_pump, Game, false)                \
  X(ClickBell, click_bell, Game, false)                \
  X(ClickMuffler, click_muffler, Game, false)          \
  X(ClickHammer, click_hammer, Game, false)            \
  X(ClickSpeaker, click_speaker, Game, false)          \
  X(ClickNoisemaker, click_noisemaker, Game, false)    \
  X(ClickWhistle, click_whistle, Game, false)          \
  X(ClickFlute, click_flute, Game, false)              \
  X(ClickBomb, click_bomb, Game, false)                \
  X(Housedestruction1, housedestruction1, Game, false) \
  X(Housedestruction2, housedestruction2, Game, false) \
  X(Housedestruction3, housedestruction3, Game, false) \
  X(Housedestruction4, housedestruction4, Game, false) \
  X(Housedestruction5, housedestruction5, Game, false) \
  X(ClickHouseHard1, click_house_hard1, Game, false)   \
  X(ClickHouseHard2, click_house_hard2, Game, false)   \
  X(ClickHouseHard3, click_house_hard3, Game, false)   \
  X(ClickHouseHard4, click_house_hard4, Game, false)   \
  X(ClickHouseHard5, click_house_hard5, Game, false)   \
  X(Rockdestruction, rockdestruction, Game, false)     \
  X(ClickRockHard, click_rock_hard, Game, false)       \
  X(Treedestruction, treedestruction, Game, false)     \
  X(ClickTreeEasy, click_tree_easy, Game, false)       \
  X(ClickTreeNormal, click_tree_normal, Game, false)   \
  X(ClickTreeHard1, click_tree_hard1, Game, false)     \
  X(ClickTreeHard2, click_tree_hard2, Game, false)     \
  X(Lakesplash, lakesplash, Game, false)               \
  X(Tornado, tornado, Game, false)                     \
  X(Bonusappear, bonusappear, Game, false)             \
  X(Getscorebonus, getscorebonus, Game, false)         \
  X(Getangryfish, getangryfish, Game, false)           \
  X(Getturtle, getturtle, Game, false)                 \
  X(MessageAppear, message_appear, Game, false)        \
  X(MessageDisappear, message_disappear, Game, false)  \
  X(Levelcompleted1, levelcompleted1, Game, false)     \
  X(Levelcompleted2, levelcompleted2, Game, false)     \
  X(Gameover, gameover, Game, false)                   \
  X(Esc, esc, Game, false)                             \
  X(Cheat, cheat, Game, false)                         \
  X(Combo3out, combo_3out, Game, false)                \
  X(Combo5out, combo_5out, Game, false)                \
  X(ComboBomb, combo_bomb, Game, false)                \
  X(ComboBoxing, combo_boxing, Game, false)            \
  X(ComboHammer, combo_hammer, Game, false)            \
  X(ComboNoisemaker, combo_noisemaker, Game, false)    \
  X(ComboPump, combo_pump, Game, false)                \
  X(ComboSpeaker, combo_speaker, Game, false)          \
  X(Activatebutton, activatebutton, Menu, false)       \
  X(Clickbutton, clickbutton, Menu, false)             \
  X(Clickarrow, clickarrow, Menu, false)               \
  X(Switchscreen1, switchscreen1, Menu, false)         \
  X(Switchscreen2, switchscreen2, Menu, false)         \
  X(Switchscreen3, switchscreen3, Menu, false)         \
  X(Error, error, Menu, false)

// clang-format off
enum SoundId : int {
#define BM_SOUND_ID(name, stem, folder, stream) kSound##name,
  BM_SOUND_BANK(BM_SOUND_ID)
#undef BM_SOUND_ID
  kSoundBankSize
};
// clang-format on

// Null before LoadSoundBank and after FreeSoundBank.
extern GE_Sound* SoundBank[kSoundBankSize];
#define BM_SOUND_POINTER(name, stem, folder, stream) extern GE_Sound*& pSound##name;
BM_SOUND_BANK(BM_SOUND_POINTER)
#undef BM_SOUND_POINTER

struct SoundBankEntry {
  const char* Stem;
  SoundFolder Folder;
  bool Stream;
};
extern const SoundBankEntry SoundBankTable[kSoundBankSize];

// "data\sounds\game\" or "data\sounds\menu\" + stem + ".ogg"
std::string SoundBankPath(const SoundBankEntry& entry);

// Creates every sound in load order, each with four playbacks as an effect. A sound that cannot load still
// exists and plays nothing.
void LoadSoundBank();
// Destroys every sound there is; a second call does nothing.
void FreeSoundBank();
