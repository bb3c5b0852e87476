#pragma once

#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/net/RoomListener.h"
#include "platform/net/RoomProperties.h"

namespace pl {

class InputField;
class RoomClient;
class Text;

// The online map's connection: connects to the room service, joins a random room of the level
// or creates one, asks for the player's name, shows the connection state, player count and ping.
class OnlineRoomManager : public Behaviour, public RoomListener {
  PL_BEHAVIOUR(OnlineRoomManager)
 public:
  static void Bind(Registry& r);

  Ref<GameObject> startButton;  // shown once the player has a car
  Ref<GameObject> chat;  // shown once the player has a car
  Ref<InputField> playerName;  // where the player types the name the others see
  // Found at scene start: the objects "Connection", "Number_Of_Players" and "Ping_Text".
  Ref<Text> text_connection;
  Ref<Text> Number_Of_Players;
  Ref<Text> Ping_Text;

  void Start() override;
  void OnGUI() override;
  void OnDestroy() override;

  // Connects with the game version, disconnecting first when connected.
  void ConnectToServer();
  // {"levelIndex": 1}
  RoomProperties CreateRoomProperties();
  // ["levelIndex"]
  std::vector<std::string> CreateRoomPropertiesForLobby();
  // Names the player, shows the chat and start button and spawns the player's car. A blank
  // name is refused (the map markers are named after the players), and the input stays.
  void SetPlayerName(std::string name);
  // SetPlayerName with the text of playerName, for a button beside the input.
  void ConfirmPlayerName();

  void OnJoinedLobby() override;
  void OnJoinRandomFailed(int code, const std::string& message) override;
  void OnCreateRoomFailed(int code, const std::string& message) override;
  void OnJoinRoomFailed(int code, const std::string& message) override;
  void OnJoinedRoom() override;

 private:
  RoomClient& Client();
  void CreateRandomRoom();
  Text* LabelOf(const char* objectName);
};

}  // namespace pl
