// The module's registry hives.
#include "SaverRegistry.h"

namespace {

HKEY g_Machine = nullptr;
HKEY g_User = nullptr;

}  // namespace

HKEY MachineHive() { return g_Machine ? g_Machine : HKEY_LOCAL_MACHINE; }

HKEY UserHive() { return g_User ? g_User : HKEY_CURRENT_USER; }

void UseRegistryHives(HKEY machine, HKEY user) {
  g_Machine = machine;
  g_User = user;
}
