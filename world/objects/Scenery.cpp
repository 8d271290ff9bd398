/*
 * Gives scenery objects their shared parts: hit rectangles read from the ini file, click tests
 * against them, the bounce animation and the passing on of blasts as strikes. The rectangles are
 * read first, centred once the picture size is known, and then compared with clicks moved into the
 * same space by SceneryClickRect. The bounce keeps no state here: the caller owns the offset,
 * angle, phase and flags and passes them in on each call.
 */
#include "world/objects/Scenery.h"

#include <cmath>
#include <cstdio>

#include "platform/crt/crt.h"
#include "platform/ini/ini.h"
#include "world/DefinitionNumbers.h"
#include "world/GameShared.h"
#include "world/Grid.h"

namespace {

constexpr const char* kObjectsIni = "data\\config\\objects.ini";
constexpr int kEndOfRects = -10000;

int ReadIniInt(const char* section, const char* key, const char* fallback) {
  char text[256] = {};
  GetPrivateProfileStringA(section, key, fallback, text, sizeof text, kObjectsIni);
  return BoundDefinitionInt(plat::ParseDouble(text), section, key, kObjectsIni);
}

}  // namespace

void ReadSceneryHitRects(const char* section, std::vector<RECT>* rects) {
  rects->clear();
  for (int n = 1;; ++n) {
    char key[32];
    std::snprintf(key, sizeof key, "Rect%d_Left", n);
    // A missing left falls back to the end mark, so the numbering must have no gaps: with Rect1
    // and Rect3 alone, just Rect1 is read.
    int left = ReadIniInt(section, key, "-10000");
    if (left == kEndOfRects) break;
    RECT r;
    r.left = left;
    std::snprintf(key, sizeof key, "Rect%d_Right", n);
    r.right = ReadIniInt(section, key, "");
    std::snprintf(key, sizeof key, "Rect%d_Top", n);
    r.top = ReadIniInt(section, key, "");
    std::snprintf(key, sizeof key, "Rect%d_Bottom", n);
    r.bottom = ReadIniInt(section, key, "");
    rects->push_back(r);
  }
}

// Call it once per reading, as a second call would shift the list again. For a picture 96 wide, a
// left of 10 becomes -38.
void CentreHitRects(std::vector<RECT>* rects, int width, int height) {
  for (RECT& r : *rects) {
    r.left -= width / 2;
    r.right -= width / 2;
    r.top -= height / 2;
    r.bottom -= height / 2;
  }
}

RECT SceneryClickRect(const CGameObject& o, int left, int top, int right, int bottom) {
  double sx = CameraX + o.X - 48, sy = CameraY + o.Y - 24;
  return RECT{static_cast<LONG>(left - sx), static_cast<LONG>(top - sy), static_cast<LONG>(right - sx),
              static_cast<LONG>(bottom - sy)};
}

bool TouchesHitRect(const std::vector<RECT>& rects, const RECT& click) {
  for (const RECT& h : rects)
    if (GE_Physics::RectsOverlap(h, click)) return true;
  return false;
}

void UpdateBounce(double* offset, double* angle, int32_t* phase, bool* busy, uint8_t* collapsing) {
  if (!*busy) return;
  double theta = *angle;
  switch (*phase) {
    case 0:
      *offset = 40 * std::sin(theta);
      // It rises twice as fast as it falls.
      theta += theta * 57.29 > 90 ? SubStep * 0.25 : SubStep * 0.5;
      // The end is tested after the angle has advanced, so a fresh angle of 0 does not end the
      // bounce at once. With SubStep 1 this phase takes 9 calls and each later one 13.
      if (std::sin(theta) < 0) {
        *phase = 1;
        *collapsing = 1;
        theta = 0;
      }
      break;
    case 1:
      *offset = 18 * std::sin(theta);
      theta += 0.25 * SubStep;
      if (std::sin(theta) < 0) {
        *phase = 2;
        theta = 0;
      }
      break;
    default:
      *offset = 5 * std::sin(theta);
      theta += 0.25 * SubStep;
      if (std::sin(theta) < 0) {
        *phase = 0;
        *busy = false;
        theta = 0;
      }
      break;
  }
  *angle = theta;
}

void RequestScoreBonus(const CGameObject& source, int col, int row) {
  if (source.BonusCount >= BonusesPerObject) return;
  BonusRequest = 1;
  int previous = BonusRequestKind;
  int kind;
  // The draw repeats until it differs from the last request, whichever object made that one, so
  // the range must hold at least two codes.
  do {
    kind = RandomInt(kCodeTurtle, kCodeDummi7);
  } while (kind == previous);
  BonusRequestKind = kind;
  BonusRequestCol = col;
  BonusRequestRow = row;
}

void StrikeAtFullPower(CGameObject& object) {
  const int sx = static_cast<int>(CameraX + object.X - 48), sy = static_cast<int>(CameraY + object.Y - 24);
  // Power 63 is just enough for the rock's bonus roll, which starts at 63.
  object.Hit(sx, sy, sx + 1, sy + 1, 63);
}

bool ExplodeByHit(CGameObject* object, int x, int y) {
  double dx = object->X - x, dy = object->Y - y;
  if (std::sqrt(dx * dx + dy * dy) >= BlastInnerRadius) return false;
  StrikeAtFullPower(*object);
  return true;
}
