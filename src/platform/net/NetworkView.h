#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/net/NetPlayer.h"

namespace pl {

class RoomClient;

// Marks an object made through a room client: every player in the room has a copy, one of
// them owns it. The client sets it up before the object's behaviours wake, so their Awake can
// ask whose copy they are on.
class NetworkView : public Component {
 public:
  int viewID() const { return view_id_; }
  int ownerActorNr() const { return owner_; }
  // True on the copy of the player who made it.
  bool isMine() const { return mine_; }
  // The owner as the client knows them; an empty name once they have left.
  NetPlayer owner() const;
  // Null once the client is gone.
  RoomClient* client() const { return client_; }
  const std::string& prefabPath() const { return prefab_; }

 private:
  friend class RoomClient;
  RoomClient* client_ = nullptr;
  int view_id_ = 0;
  int owner_ = 0;
  std::string prefab_;
  bool mine_ = false;
  bool destroy_sent_ = false;
};

}  // namespace pl
