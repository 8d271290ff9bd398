// A FrameTargets that records every call, for the frame and keyboard tests.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "app/FrameState.h"

// Records every call in order, as "Name" or "Name(args)".
class Recorder : public FrameTargets {
 public:
  // Tests compare this list by exact text and position, so a changed name or an extra recorded
  // call breaks them.
  std::vector<std::string> calls;
  // These fields are the answers the queries give; a test changes them before the frame or key it
  // checks.
  bool device = true, fullScreen = false, lastLevel = false, introDone = true, nextPackExists = true;
  // The start selection is pack 1, level 2, the middle one of three packs, so there is room to
  // step both ways. A restored selection therefore shows up as "Select(1,2,-)".
  int checkResult = 0, editorInitResult = 0, pack = 1, level = 2, world = 0, newPackWorld = 1, packCount = 3;
  double menuFade = 100, gameFade = 100;
  bool menuStartsGame = false;

  void Rec(std::string s) { calls.push_back(std::move(s)); }
  bool Has(const std::string& s) const { return std::find(calls.begin(), calls.end(), s) != calls.end(); }
  int Count(const std::string& s) const { return static_cast<int>(std::count(calls.begin(), calls.end(), s)); }
  // Gives the first occurrence, or -1 when the call was never made. Tests that index from the
  // result check for that first.
  int IndexOf(const std::string& s) const {
    auto it = std::find(calls.begin(), calls.end(), s);
    return it == calls.end() ? -1 : static_cast<int>(it - calls.begin());
  }

  // Plain queries such as this one are not recorded, so the list holds actions and not the
  // questions asked on the way. CheckDevice is an exception: tests use it to see that a frame got
  // that far.
  bool HasDevice() override { return device; }
  int CheckDevice() override {
    Rec("CheckDevice");
    return checkResult;
  }
  void ReInitDevice(int w, int h, int d, int v) override {
    Rec("ReInitDevice(" + std::to_string(w) + "," + std::to_string(h) + "," + std::to_string(d) + "," +
        std::to_string(v) + ")");
  }
  // The colour is written in decimal, so 0xFF000000 appears as 4278190080.
  void ClearScreen(uint32_t c) override { Rec("Clear(" + std::to_string(c) + ")"); }
  void BeginScene() override { Rec("BeginScene"); }
  void EndScene() override { Rec("EndScene"); }
  int Present() override {
    Rec("Present");
    return 0;
  }
  // Keeps only the alpha, the top byte: 0x7F000000 is recorded as "Fill(127)".
  void FillScreen(uint32_t c) override { Rec("Fill(" + std::to_string(c >> 24) + ")"); }
  void DrawFps(int, int, uint32_t) override { Rec("DrawFps"); }
  void ResetTrailMarks() override { Rec("ResetTrailMarks"); }
  void UpdateTrails() override { Rec("UpdateTrails"); }
  void StepTimer() override { Rec("StepTimer"); }
  // The pass number is left out, so tests see that a pass was set but not which one.
  void SetRenderPass(uint8_t) override { Rec("RenderPass"); }
  bool FullScreenOn() override { return fullScreen; }
  void SetPaused(int32_t p) override { Rec("Paused=" + std::to_string(p)); }
  void LogLine(const char* text) override { Rec(std::string("Log ") + text); }
  void WriteConfigInt(const char* k, int v) override { Rec(std::string("Config ") + k + "=" + std::to_string(v)); }
  void StopMusic() override { Rec("StopMusic"); }
  void PlayCheatSound() override { Rec("Cheat"); }
  bool IsLastLevel() override { return lastLevel; }
  // The call is recorded before it is decided, so a refused selection is in the list too. Refusal
  // leaves pack and level as they were; it happens only for a higher pack while nextPackExists is
  // off. The last argument appears as "r" for a random level and "-" otherwise.
  bool SelectLevel(int p, int l, bool r) override {
    Rec("Select(" + std::to_string(p) + "," + std::to_string(l) + "," + (r ? "r" : "-") + ")");
    if (p > pack && !nextPackExists) return false;
    pack = p;
    level = l;
    return true;
  }
  // Stepping is recorded but does not move the level field; a test that needs another level sets
  // it by hand.
  void StepLevelForward() override { Rec("StepLevel"); }
  void StepLevelBackward() override { Rec("StepBack"); }
  void UnlockPackLevels() override { Rec("Unlock"); }
  void CopyLevel() override { Rec("Copy"); }
  // Answers as if no level had been copied, which lets the keyboard test show that the level is
  // reloaded all the same.
  bool PasteLevel() override {
    Rec("Paste");
    return false;
  }
  int PackCount() override { return packCount; }
  // A made-up index that depends on the pack, so a test can tell whose index was used: pack 1
  // gives 11, as in "Select(1,11,-)".
  int PackLevelIndex(int p) override { return 10 + p; }
  void SaveProfile() override { Rec("SaveProfile"); }
  int PackIndex() override { return pack; }
  int LevelIndex() override { return level; }
  int PackWorldIndex() override { return newPackWorld; }
  void SetWorldIndex(int w) override {
    world = w;
    Rec("World=" + std::to_string(w));
  }
  // The two kinds of load get different names because tests check which one a change of state asks
  // for.
  void LoadCurrentLevel(bool full) override { Rec(full ? "LoadLevel(full)" : "LoadLevel(refill)"); }
  void StoreEditedLevel() override { Rec("StoreEditedLevel"); }
  void DrawLoadingScreen(bool n) override { Rec(n ? "Loading(name)" : "Loading"); }
  void SetLoadingStep(int s) override { Rec("LoadingStep=" + std::to_string(s)); }
  void LoadLoadingTextures() override { Rec("LoadLoadingTextures"); }
  void FreeLoadingTextures() override { Rec("FreeLoadingTextures"); }
  void FreeNameTexture() override { Rec("FreeNameTexture"); }
  void LevelUpdate() override { Rec("Level.Update"); }
  void LevelRender() override { Rec("Level.Render"); }
  void LevelReleaseTextures() override { Rec("Level.ReleaseTextures"); }
  void LevelLoadTextures(int) override { Rec("Level.LoadTextures"); }
  void LevelMarkFootprints() override { Rec("Level.MarkFootprints"); }
  void LevelToggleTrees() override { Rec("Trees"); }
  void LevelToggleRocks() override { Rec("Rocks"); }
  void GameReleaseGame() override { Rec("Game.ReleaseGame"); }
  void GameStartGame() override { Rec("Game.StartGame"); }
  void GameStartLevel() override { Rec("Game.StartLevel"); }
  void GameUpdate() override { Rec("Game.Update"); }
  void GameRender() override { Rec("Game.Render"); }
  void InterfaceInit() override { Rec("Ui.Init"); }
  void InterfaceResetForLevel() override { Rec("Ui.Reset"); }
  void InterfaceReleaseAll() override { Rec("Ui.ReleaseAll"); }
  void InterfaceUpdate() override { Rec("Ui.Update"); }
  void InterfaceRender() override { Rec("Ui.Render"); }
  bool InterfacePausePanelShown() override { return false; }
  bool InterfaceHelpPanelShown() override { return false; }
  double GameFadeValue() override { return gameFade; }
  void CursorRender() override { Rec("Cursor.Render"); }
  // Does nothing and records nothing, so the panel flags never shift the positions that tests rely
  // on.
  void CursorSetPanels(uint8_t, uint8_t) override {}
  void CursorBindTargets() override { Rec("Cursor.Bind"); }
  // Also clears the request, as the frame tests expect MenuReloadPending to be 0 once the menu has
  // loaded.
  void MenuLoad() override {
    Rec("Menu.Load");
    MenuReloadPending = 0;
  }
  void MenuRelease() override { Rec("Menu.Release"); }
  // With menuStartsGame set, the state changes while the frame is still running, as when the
  // player starts a game from the menu.
  void MenuFrame() override {
    Rec("Menu.Frame");
    if (menuStartsGame) GameState = Game;
  }
  void MenuUpdateMusic(bool) override { Rec("Menu.Music"); }
  bool MenuIntroDone() override { return introDone; }
  double MenuFadeValue() override { return menuFade; }
  // The character is written as its decimal code unit, so U+015A appears as "Char(346)". Without
  // the cast to int the intent of a number would be hidden.
  void MenuOnChar(char16_t u) override { Rec("Char(" + std::to_string(static_cast<int>(u)) + ")"); }
  // Recorded even when the result is a failure, so a test can follow what happens after a failed
  // start.
  int EditorInit() override {
    Rec("Editor.Init");
    return editorInitResult;
  }
  void EditorUpdate() override { Rec("Editor.Update"); }
  void EditorRender() override { Rec("Editor.Render"); }
  void EditorReleaseResources() override { Rec("Editor.Release"); }
  void EditorToggleMirrorHouses() override { Rec("Mirror"); }
};
