// Drawing functions of the game's own pictures: characters, scenery, treasure, items, bonuses, effects,
// the cursor, the HUD, the in-game panels, the hints, the menu's pictures and the editor's buttons.
#pragma once

#include "tools/datagen/Art.h"

namespace datagen {

enum CharacterSubject { kThiefCat, kWorkerVorlo, kWorkerFriend, kGuardDog };
enum CharacterAction {
  kActWalk,
  kActRun,
  kActCarry,
  kActCarry2,
  kActTake,
  kActTake2,
  kActAttention,
  kActStand,
  kActFiring,
  kActFall,
  kActFly,
  kActShellShocked,
  kActPumping,
  kActAttack,
  kActSleep,
  kActToSleep,
};

// Characters: subject, action and direction of the params; feet 24 pixels below the frame's middle.
void DrawCharacterFrame(cairo_t* cr, int w, int h, int frame, int frames, const PictureParams& p);
void DrawElephantFrame(cairo_t* cr, int w, int h, int frame, int frames, const PictureParams& p);

// Scenery: subject is the kind (0-based); action 0 normal, 1 burned or destroyed or exploded, 2 stump;
// direction 1 draws a house mirrored.
void DrawTreePicture(cairo_t* cr, int w, int h, const PictureParams& p);
void DrawHousePicture(cairo_t* cr, int w, int h, const PictureParams& p);
void DrawRockPicture(cairo_t* cr, int w, int h, const PictureParams& p);
void DrawFencePicture(cairo_t* cr, int w, int h, const PictureParams& p);
void DrawLakeFrame(cairo_t* cr, int w, int h, int frame, int frames, const PictureParams& p);
// Treasure: subject 0 gold, 1 silver.
void DrawPileFrame(cairo_t* cr, int w, int h, int frame, int frames, const PictureParams& p);
void DrawLyingBarFrame(cairo_t* cr, int w, int h, int frame, int frames, const PictureParams& p);

// Items in item-slot order (bomb, pump, torch, box, hammer, tornado, bell, whistle, speaker, flute).
void DrawItemIcon(cairo_t* cr, double cx, double cy, double size, int item);
// action 0 lying on the map, 1 in the item menu.
void DrawItemFrame(cairo_t* cr, int w, int h, int frame, int frames, const PictureParams& p);
void DrawTornadoFrame(cairo_t* cr, int w, int h, int frame, int frames, const PictureParams& p);
// subject: the cursor sheet's index in the cursor table's order.
void DrawCursorFrame(cairo_t* cr, int w, int h, int frame, int frames, const PictureParams& p);
void DrawPowerBar(cairo_t* cr, int w, int h, const PictureParams& p);
// subject: the bonus kind, 0 angry fish, 1 turtle, 2 .. 10 the trinkets.
void DrawBonusFrame(cairo_t* cr, int w, int h, int frame, int frames, const PictureParams& p);

enum EffectSubject {
  kFxBirdCircle,
  kFxDust,
  kFxSpark,
  kFxBonusStar,
  kFxZzz,
  kFxLeaf,
  kFxBird,
  kFxMuchLeafs,
  kFxEyes,
  kFxSplash,
  kFxBubble,
  kFxBoard,
  kFxStone,
  kFxSmoke,
  kFxLightField,
};
// subject: the effect; action: a variant (tree or house kind, debris piece).
void DrawEffectFrame(cairo_t* cr, int w, int h, int frame, int frames, const PictureParams& p);

// HUD: subject 0 level plaque, 1 score plaque, 2 gold, 3 gold gone, 4 fish, 5 fish gone, 6 stolen flash.
void DrawHudPicture(cairo_t* cr, int w, int h, const PictureParams& p);
void DrawItemSlotFrame(cairo_t* cr, int w, int h, int frame, int frames, const PictureParams& p);
// In-game panels: subject 0 pause, 1 help, 2 level complete, 3 game over.
void DrawGamePanel(cairo_t* cr, int w, int h, const PictureParams& p);
// Hint pictures: subject the hint, text its words. Arrows: subject 0 down, 1 left, 2 right.
void DrawHintPicture(cairo_t* cr, int w, int h, const PictureParams& p);
void DrawArrowFrame(cairo_t* cr, int w, int h, int frame, int frames, const PictureParams& p);

// Menu pictures: subject selects the picture (kMenu... below), text its words.
enum MenuPicture {
  kMenuPanel,
  kMenuLogo,
  kMenuWords,  // a line of words on a small plaque
  kMenuHelpPage,
  kMenuOptionsPage,
  kMenuVolume,
  kMenuKnob,
  kMenuWarning,
  kMenuPressKey,
  kMenuPlayerWindow,
  kMenuPlayerSelected,
  kMenuScrollbar,
  kMenuSlider,
  kMenuSmallPanel,
  kMenuPreviews,
  kMenuScrollUp,
  kMenuScrollDown,
  kMenuNotAvailable,
};
void DrawMenuPicture(cairo_t* cr, int w, int h, const PictureParams& p);

// Editor: the tool panel (7 pieces of 128 x 128 side by side), the numeric field, and the 32 x 32 tool
// buttons: subject the tool (kEd... below), action 1 for the pressed look.
enum EditorPicture {
  kEdHouse,
  kEdFence,
  kEdTree,
  kEdLake,
  kEdRock,
  kEdGold,
  kEdSilver,
  kEdWorker,
  kEdWorker2,
  kEdGuard,
  kEdExit,
  kEdGrass,
  kEdGround,
  kEdGrassItem,
  kEdItem,
  kEdSelect,
  kEdUp,
  kEdDown,
  kEdWorld1,
  kEdWorld2,
};
void DrawEditorPanel(cairo_t* cr, int w, int h, const PictureParams& p);
void DrawSpinEdit(cairo_t* cr, int w, int h, const PictureParams& p);
// direction: the tool's kind number where there are several (house 1..5 ...).
void DrawEditorButton(cairo_t* cr, int w, int h, const PictureParams& p);

}  // namespace datagen
