/*
 * Function-local statics delay each construction to its first call.
 */
#include "app/AppObjects.h"

ProfileStore& TheProfile() {
  static ProfileStore profile;
  return profile;
}

CMenu& TheMenu() {
  ProfileStore& profile = TheProfile();
  static CMenu menu(profile);
  return menu;
}
