/*
 * Gives the type names that SqliteStore writes beside each value and compares when loading.
 */
#include "platform/store/SettingsStore.h"

namespace pl {

const char* SettingsStore::TypeName(Type type) {
  switch (type) {
    case Type::Int:
      return "int";
    case Type::Float:
      return "float";
    case Type::String:
      return "string";
  }
  return "int";
}

}  // namespace pl
