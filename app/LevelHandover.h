// The copy of the current level between its pack record and the level globals: loading it for play, the menu
// background or the editor, and storing the editor's changes back into the record and the pack file.
#pragma once

// full: the level object loads its world pictures and allocates the grids; otherwise only the grids are
// re-created. Does nothing when the current pack holds no level.
void LoadCurrentLevel(bool full);
// Writes the level globals into the current record and saves the pack. The camera start is kept.
void StoreEditedLevel();
