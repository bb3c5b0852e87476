#pragma once

namespace pl {

// The coarse connection state of a room client.
enum class ConnectionState { Disconnected, Connecting, Connected, Disconnecting };

// The detailed state of a room client, from the first connect to a joined room.
enum class ClientState {
  PeerCreated,
  ConnectingToServer,
  ConnectedToServer,
  JoiningLobby,
  JoinedLobby,
  Joining,
  Joined,
  Leaving,
  Disconnecting,
  Disconnected,
};

// The readable name of a state, as the status label shows it ("JoinedLobby").
const char* ClientStateName(ClientState state);

}  // namespace pl
