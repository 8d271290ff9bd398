/*
 * Fills the global sprite tables from the ini definitions and keeps textures in memory to suit the
 * level being started. LoadObjectDefinitions reads placements and LoadAnimations reads animations,
 * speeds and hit rectangles, neither touching a texture. Init then walks the tables and hands each
 * picture or strip, with a release flag, to LoadOrReleaseTexture or LoadOrReleaseTextureSet. Those
 * two record what they load in TextureList and TextureSetList, which ReleaseTextures empties. The
 * need flags, WorkerKind, MenuMode and CurrentLevelIndex must hold the new level's values before
 * Init is called.
 */
#include "gameplay/InitGame.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "engine/GE_BitmapLoader.h"
#include "platform/crt/crt.h"
#include "platform/ini/ini.h"
#include "world/DefinitionNumbers.h"
#include "world/LevelGlobals.h"

void (*LoadingStepHook)(int32_t step) = nullptr;

namespace {

constexpr const char* kCharactersIni = "data\\config\\characters.ini";
constexpr const char* kItemsIni = "data\\config\\items.ini";
constexpr const char* kBonusesIni = "data\\config\\bonuses.ini";
constexpr const char* kObjectsIni = "data\\config\\objects.ini";
constexpr const char* kCursorIni = "data\\config\\cursor.ini";
constexpr const char* kEffectIni = "data\\config\\effect.ini";
constexpr const char* kCommonEffectsIni = "data\\config\\commoneffects.ini";
constexpr const char* kInterfaceIni = "data\\config\\interface.ini";

// The position in this table is the direction index of the sheet arrays, so the order is part of
// the data layout. The four-direction table holds just the diagonals: "_dl" is index 4 here but
// index 0 there.
constexpr const char* kSuffix8[kDirections8] = {"_l", "_r", "_u", "_d", "_dl", "_dr", "_ul", "_ur"};
constexpr const char* kSuffix4[kDirections4] = {"_dl", "_dr", "_ul", "_ur"};

// Section names in item-slot order.
constexpr const char* kItemSections[10] = {"BOMB",    "PUMP", "TORCH",   "BOX",     "HAMMER",
                                           "TORNADO", "BELL", "WHISTLE", "SPEAKER", "FLUTE"};
// Runs parallel to kItemSections, ItemSpriteTables and NeedItem. The loops pair them by index
// alone, so a reordering has to be made in all four.
constexpr const char* kItemFiles[10] = {"bomb",    "pump", "torch",   "box",     "hammer",
                                        "tornado", "bell", "whistle", "speaker", "flute"};
// The index is shared with kBonusFiles and with the Placements, Anims and Strips of BonusSprites.
// Entry 0 is special: Init ties its texture to the lake instead of to BonusesNeeded.
constexpr const char* kBonusSections[kBonusKinds] = {"AngryFish", "Turtle", "Dummi",  "Dummi0", "Dummi1", "Dummi2",
                                                     "Dummi3",    "Dummi4", "Dummi5", "Dummi6", "Dummi7"};
constexpr const char* kBonusFiles[kBonusKinds] = {"fish_angry", "turtle",   "dummi",    "dummi000",
                                                  "dummi001",   "dummi002", "dummi003", "dummi004",
                                                  "dummi005",   "dummi006", "dummi007"};
// Keys inside the CURSOR section, paired by index with kCursorFiles. A list shorter than
// kCursorSpriteCount would still compile and leave null pointers at its end.
constexpr const char* kCursorNames[kCursorSpriteCount] = {
    "Interface",       "NoAction",         "Hit",           "GetItem",
    "ItemBomb",        "ItemPump",         "ItemPumpStart", "ItemTorch",
    "ItemTorchStart",  "ItemBox",          "ItemBoxStart",  "ItemHammer",
    "ItemHammerStart", "ItemTornado",      "ItemBell",      "ItemBellStart",
    "ItemWhistle",     "ItemWhistleStart", "ItemSpeaker",   "ItemSpeakerStart",
    "ItemFlute",       "ItemFluteStart"};
constexpr const char* kCursorFiles[kCursorSpriteCount] = {
    "interface", "noaction",      "hit",    "getitem",      "bomb",    "pump", "pump_start", "torch",   "torch_start",
    "box",       "box_start",     "hammer", "hammer_start", "tornado", "bell", "bell_start", "whistle", "whistle_start",
    "speaker",   "speaker_start", "flute",  "flute_start"};
// The order is that of HintSprites.Pictures, which Init fills by index.
constexpr const char* kHintFiles[kHintPictures] = {
    "hint_fish",    "hint_cat",       "hint_cursor",       "hint_item",          "hint_apply", "hint_catpump",
    "hint_tree",    "hint_house",     "hint_worker",       "hint_guard",         "hint_zzz",   "hint_fishbar",
    "hint_catgold", "hint_catsilver", "hint_lastfishgold", "hint_lastfishsilver"};

// Returns a temporary string. Callers take c_str() inside the same full expression, because the
// pointer dies with the string at its end.
std::string GamePath(const std::string& rest) { return "data\\game\\" + rest; }
// Builds names with a one-based number: Numbered("House", 3, "_R") gives "House3_R".
std::string Numbered(const char* prefix, int k, const char* suffix) { return prefix + std::to_string(k) + suffix; }

// Init reports steps 4 to 10 in rising order; without a hook the call does nothing.
void Step(int32_t n) {
  if (LoadingStepHook) LoadingStepHook(n);
}

// One row of a definition list. The initialisers depend on this field order, which differs from
// the argument order of LoadAnimation, and just the pointers are stored, so the names must outlive
// the ReadDefs call.
struct AnimDef {
  AnimationRecord* Out;
  const char* File;
  const char* Section;
  const char* Name;
};

// In order; false at the first definition that cannot be read, leaving the rest as they were.
bool ReadDefs(std::initializer_list<AnimDef> defs) {
  for (const AnimDef& d : defs)
    if (FAILED(GE_BitmapLoader::LoadAnimation(d.Out, d.Section, d.Name, d.File))) return false;
  return true;
}

// A speed of at most 20 characters.
double ReadSpeed(const char* section, const char* key, const char* file) {
  // Twenty characters and the terminator. The default "1" makes a missing key a speed of 1 before
  // BoundDefinitionSpeed sees it.
  char text[21] = {};
  GetPrivateProfileStringA(section, key, "1", text, sizeof(text), file);
  return BoundDefinitionSpeed(plat::ParseDouble(text), section, key, file);
}

// A missing edge reads as 0, so a section without these keys gives an empty rectangle at the
// origin.
RECT ReadHitRect(const char* section, const char* file) {
  auto get = [&](const char* key) { return static_cast<LONG>(ReadDefinitionInt(section, key, 0, file)); };
  RECT r{};
  r.left = get("Rect1_Left");
  r.right = get("Rect1_Right");
  r.top = get("Rect1_Top");
  r.bottom = get("Rect1_Bottom");
  return r;
}

// An item that is not listed is no error: Init asks for the release of everything a level does not
// need, including what was not loaded before.
template <typename T>
void RemoveFirst(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

// Leaves Pages empty, the state LoadOrReleaseTextureSet takes as not loaded. Null pages, left by a
// failed load, are skipped, and shrink_to_fit asks the vector to give its storage back too.
void ReleasePages(SpriteSheet* sheet) {
  for (IDirect3DTexture8*& page : sheet->Pages) {
    if (page) page->Release();
    page = nullptr;
  }
  sheet->Pages.clear();
  sheet->Pages.shrink_to_fit();
}

// The two workers: the same animations, their own texture folders.
bool ReadWorkerAnims(WorkerSpriteTable* t) {
  const char* f = kCharactersIni;
  return ReadDefs({{&t->StandAnim, f, "WORKER", "Stand"},
                   {&t->CarryAnim, f, "WORKER", "Carry"},
                   {&t->TakeAnim, f, "WORKER", "Take"},
                   {&t->WalkAnim, f, "WORKER", "Walk"},
                   {&t->FiringAnim, f, "WORKER", "Firing"},
                   {&t->AttentionAnim, f, "WORKER", "Attention"},
                   {&t->FallAnim, f, "WORKER", "Fall"},
                   {&t->ShellShockedAnim, f, "WORKER", "ShellShocked"}});
}

}  // namespace

// Init does not visit the font pages, so once loaded here they stay through the level changes
// until ReleaseTextures. The glyph table is read again even when the page is already there.
CInitGame::CInitGame() {
  struct FontDef {
    GE_Font* Font;
    const char* Page;
    const char* Table;
  };
  for (const FontDef& f :
       {FontDef{&GameTextFont, "data\\menu\\fonts\\highscorefont.dds", "data\\menu\\fonts\\highscorefont.ufpt"},
        FontDef{&FlyScoreFont, "data\\game\\bonuses\\flyscorefont.dds", "data\\game\\bonuses\\flyscorefont.ufpt"}}) {
    // A page still loaded by an earlier object (the editor's, which never releases) is kept, not leaked.
    if (f.Font->Page.Texture)
      f.Font->LoadGlyphTable(f.Table);
    else
      f.Font->Load(f.Page, f.Table);
    // Listed in both cases, so this object's ReleaseTextures also frees a page that an earlier
    // object loaded.
    TextureList.push_back(&f.Font->Page);
  }
}

// Offsets default to 0 but sizes to 1, so an object without a section still has a size of 1 by 1
// instead of none.
void CInitGame::ReadPlacement(PlacementRecord* out, const char* section, const char* file) {
  auto get = [&](const char* key, int def) { return ReadDefinitionInt(section, key, def, file); };
  out->MoveX = get("MoveX", 0);
  out->MoveY = get("MoveY", 0);
  out->MoveZ = get("MoveZ", 0);
  out->SizeX = get("SizeX", 1);
  out->SizeY = get("SizeY", 1);
}

// Returns nothing because each value has a default to fall back on. Section names count from 1 and
// the arrays from 0, so "Tree1" goes to Placement[0] and "Tree4" to Placement[3].
void CInitGame::LoadObjectDefinitions() {
  ReadPlacement(&ThiefSprites.Placement, "THIEF", kCharactersIni);
  ReadPlacement(&WorkerSprites.Placement, "WORKER", kCharactersIni);
  // The second worker has no section of its own here and takes the first one's placement, so this
  // copy must follow the WORKER read.
  Worker2Sprites.Placement = WorkerSprites.Placement;
  ReadPlacement(&GuardSprites.Placement, "GUARD", kCharactersIni);
  for (int i = 0; i < 10; ++i) ReadPlacement(&ItemSpriteTables[i]->Placement, kItemSections[i], kItemsIni);
  ReadPlacement(&FluteSprites.ElephantPlacement, "ELEPHANT", kCharactersIni);
  for (int i = 0; i < kBonusKinds; ++i) ReadPlacement(&BonusSprites.Placements[i], kBonusSections[i], kBonusesIni);
  for (int k = 1; k <= 4; ++k)
    ReadPlacement(&TreeSprites.Placement[k - 1], Numbered("Tree", k, "").c_str(), kObjectsIni);
  for (int k = 1; k <= 5; ++k)
    ReadPlacement(&HouseSprites.Placement[k - 1], Numbered("House", k, "").c_str(), kObjectsIni);
  // Mirrored houses are read from their own sections, "House1_R" to "House5_R"; nothing is derived
  // from the plain house.
  for (int k = 1; k <= 5; ++k)
    ReadPlacement(&HouseSprites.MirroredPlacement[k - 1], Numbered("House", k, "_R").c_str(), kObjectsIni);
  for (int k = 1; k <= 6; ++k) ReadPlacement(&FencePlacement[k - 1], Numbered("Fence", k, "").c_str(), kObjectsIni);
  for (int k = 1; k <= 4; ++k)
    ReadPlacement(&LakeSprites.Placement[k - 1], Numbered("Lake", k, "").c_str(), kObjectsIni);
  for (int k = 1; k <= 3; ++k)
    ReadPlacement(&RockSprites.Placement[k - 1], Numbered("Rock", k, "").c_str(), kObjectsIni);
  ReadPlacement(&TreasureSprites.GoldBarPlacement, "GOLDBAR", kObjectsIni);
  ReadPlacement(&TreasureSprites.GoldLeftPlacement, "GOLDLEFT", kObjectsIni);
  ReadPlacement(&TreasureSprites.SilverBarPlacement, "SILVERBAR", kObjectsIni);
  ReadPlacement(&TreasureSprites.SilverLeftPlacement, "SILVERLEFT", kObjectsIni);
}

// Stops at the first failure, with the tables read up to then already changed. Some later steps
// copy from earlier ones (the second worker's speeds, the treasure slots), so the order matters.
// LevelTreasureTable must be filled before the call, because the last loop reads its kinds.
HRESULT CInitGame::LoadAnimations() {
  for (int i = 0; i < kCursorSpriteCount; ++i)
    if (!ReadDefs({{&CursorSprites.Anims[i], kCursorIni, "CURSOR", kCursorNames[i]}})) return E_FAIL;

  // The bomb is item slot 0 and brings two effect animations from another ini along, so it is read
  // by itself and the loop below starts at slot 1.
  if (!ReadDefs({{&BombSprites.InMapAnim, kItemsIni, "BOMB", "InMap"},
                 {&BombSprites.InMenuAnim, kItemsIni, "BOMB", "InMenu"},
                 {&BombSprites.LightFieldAnim, kEffectIni, "LIGHTFIELD", "LightField"},
                 {&BombSprites.BombAnim, kEffectIni, "BOMB", "Bomb"}}))
    return E_FAIL;
  for (int i = 1; i < 10; ++i) {
    ItemSpriteTable* t = ItemSpriteTables[i];
    if (!ReadDefs({{&t->InMapAnim, kItemsIni, kItemSections[i], "InMap"},
                   {&t->InMenuAnim, kItemsIni, kItemSections[i], "InMenu"}}))
      return E_FAIL;
    // Tables are told apart by address. The left side of the test keeps the other items from
    // looking for a GoInMap key, whose absence would fail the whole load.
    if (t == &TornadoSprites && !ReadDefs({{&TornadoSprites.GoInMapAnim, kItemsIni, "TORNADO", "GoInMap"}}))
      return E_FAIL;
  }

  if (!ReadDefs({{&FluteSprites.ElephantRunAnim, kCharactersIni, "ELEPHANT", "Run"}})) return E_FAIL;
  FluteSprites.ElephantRunSpeed = ReadSpeed("ELEPHANT", "vrun", kCharactersIni);

  for (int i = 0; i < kBonusKinds; ++i)
    if (!ReadDefs({{&BonusSprites.Anims[i], kBonusesIni, kBonusSections[i], "InMap"}})) return E_FAIL;

  if (!ReadDefs({{&HintSprites.ThiefArrowLeftAnim, kInterfaceIni, "HintThiefArrowLeft", "ArrowLeft"},
                 {&HintSprites.ThiefArrowRightAnim, kInterfaceIni, "HintThiefArrowRight", "ArrowRight"},
                 {&HintSprites.ArrowAnim, kInterfaceIni, "HintArrow", "Arrow"}}))
    return E_FAIL;

  const char* c = kCharactersIni;
  if (!ReadDefs({{&ThiefSprites.AttentionAnim, c, "Thief", "Attention"},
                 {&ThiefSprites.RunAnim, c, "THIEF", "Run"},
                 {&ThiefSprites.CarryAnim, c, "THIEF", "Carry"},
                 {&ThiefSprites.WalkAnim, c, "THIEF", "Walk"},
                 {&ThiefSprites.TakeAnim, c, "THIEF", "Take"},
                 {&ThiefSprites.FlyAnim, c, "THIEF", "Fly"},
                 {&ThiefSprites.FallAnim, c, "THIEF", "Fall"},
                 {&ThiefSprites.ShellShockedAnim, c, "THIEF", "ShellShocked"},
                 {&ThiefSprites.PumpingAnim, c, "THIEF", "Pumping"}}))
    return E_FAIL;

  if (!ReadWorkerAnims(&WorkerSprites)) return E_FAIL;
  WorkerSprites.WalkSpeed = ReadSpeed("WORKER", "vwalk", c);
  WorkerSprites.CarrySpeed = ReadSpeed("WORKER", "vcarry", c);
  WorkerSprites.FiringSpeed = ReadSpeed("WORKER", "vfiring", c);
  WorkerSprites.HitRect = ReadHitRect("WORKER", c);
  if (!ReadWorkerAnims(&Worker2Sprites)) return E_FAIL;
  // Both worker kinds share speeds and hit rectangle, so a change in the WORKER section reaches
  // both. The copies have to come after the four reads above.
  Worker2Sprites.WalkSpeed = WorkerSprites.WalkSpeed;
  Worker2Sprites.CarrySpeed = WorkerSprites.CarrySpeed;
  Worker2Sprites.FiringSpeed = WorkerSprites.FiringSpeed;
  Worker2Sprites.HitRect = WorkerSprites.HitRect;

  // CInterface::Init copies ZzzAnim out of this table, so LoadAnimations has to run before the
  // interface is set up.
  GuardSpriteTable& g = GuardSprites;
  if (!ReadDefs({{&g.AttackAnim, c, "GUARD", "Attack"},
                 {&g.AttentionAnim, c, "GUARD", "Attention"},
                 {&g.FiringAnim, c, "GUARD", "Firing"},
                 {&g.RunAnim, c, "GUARD", "Run"},
                 {&g.ShellShockedAnim, c, "GUARD", "ShellShocked"},
                 {&g.FallAnim, c, "GUARD", "Fall"},
                 {&g.StandAnim, c, "GUARD", "Stand"},
                 {&g.SleepAnim, c, "GUARD", "Sleep"},
                 {&g.ToSleepAnim, c, "GUARD", "ToSleep"},
                 {&g.ZzzAnim, c, "GUARD", "ZZZ"}}))
    return E_FAIL;
  g.RunSpeed = ReadSpeed("GUARD", "vrun", c);
  g.FiringSpeed = ReadSpeed("GUARD", "vfiring", c);
  g.HitRect = ReadHitRect("GUARD", c);

  const char* ce = kCommonEffectsIni;
  if (!ReadDefs({{&EffectSprites.BirdCircleAnim, ce, "COMMONEFFECTS", "BirdCircle"},
                 {&EffectSprites.DustAnim, ce, "COMMONEFFECTS", "Dust"},
                 {&EffectSprites.SparkAnim, ce, "COMMONEFFECTS", "Spark"},
                 {&EffectSprites.BonusStarAnim, ce, "COMMONEFFECTS", "BonusStar"}}))
    return E_FAIL;

  const char* e = kEffectIni;
  // The three house debris animations serve all five houses; just the strips they run over differ
  // from house to house, as Init shows.
  if (!ReadDefs({{&TreeSprites.MuchLeafsAnim, e, "TREEMUCHLEAFS", "Leaf"},
                 {&HouseSprites.EyesAnim, e, "HOUSEEYES", "Eyes"},
                 {&LakeSprites.SplashAnim, e, "LAKESPLASH", "LakeSplash"},
                 {&LakeSprites.BubbleAnim, e, "LAKEBUBBLE", "LakeBubble"},
                 {&TreeSprites.LeafAnim, e, "TREELEAF", "Leaf"},
                 {&TreeSprites.BirdAnim, e, "TREEBIRD", "Bird"},
                 {&HouseSprites.DebrisAnim[0], e, "HOUSEBOARD", "Part1"},
                 {&HouseSprites.DebrisAnim[1], e, "HOUSEBOARD", "Part2"},
                 {&HouseSprites.DebrisAnim[2], e, "HOUSEBOARD", "Part3"},
                 {&RockSprites.DebrisAnim[0], e, "ROCKSTONE", "Part1"},
                 {&RockSprites.DebrisAnim[1], e, "ROCKSTONE", "Part2"},
                 {&RockSprites.DebrisAnim[2], e, "ROCKSTONE", "Part3"}}))
    return E_FAIL;

  const char* o = kObjectsIni;
  // For the lakes the section name is also the key of the animation, so "Lake2" is looked up
  // inside [Lake2].
  if (!ReadDefs({{&TreasureSprites.GoldLeftAnim, o, "GOLDLEFT", "Left"},
                 {&TreasureSprites.SilverLeftAnim, o, "SILVERLEFT", "Left"},
                 {&TreasureSprites.GoldBarAnim, o, "GOLDBAR", "GoldBar"},
                 {&TreasureSprites.SilverBarAnim, o, "SILVERBAR", "SilverBar"},
                 {&LakeSprites.LakeAnim[0], o, "Lake1", "Lake1"},
                 {&LakeSprites.LakeAnim[1], o, "Lake2", "Lake2"},
                 {&LakeSprites.LakeAnim[2], o, "Lake3", "Lake3"},
                 {&LakeSprites.LakeAnim[3], o, "Lake4", "Lake4"}}))
    return E_FAIL;

  // Gives each treasure slot that holds a pile the animation of its bar. Slots of other kinds keep
  // what they had. It must come after the gold and silver bars were read above, or the slots would
  // receive the previous contents.
  for (int i = 0; i < 10; ++i) {
    if (LevelTreasureTable.Kinds[i] == kCodeGoldPile) TreasureSlotSprites[i] = TreasureSprites.GoldBarAnim;
    if (LevelTreasureTable.Kinds[i] == kCodeSilverPile) TreasureSlotSprites[i] = TreasureSprites.SilverBarAnim;
  }
  return 0;
}

// Brings one picture to the wanted state, whatever state it is in. Asking for a loaded picture
// again reads nothing from disk, which is how textures common to two successive levels survive the
// change. The path and source matter just when a load really happens.
void CInitGame::LoadOrReleaseTexture(SpriteRecord* record, const char* path, const RECT* source, bool release) {
  if (release) {
    if (record->Texture) {
      record->Texture->Release();
      record->Texture = nullptr;
    }
    // Done even without a texture, because a picture whose load failed is listed with a null one.
    RemoveFirst(TextureList, record);
    return;
  }
  if (record->Texture) {
    // A picture another set left loaded (the editor's) is kept, and from now on released with this set.
    if (std::find(TextureList.begin(), TextureList.end(), record) == TextureList.end()) TextureList.push_back(record);
    return;
  }
  // The record is listed whatever the load gives; the release paths test the texture for null
  // before using it.
  LoadTexture(record, path, source);
  TextureList.push_back(record);
}

// Does for a strip of several pages what LoadOrReleaseTexture does for a single picture, with the
// sheet's page list instead of one texture pointer as its state.
void CInitGame::LoadOrReleaseTextureSet(SpriteSheet* sheet, const char* path, bool release) {
  if (release) {
    if (sheet->Pages.empty()) return;
    ReleasePages(sheet);
    RemoveFirst(TextureSetList, sheet);
    return;
  }
  // The first page stands for the whole strip: when it is present nothing is read again, and the
  // sheet is just entered in this object's list if it is not there yet.
  if (!sheet->Pages.empty() && sheet->Pages[0]) {
    if (std::find(TextureSetList.begin(), TextureSetList.end(), sheet) == TextureSetList.end())
      TextureSetList.push_back(sheet);
    return;
  }
  // The loader appends pages: pages left from a load whose first page failed are dropped first.
  ReleasePages(sheet);
  LoadSlicedTexture(sheet, path);
  TextureSetList.push_back(sheet);
}

// The count must be kDirections8 or kDirections4, since it both picks the suffix table and bounds
// the loop. With four directions and the base "characters\\guard\\Stand", sheets[0] gets
// data\game\characters\guard\Stand_dl.dds.
void CInitGame::DirectionSet(SpriteSheet* sheets, int count, const char* base, bool release) {
  const char* const* suffix = count == kDirections8 ? kSuffix8 : kSuffix4;
  for (int i = 0; i < count; ++i)
    LoadOrReleaseTextureSet(&sheets[i], GamePath(std::string(base) + suffix[i] + ".dds").c_str(), release);
}

// Visits the textures in table order, loading and releasing as it goes, so pictures of the
// previous level that come late in the order are still in memory while the early ones load. The
// last argument of each call below means release: false keeps or loads, and a need flag is
// therefore passed negated.
int CInitGame::Init(int, int, int) {
  auto strip = [this](SpriteSheet* s, const std::string& file, bool release) {
    LoadOrReleaseTextureSet(s, GamePath(file).c_str(), release);
  };
  auto picture = [this](SpriteRecord* r, const std::string& file, bool release) {
    LoadOrReleaseTexture(r, GamePath(file).c_str(), nullptr, release);
  };

  // Cursors, common effects and the thief's basic movements pass a plain false and so stay
  // resident in every level, also behind the menu.
  for (int i = 0; i < kCursorSpriteCount; ++i)
    strip(&CursorSprites.Strips[i], std::string("cursors\\cursor_") + kCursorFiles[i] + ".dds", false);
  picture(&CursorSprites.Power, "cursors\\power.dds", false);
  picture(&CursorSprites.PowerEmpty, "cursors\\power_empty.dds", false);
  Step(4);

  strip(&EffectSprites.BirdCircle, "effects\\birdcircle.dds", false);
  strip(&EffectSprites.Dust, "effects\\dust.dds", false);
  strip(&EffectSprites.Spark, "effects\\spark01.dds", false);
  strip(&EffectSprites.BonusStar, "effects\\spark02.dds", false);
  ThiefSpriteTable& t = ThiefSprites;
  DirectionSet(t.Run, kDirections8, "characters\\thief\\run", false);
  DirectionSet(t.Carry, kDirections8, "characters\\thief\\carry", false);
  DirectionSet(t.Carry2, kDirections8, "characters\\thief\\Carry2", false);
  DirectionSet(t.Walk, kDirections8, "characters\\thief\\walk", false);
  DirectionSet(t.Take, kDirections8, "characters\\thief\\take", false);
  DirectionSet(t.Take2, kDirections8, "characters\\thief\\Take2", false);
  // Stored in the guard's table but loaded even when NeedGuard is false, unlike the guard's other
  // strips below.
  strip(&GuardSprites.Zzz, "effects\\zzz.dds", false);
  Step(5);

  // MenuMode itself is the release flag here: these strips are dropped when the level runs behind
  // the menu and come back with the next pass that has it off.
  DirectionSet(t.Attention, kDirections8, "characters\\Thief\\Attention", MenuMode);
  strip(&t.Fly, "characters\\thief\\Fly.dds", MenuMode);
  strip(&t.Fall, "characters\\thief\\Fall.dds", MenuMode);
  strip(&t.ShellShocked, "characters\\thief\\ShellShocked.dds", MenuMode);
  strip(&t.Pumping, "characters\\thief\\pumping.dds", MenuMode);

  // Every worker draws with the table WorkerKind picks, so only that one is resident.
  for (int kind : {kCodeWorker, kCodeWorker2}) {
    WorkerSpriteTable& w = kind == kCodeWorker ? WorkerSprites : Worker2Sprites;
    const std::string dir = kind == kCodeWorker ? "characters\\worker\\" : "characters\\worker2\\";
    // With NeedWorker set, NeedWorker2 clear and WorkerKind equal to kCodeWorker2, the first table
    // gets true and is released while the second gets false and is loaded. With WorkerKind equal
    // to kCodeWorker it is the other way round.
    const bool r = kind == kCodeWorker ? (!NeedWorker || WorkerKind == kCodeWorker2)
                                       : (!NeedWorker2 && WorkerKind != kCodeWorker2);
    DirectionSet(w.Stand, kDirections4, (dir + "stand").c_str(), r);
    DirectionSet(w.Carry, kDirections8, (dir + "carry").c_str(), r);
    DirectionSet(w.Carry2, kDirections8, (dir + "Carry2").c_str(), r);
    DirectionSet(w.Take, kDirections8, (dir + "take").c_str(), r);
    // The loop body runs twice, so the step is tied to the second kind to be shown once.
    if (kind == kCodeWorker2) Step(6);
    DirectionSet(w.Walk, kDirections8, (dir + "walk").c_str(), r);
    // From here on the strips need two conditions: their worker kind is wanted and the level is
    // not just the menu's background.
    DirectionSet(w.Firing, kDirections8, (dir + "firing").c_str(), r || MenuMode);
    DirectionSet(w.Attention, kDirections4, (dir + "Attention").c_str(), r || MenuMode);
    strip(&w.Fall, dir + "Fall.dds", r || MenuMode);
    strip(&w.ShellShocked, dir + "ShellShocked.dds", r || MenuMode);
  }

  GuardSpriteTable& g = GuardSprites;
  // Attack, Stand and Run follow this flag alone; the guard's remaining strips are also released
  // in menu mode.
  const bool rg = !NeedGuard;
  DirectionSet(g.Attack, kDirections8, "characters\\guard\\Attack", rg);
  DirectionSet(g.Stand, kDirections4, "characters\\guard\\Stand", rg);
  DirectionSet(g.Run, kDirections8, "characters\\guard\\run", rg);
  Step(7);
  DirectionSet(g.Attention, kDirections4, "characters\\guard\\Attention", rg || MenuMode);
  DirectionSet(g.Firing, kDirections8, "characters\\guard\\Firing", rg || MenuMode);
  strip(&g.ShellShocked, "characters\\guard\\ShellShocked.dds", rg || MenuMode);
  strip(&g.Fall, "characters\\guard\\Fall.dds", rg || MenuMode);
  DirectionSet(g.Sleep, kDirections4, "characters\\guard\\Sleep", rg || MenuMode);
  DirectionSet(g.ToSleep, kDirections4, "characters\\guard\\ToSleep", rg || MenuMode);

  for (int i = 0; i < 10; ++i) {
    ItemSpriteTable* item = ItemSpriteTables[i];
    const bool r = !NeedItem[i];
    const std::string base = std::string("items\\") + kItemFiles[i];
    strip(&item->InMap, base + "_in_map.dds", r);
    strip(&item->InMenu, base + "_in_menu.dds", r);
    // The bomb's light field and smoke follow the bomb's own need flag, so they come and go with
    // it. The tornado and flute extras below work the same way.
    if (item == &BombSprites) {
      strip(&BombSprites.LightField, "effects\\lightfield.dds", r);
      strip(&BombSprites.Smoke, "effects\\smoke01.dds", r);
    }
    // Tied to one item so that the step is shown once in ten rounds.
    if (item == &PumpSprites) Step(8);
    if (item == &TornadoSprites) strip(&TornadoSprites.GoInMap, "items\\tornado_go_in_map.dds", r);
    if (item == &FluteSprites) strip(&FluteSprites.ElephantRun, "characters\\elephant\\run.dds", r);
  }

  // Entry 0, the angry fish, goes with the lake, so a level with a lake loads it even when
  // BonusesNeeded is false; the other kinds share that one flag.
  for (int i = 0; i < kBonusKinds; ++i)
    strip(&BonusSprites.Strips[i], std::string("bonuses\\") + kBonusFiles[i] + ".dds",
          i == 0 ? !NeedLake : !BonusesNeeded);
  Step(9);

  // The arrows stay resident in later levels too; just the hint pictures depend on the level
  // index.
  strip(&HintSprites.ThiefArrowLeft, "interface\\hints\\thief_arrow_l.dds", false);
  strip(&HintSprites.ThiefArrowRight, "interface\\hints\\thief_arrow_r.dds", false);
  strip(&HintSprites.Arrow, "interface\\hints\\hint_arrow.dds", false);
  // Only the first ten levels of a pack show tutorial hints.
  const bool noHints = CurrentLevelIndex < 0 || CurrentLevelIndex > 9;
  // Index 9, the tenth level, still loads the pictures, while index 10 or a negative index
  // releases them.
  for (int i = 0; i < kHintPictures; ++i)
    picture(&HintSprites.Pictures[i], std::string("interface\\hints\\") + kHintFiles[i] + ".dds", noHints);

  // Leaf and bird strips are shared by the four tree kinds, so they may go only when no kind is
  // needed. The loop collects that answer, and the two calls after it must stay behind it.
  bool anyTree = false;
  for (int k = 1; k <= 4; ++k) {
    const bool r = !NeedTree[k - 1];
    anyTree |= !r;
    picture(&TreeSprites.Normal[k - 1], Numbered("objects\\tree", k, ".dds"), r);
    picture(&TreeSprites.Burned[k - 1], Numbered("objects\\tree", k, "_burned.dds"), r);
    picture(&TreeSprites.Stump[k - 1], Numbered("objects\\tree", k, "_stump.dds"), r);
    // The zero belongs to the prefix, not to the number: k = 2 gives "effects\much_leafs02.dds".
    strip(&TreeSprites.MuchLeafs[k - 1], Numbered("effects\\much_leafs0", k, ".dds"), r);
  }
  strip(&TreeSprites.Leaf, "effects\\leaf01.dds", !anyTree);
  strip(&TreeSprites.Bird, "effects\\bird01.dds", !anyTree);

  for (int k = 1; k <= 5; ++k) {
    // NeedHouse alternates plain and mirrored, so house 3 has its plain flag at index 4 and its
    // mirrored flag at index 5.
    const bool plain = NeedHouse[2 * (k - 1)], mirrored = NeedHouse[2 * (k - 1) + 1];
    picture(&HouseSprites.Normal[k - 1], Numbered("objects\\house", k, ".dds"), !plain);
    picture(&HouseSprites.Destroyed[k - 1], Numbered("objects\\house", k, "_destroyed.dds"), !plain);
    // There is one pair of eyes, loaded with the plain second house; the mirrored one does not
    // keep it resident.
    if (k == 2) strip(&HouseSprites.Eyes, "effects\\eyes01.dds", !plain);
    picture(&HouseSprites.Mirrored[k - 1], Numbered("objects\\house", k, "_r.dds"), !mirrored);
    picture(&HouseSprites.MirroredDestroyed[k - 1], Numbered("objects\\house", k, "_destroyed_r.dds"), !mirrored);
    // A plain house and its mirror image share debris, so it is released when neither is needed,
    // and in menu mode regardless. For p = 2 and k = 3 the file is effects\part02_house3.dds.
    for (int p = 1; p <= 3; ++p)
      strip(&HouseSprites.Debris[k - 1][p - 1], "effects\\part0" + std::to_string(p) + Numbered("_house", k, ".dds"),
            !(plain || mirrored) || MenuMode);
    if (k == 2) Step(10);
  }

  for (int k = 1; k <= 6; ++k) picture(&FenceSprites[k - 1], Numbered("objects\\fence", k, ".dds"), !NeedFence[k - 1]);

  // Works like anyTree: the three debris strips are shared by the rock kinds and are released when
  // none of them is needed.
  bool anyRock = false;
  for (int k = 1; k <= 3; ++k) {
    anyRock |= NeedRock[k - 1];
    picture(&RockSprites.Normal[k - 1], Numbered("objects\\rock", k, ".dds"), !NeedRock[k - 1]);
    picture(&RockSprites.Exploded[k - 1], Numbered("objects\\rock_explosed", k, ".dds"), !NeedRock[k - 1]);
  }
  for (int p = 1; p <= 3; ++p) strip(&RockSprites.Debris[p - 1], Numbered("effects\\part0", p, "_rock.dds"), !anyRock);

  strip(&TreasureSprites.GoldBars, "objects\\gold_bars.dds", !NeedGoldPile);
  strip(&TreasureSprites.GoldLeft, "objects\\gold_l.dds", !NeedGoldPile);
  strip(&TreasureSprites.SilverBars, "objects\\silver_bars.dds", !NeedSilverPile);
  strip(&TreasureSprites.SilverLeft, "objects\\silver_l.dds", !NeedSilverPile);

  // There is one flag for the lake, not one for each picture, so a level with a lake holds the
  // four of them.
  for (int k = 1; k <= 4; ++k) strip(&LakeSprites.Lake[k - 1], Numbered("objects\\lake", k, ".dds"), !NeedLake);
  strip(&LakeSprites.Splash, "effects\\lake_splash.dds", !NeedLake);
  strip(&LakeSprites.Bubble, "effects\\lake_bubble.dds", !NeedLake);
  return 0;
}

// Passes false throughout, so it adds pictures and releases none. What it loads is entered in the
// same lists, and a later Init or ReleaseTextures of this object can therefore free it.
void CInitGame::LoadEditorTextures() {
  auto strip = [this](SpriteSheet* s, const std::string& file) {
    LoadOrReleaseTextureSet(s, GamePath(file).c_str(), false);
  };
  auto picture = [this](SpriteRecord* r, const std::string& file) {
    LoadOrReleaseTexture(r, GamePath(file).c_str(), nullptr, false);
  };
  // Index 0 is "_dl" in the four-direction table, the same slot and file DirectionSet uses, so a
  // later Init finds this strip present and reads just the other three.
  strip(&WorkerSprites.Stand[0], "characters\\worker\\stand_dl.dds");
  strip(&Worker2Sprites.Stand[0], "characters\\worker2\\stand_dl.dds");
  strip(&GuardSprites.Stand[0], "characters\\guard\\Stand_dl.dds");
  for (int i = 0; i < 10; ++i)
    strip(&ItemSpriteTables[i]->InMap, std::string("items\\") + kItemFiles[i] + "_in_map.dds");
  for (int k = 1; k <= 4; ++k) picture(&TreeSprites.Normal[k - 1], Numbered("objects\\tree", k, ".dds"));
  for (int k = 1; k <= 5; ++k) picture(&HouseSprites.Normal[k - 1], Numbered("objects\\house", k, ".dds"));
  for (int k = 1; k <= 5; ++k) picture(&HouseSprites.Mirrored[k - 1], Numbered("objects\\house", k, "_r.dds"));
  for (int k = 1; k <= 6; ++k) picture(&FenceSprites[k - 1], Numbered("objects\\fence", k, ".dds"));
  for (int k = 1; k <= 3; ++k) picture(&RockSprites.Normal[k - 1], Numbered("objects\\rock", k, ".dds"));
  strip(&TreasureSprites.GoldBars, "objects\\gold_bars.dds");
  strip(&TreasureSprites.SilverBars, "objects\\silver_bars.dds");
  // One lake picture is loaded here, while Init loads four.
  strip(&LakeSprites.Lake[0], "objects\\lake1.dds");
}

// Frees what this object has listed, including the two font pages. Textures that sit in the tables
// without being in these lists are left alone.
void CInitGame::ReleaseTextures() {
  for (SpriteRecord* r : TextureList) {
    // The pointer is cleared right after the release, so a record that is listed twice is still
    // released once.
    if (r->Texture) r->Texture->Release();
    r->Texture = nullptr;
  }
  TextureList.clear();
  for (SpriteSheet* s : TextureSetList) ReleasePages(s);
  TextureSetList.clear();
}
