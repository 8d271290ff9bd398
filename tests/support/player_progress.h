// Sets the current player's progress through the store's own player list.
#pragma once

#include "playerdata/ProfileStore.h"

inline void SetCurrentProgress(ProfileStore& store, int32_t progress) {
  std::vector<int32_t> all = store.GetPlayerProgress();
  all[store.GetCurrentPlayer()] = progress;
  store.SetPlayers(store.GetPlayerNames(), std::move(all), store.GetCurrentPlayer());
}
