#pragma once

#include <string>

#include "platform/net/NetPlayer.h"

namespace pl {

// Callbacks of a room client, all on the main thread inside the frame's platform events.
// Register with RoomClient::AddListener; a listener that is a component is dropped once it
// is destroyed.
class RoomListener {
 public:
  virtual ~RoomListener() = default;
  virtual void OnConnectedToServer() {}
  virtual void OnJoinedLobby() {}
  virtual void OnJoinRandomFailed(int /*code*/, const std::string& /*message*/) {}
  virtual void OnCreateRoomFailed(int /*code*/, const std::string& /*message*/) {}
  // RoomClient::JoinRoom found the room gone or full.
  virtual void OnJoinRoomFailed(int /*code*/, const std::string& /*message*/) {}
  virtual void OnCreatedRoom() {}
  virtual void OnJoinedRoom() {}
  virtual void OnLeftRoom() {}
  virtual void OnPlayerEnteredRoom(const NetPlayer& /*player*/) {}
  // Before the player's objects are taken away.
  virtual void OnPlayerLeftRoom(const NetPlayer& /*player*/) {}
  virtual void OnDisconnected(const std::string& /*cause*/) {}
};

}  // namespace pl
