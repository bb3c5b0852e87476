/*
 * Maps each client state to a fixed string that callers need not free. The switch has no default
 * label, so a compiler can warn about an unhandled state, and a value outside the enum yields
 * "Unknown".
 */
#include "platform/net/ClientState.h"

namespace pl {

const char* ClientStateName(ClientState state) {
  switch (state) {
    case ClientState::PeerCreated: return "PeerCreated";
    case ClientState::ConnectingToServer: return "ConnectingToServer";
    case ClientState::ConnectedToServer: return "ConnectedToServer";
    case ClientState::JoiningLobby: return "JoiningLobby";
    case ClientState::JoinedLobby: return "JoinedLobby";
    case ClientState::Joining: return "Joining";
    case ClientState::Joined: return "Joined";
    case ClientState::Leaving: return "Leaving";
    case ClientState::Disconnecting: return "Disconnecting";
    case ClientState::Disconnected: return "Disconnected";
  }
  return "Unknown";
}

}  // namespace pl
