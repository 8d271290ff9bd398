// The music playlist, which runs in the menu and in the game, and the keyboard layout names are typed in.
#include "menus/Menu.h"
#include "platform/crt/crt.h"
#include "platform/ini/ini.h"
#include "world/AppState.h"

// The one music track playing, made here and freed by the shell at shutdown.
GE_Sound* pMusic = nullptr;

void CMenu::UpdateMusic(bool force) {
  const auto& tracks = Profile.MusicPaths;
  if (!pMusic) {
    if (tracks.empty()) return;
    MusicTrackIndex = plat::rand() % static_cast<int>(tracks.size());
    pMusic = new GE_Sound(tracks[static_cast<size_t>(MusicTrackIndex)].c_str(), 1, true, false);
    pMusic->Play(false, 0, 10, true);
    return;
  }
  if (GE_Sound::IsMusicPlaying() && !force) return;
  if (tracks.empty()) return;
  MusicTrackIndex += 1;
  if (MusicTrackIndex >= static_cast<int>(tracks.size()) || MusicTrackIndex < 0) MusicTrackIndex = 0;
  // The second track is kept for the menu: play never advances onto it.
  if (GameState == Game && MusicTrackIndex == 1 && tracks.size() > 2) MusicTrackIndex = 2;
  pMusic->SwitchMusic(tracks[static_cast<size_t>(MusicTrackIndex)].c_str(), false);
}

void CMenu::SelectKeyboardLayout() {
  char wanted[10] = {};
  GetPrivateProfileStringA("Localization", "Language", "00000409", wanted, sizeof(wanted),
                           "Data\\Config\\MenuSurfaces.ini");
  KeyboardLayoutLoaded = 1;
  const int count = GetKeyboardLayoutList(0, nullptr);
  for (int i = 0; i < count; ++i) {
    char name[KL_NAMELENGTH + 1] = {};
    GetKeyboardLayoutNameA(name);
    if (lstrcmpiA(name, wanted) == 0) {
      KeyboardLayout = GetKeyboardLayout(0);
      KeyboardLayoutLoaded = 0;
      break;
    }
    ActivateKeyboardLayout(HKL_NEXT, 0);
  }
  if (KeyboardLayoutLoaded) {
    KeyboardLayout = LoadKeyboardLayoutA(wanted, KLF_ACTIVATE | KLF_REPLACELANG);
    ActivateKeyboardLayout(KeyboardLayout, KLF_REORDER);
  }
}

void CMenu::ReactivateKeyboardLayout() {
  if (GetKeyboardLayout(0) != KeyboardLayout) ActivateKeyboardLayout(KeyboardLayout, KLF_REORDER);
}
