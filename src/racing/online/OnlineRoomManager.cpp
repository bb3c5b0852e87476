#include "racing/online/OnlineRoomManager.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "platform/net/RoomClient.h"
#include "racing/online/OnlineNames.h"
#include "racing/online/OnlineSpawner.h"

namespace pl {

void OnlineRoomManager::Bind(Registry& r) {
  r.Bind("ConnectToServer", &OnlineRoomManager::ConnectToServer);
  r.Bind("SetPlayerName", &OnlineRoomManager::SetPlayerName);
  r.Bind("ConfirmPlayerName", &OnlineRoomManager::ConfirmPlayerName);
}

RoomClient& OnlineRoomManager::Client() { return RoomClient::Of(engine()); }

Text* OnlineRoomManager::LabelOf(const char* objectName) {
  GameObject* go = engine().Find(objectName);
  return go ? go->GetComponent<Text>() : nullptr;
}

void OnlineRoomManager::Start() {
  if (InputField* input = playerName.get()) input->gameObject()->SetActive(false);
  if (GameObject* b = startButton.get()) b->SetActive(false);
  if (GameObject* c = chat.get()) c->SetActive(false);
  Client().AddListener(this);
  ConnectToServer();
  text_connection = LabelOf("Connection");
  Number_Of_Players = LabelOf("Number_Of_Players");
  Ping_Text = LabelOf("Ping_Text");
}

void OnlineRoomManager::OnDestroy() {
  if (auto* client = engine().Service<RoomClient>()) client->RemoveListener(this);
}

void OnlineRoomManager::ConnectToServer() {
  RoomClient& client = Client();
  Log::Info("Connecting to the room server " + client.settings().address() + "...");
  if (client.isConnected()) client.Disconnect();
  client.ConnectUsingSettings(online::kGameVersion);
}

RoomProperties OnlineRoomManager::CreateRoomProperties() {
  return {{online::kLevelIndexProperty, int32_t{online::kLevelIndex}}};
}

std::vector<std::string> OnlineRoomManager::CreateRoomPropertiesForLobby() { return {online::kLevelIndexProperty}; }

void OnlineRoomManager::OnJoinedLobby() {
  Log::Info("Joined Lobby");
  // Back after a lost link: the room this player was in comes first, while it has a seat.
  RoomClient& client = Client();
  if (!client.roomId().empty() && client.JoinRoom(client.roomId())) return;
  client.JoinRandomRoom(CreateRoomProperties(), online::kMaxPlayersPerRoom);
}

void OnlineRoomManager::OnJoinRoomFailed(int, const std::string& message) {
  Log::Info("The last room can't be joined again (" + message + "), joining at random");
  Client().JoinRandomRoom(CreateRoomProperties(), online::kMaxPlayersPerRoom);
}

void OnlineRoomManager::OnJoinRandomFailed(int, const std::string&) {
  Log::Info("Joining to random room has failed!, Creating new room...");
  CreateRandomRoom();
}

void OnlineRoomManager::CreateRandomRoom() {
  RoomOptions options;
  options.maxPlayers = online::kMaxPlayersPerRoom;
  options.customRoomProperties = CreateRoomProperties();
  options.customRoomPropertiesForLobby = CreateRoomPropertiesForLobby();
  Client().CreateRoom(std::to_string(engine().random().Range(1000, 2000)), options);
}

void OnlineRoomManager::OnCreateRoomFailed(int, const std::string& message) {
  // Another player took the drawn name first: that room is likely the one to join.
  Log::Warning("Creating the room has failed (" + message + "), joining at random again");
  Client().JoinRandomRoom(CreateRoomProperties(), online::kMaxPlayersPerRoom);
}

void OnlineRoomManager::OnJoinedRoom() {
  Log::Info("Joined Room");
  if (InputField* input = playerName.get()) input->gameObject()->SetActive(true);
  if (Text* label = text_connection.get()) label->gameObject()->SetActive(false);
}

void OnlineRoomManager::OnGUI() {
  RoomClient& client = Client();
  if (!client.isConnected()) Gui::SetColor(Color(1, 0, 0, 1));
  if (Text* label = text_connection.get()) label->text = ClientStateName(client.clientState());
  if (Text* label = Number_Of_Players.get()) label->text = "Players: " + std::to_string(client.playerCount());
  if (Text* label = Ping_Text.get()) label->text = "Ping: " + std::to_string(client.roundTripTime());
}

void OnlineRoomManager::ConfirmPlayerName() {
  if (InputField* input = playerName.get()) SetPlayerName(input->text());
}

void OnlineRoomManager::SetPlayerName(std::string name) {
  if (name.find_first_not_of(" \t") == std::string::npos) {
    Log::Warning("Type a name first: the other players see your car by it");
    return;
  }
  Client().SetNickName(name);
  if (InputField* input = playerName.get()) input->gameObject()->SetActive(false);
  if (GameObject* c = chat.get()) c->SetActive(true);
  if (GameObject* b = startButton.get()) b->SetActive(true);
  if (GameObject* canvas = engine().Find(online::kDrivingCanvas))
    if (auto* spawner = canvas->GetComponent<OnlineSpawner>()) spawner->Spawn();
  if (GameObject* overlay = engine().Find(online::kOverlayPanelName)) overlay->SetActive(false);
}

}  // namespace pl
