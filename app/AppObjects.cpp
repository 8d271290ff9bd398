#include "app/AppObjects.h"

ProfileStore& TheProfile() {
  static ProfileStore profile;
  return profile;
}
