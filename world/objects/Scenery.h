// What the pieces of scenery share: the hit rectangles each reads from objects.ini and the clicks tested
// against them, the bounce of a struck house or rock, the bonus a hit may ask for, and the blast that strikes
// like a full-power hit.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/wintypes.h"
#include "world/GameObject.h"

// Reads "Rect<n>_Left/_Right/_Top/_Bottom" of a section of data\config\objects.ini until a left of -10000;
// the list is emptied first. The rectangles are relative to the picture's top-left corner.
void ReadSceneryHitRects(const char* section, std::vector<RECT>* rects);
// Makes the rectangles relative to the centre of a picture of width x height, where scenery is drawn.
void CentreHitRects(std::vector<RECT>* rects, int width, int height);
// A click rectangle in screen pixels made relative to the object's drawing point (truncated), where its
// centred hit rectangles are.
RECT SceneryClickRect(const CGameObject& object, int left, int top, int right, int bottom);
bool TouchesHitRect(const std::vector<RECT>& rects, const RECT& click);

// The three bounces of a struck house or rock (40, 18 and 5 px) over one sub-step. The end of the first sets
// collapsing; the end of the third clears busy.
void UpdateBounce(double* offset, double* angle, int32_t* phase, bool* busy, uint8_t* collapsing);
// Asks for a score bonus at (col, row) when fewer than BonusesPerObject were released: any bonus code but the
// angry fish's that differs from the previous request's.
void RequestScoreBonus(const CGameObject& source, int col, int row);
// Strikes the object with its own Hit at full power, a one-pixel rectangle on its drawing point: how a blast
// reaches scenery.
void StrikeAtFullPower(CGameObject& object);
// A blast inside BlastInnerRadius strikes the object at full power; true whatever Hit says.
bool ExplodeByHit(CGameObject* object, int x, int y);
