#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/net/ClientState.h"
#include "platform/net/LanBeacon.h"
#include "platform/net/RoomListener.h"
#include "platform/net/RoomProperties.h"

namespace pl {

class InputField;
class RoomClient;
class Text;

// The online map's connection: connects to the room service, joins a random room of the level
// or creates one, asks for the player's name, shows the connection state, player count and ping.
// When no server answers it says so and where it looked, and waits for RETRY; a link lost
// later is tried again on its own, at growing intervals, back into the same room while it
// lasts, and the player's car comes back there.
class OnlineRoomManager : public Behaviour, public RoomListener {
  PL_BEHAVIOUR(OnlineRoomManager)
 public:
  static void Bind(Registry& r);

  Ref<GameObject> startButton;  // shown once the player has a car
  Ref<GameObject> chat;  // shown once the player has a car
  Ref<InputField> playerName;  // where the player types the name the others see
  // Found at scene start: the objects "Connection", "Number_Of_Players" and "Ping_Text".
  Ref<Text> connectionText;
  Ref<Text> playerCountText;
  Ref<Text> pingText;
  // On the name overlay: what the connection is doing, and the button that tries again.
  Ref<Text> statusText;
  Ref<GameObject> retryButton;
  // Hidden with the name input until there is a room to drive in.
  Ref<GameObject> nameOkButton;
  Ref<GameObject> nameHint;  // the line that asks for the name, shown with its field
  // Shown with the name input: a friend's room code, and the button that joins that room.
  Ref<InputField> friendCode;
  Ref<GameObject> friendCodeButton;
  // Found at scene start: "Room_Code", the room's code in the corner.
  Ref<Text> roomCodeText;
  // Shown when no server answers or the hosting game has left: host rooms in this game.
  Ref<GameObject> hostButton;
  // The games heard hosting on the local network, one button each (their label says which).
  std::array<Ref<GameObject>, 2> lanGameButtons;
  std::array<Ref<Text>, 2> lanGameLabels;

  // Seconds before each automatic reconnect after a lost link: 1, 2, 4, 8, then 15 at most.
  static constexpr double kFirstReconnectDelay = 1.0;
  static constexpr double kLongestReconnectDelay = 15.0;

  void Start() override;
  void Update() override;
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
  // The connection's state as the corner shows it to a player.
  static std::string StateText(ClientState state);
  void ConfirmPlayerName();
  // Connects again at once, whatever the connection is doing.
  void Retry();
  // The status line the player reads: the state, or why there is no room and what to do.
  std::string StatusLine();
  // Hosts rooms in this game, announced on the local network, and joins one of them.
  void HostOnThisNetwork();
  // Joins the room of the game heard hosting at `index` ("0", "1") of the list.
  void JoinLanGame(std::string index);
  // Leaves the room drawn for the player and joins the one whose code is in friendCode, on
  // whichever server holds it. A code that names no room, or a full one, is said on the status
  // line, and the player is put in a room at random again.
  void JoinFriendCode();

  void OnJoinedLobby() override;
  void OnJoinRandomFailed(int code, const std::string& message) override;
  void OnCreateRoomFailed(int code, const std::string& message) override;
  void OnJoinRoomFailed(int code, const std::string& message) override;
  void OnJoinedRoom() override;
  void OnDisconnected(const std::string& cause) override;

 private:
  RoomClient& Client();
  void CreateRandomRoom();
  Text* LabelOf(const char* objectName);
  void ShowNameEntry(bool shown);
  double Now();

  bool named_ = false;  // the player has a name and a car in this scene
  bool noServer_ = false;  // the last attempt found no server and nothing was ever joined
  bool lost_ = false;  // a link was lost and is being tried again
  std::string ended_;  // what the server said when it closed (the hosting game left)
  std::string pendingCode_;  // a friend's code to join once out of the current room
  bool codeJoin_ = false;  // the join under way is by a friend's code
  std::string codeProblem_;  // why the last code joined nothing
  std::unique_ptr<LanBrowser> browser_;
  void UseServer(const std::string& host, uint16_t port);
  bool Hosting();
  double reconnectAt_ = 0;
  double reconnectDelay_ = kFirstReconnectDelay;
};

}  // namespace pl
