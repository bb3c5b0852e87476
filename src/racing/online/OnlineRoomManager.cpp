#include "racing/online/OnlineRoomManager.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Random.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "platform/net/LanBeacon.h"
#include "platform/net/RoomClient.h"
#include "racing/online/LanHost.h"
#include "racing/online/OnlineNames.h"
#include "racing/online/OnlineSpawner.h"

namespace pl {

void OnlineRoomManager::Bind(Registry& r) {
  r.Bind("ConnectToServer", &OnlineRoomManager::ConnectToServer);
  r.Bind("SetPlayerName", &OnlineRoomManager::SetPlayerName);
  r.Bind("ConfirmPlayerName", &OnlineRoomManager::ConfirmPlayerName);
  r.Bind("Retry", &OnlineRoomManager::Retry);
  r.Bind("StatusLine", &OnlineRoomManager::StatusLine);
  r.Bind("HostOnThisNetwork", &OnlineRoomManager::HostOnThisNetwork);
  r.Bind("JoinLanGame", &OnlineRoomManager::JoinLanGame);
  r.Bind("JoinFriendCode", &OnlineRoomManager::JoinFriendCode);
}

double OnlineRoomManager::Now() { return engine().time().realtimeSinceStartup(); }

void OnlineRoomManager::ShowNameEntry(bool shown) {
  if (InputField* input = playerName.get()) input->gameObject()->SetActive(shown);
  if (GameObject* ok = nameOkButton.get()) ok->SetActive(shown);
  if (InputField* code = friendCode.get()) code->gameObject()->SetActive(shown);
  if (GameObject* join = friendCodeButton.get()) join->SetActive(shown);
  if (GameObject* hint = nameHint.get()) hint->SetActive(shown);
}

std::string OnlineRoomManager::StateText(ClientState state) {
  switch (state) {
    case ClientState::PeerCreated: return "Starting the connection\xE2\x80\xA6";
    case ClientState::ConnectingToServer: return "Connecting to the room server\xE2\x80\xA6";
    case ClientState::ConnectedToServer: return "Connected to the room server";
    case ClientState::JoiningLobby:
    case ClientState::JoinedLobby: return "Looking for a room\xE2\x80\xA6";
    case ClientState::Joining: return "Joining a room\xE2\x80\xA6";
    case ClientState::Joined: return "In a room";
    case ClientState::Leaving: return "Leaving the room\xE2\x80\xA6";
    case ClientState::Disconnecting: return "Disconnecting\xE2\x80\xA6";
    case ClientState::Disconnected: return "Not connected";
  }
  return "Not connected";
}

RoomClient& OnlineRoomManager::Client() { return RoomClient::Of(engine()); }

Text* OnlineRoomManager::LabelOf(const char* objectName) {
  GameObject* go = engine().Find(objectName);
  return go ? go->GetComponent<Text>() : nullptr;
}

void OnlineRoomManager::Start() {
  ShowNameEntry(false);
  if (GameObject* b = startButton.get()) b->SetActive(false);
  if (GameObject* c = chat.get()) c->SetActive(false);
  Client().AddListener(this);
  browser_ = std::make_unique<LanBrowser>(online::kGameVersion);
  ConnectToServer();
  connectionText = LabelOf("Connection");
  playerCountText = LabelOf("Number_Of_Players");
  pingText = LabelOf("Ping_Text");
  roomCodeText = LabelOf("Room_Code");
}

void OnlineRoomManager::OnDestroy() {
  // Both services are looked up and checked for null here, because the scene can close without a
  // client or a host present.
  if (auto* client = engine().Service<RoomClient>()) client->RemoveListener(this);
  // The room lives in this game: leaving the map ends it for everyone in it.
  if (auto* host = engine().Service<LanHost>()) host->Stop();
}

bool OnlineRoomManager::Hosting() {
  auto* host = engine().Service<LanHost>();
  return host && host->running();
}

void OnlineRoomManager::UseServer(const std::string& host, uint16_t port) {
  // Starts from a copy of the current settings, so everything but host and port carries over to
  // the new server. The three failure states are cleared before connecting; otherwise StatusLine
  // would go on explaining the previous server's failure.
  RoomSettings settings = Client().settings();
  settings.host = host;
  settings.port = port;
  RoomClient::Install(engine(), settings);
  noServer_ = false;
  lost_ = false;
  ended_.clear();
  ConnectToServer();
}

void OnlineRoomManager::HostOnThisNetwork() {
  LanHost& host = LanHost::Of(engine(), online::kGameVersion);
  // A host that fails to start leaves the current connection and its state untouched. Otherwise
  // this game joins its own server over loopback, on the port the host reports.
  if (!host.Start()) return;
  UseServer("127.0.0.1", host.port());
}

void OnlineRoomManager::JoinLanGame(std::string index) {
  // Any text other than "1" means the first entry. The list can shrink between drawing a button
  // and pressing it, so the index is checked against the current hosts: "1" with one host left
  // only logs a warning.
  size_t i = index == "1" ? 1 : 0;
  if (!browser_ || i >= browser_->hosts().size()) {
    Log::Warning("No game is hosting at that place of the list any more");
    return;
  }
  auto where = RoomSettings::Parse(browser_->hosts()[i].address);
  if (where) UseServer(where->host, where->port);
}

void OnlineRoomManager::ConnectToServer() {
  RoomClient& client = Client();
  Log::Info("Connecting to the room server " + client.settings().address() + "...");
  // This Disconnect comes back as "disconnected by the client", which OnDisconnected ignores, so a
  // deliberate reconnect does not count as a lost link.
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
  // When JoinRoom returns true the attempt is under way and its result arrives in OnJoinedRoom or
  // OnJoinRoomFailed. When it returns false, or no earlier room is known, the random join below
  // runs at once.
  if (!client.roomId().empty() && client.JoinRoom(client.roomId())) return;
  client.JoinRandomRoom(CreateRoomProperties(), online::kMaxPlayersPerRoom);
}

void OnlineRoomManager::JoinFriendCode() {
  std::string code = friendCode ? friendCode->text() : std::string();
  code.erase(0, code.find_first_not_of(" \t"));
  code.erase(code.find_last_not_of(" \t") + 1);
  if (code.empty()) {
    codeProblem_ = "Type a friend's room code first";
    return;
  }
  codeProblem_.clear();
  RoomClient& client = Client();
  if (client.inRoom() && client.roomName() == code) return;  // there already
  pendingCode_ = code;
  if (client.inRoom()) client.LeaveRoom();  // the code is joined from the lobby, in Update
}

void OnlineRoomManager::OnJoinRoomFailed(int, const std::string& message) {
  if (codeJoin_) {
    codeJoin_ = false;
    codeProblem_ = message;
    Log::Info("The friend's room can't be joined (" + message + "), joining at random");
    Client().JoinRandomRoom(CreateRoomProperties(), online::kMaxPlayersPerRoom);
    return;
  }
  Log::Info("The last room can't be joined again (" + message + "), joining at random");
  Client().JoinRandomRoom(CreateRoomProperties(), online::kMaxPlayersPerRoom);
}

void OnlineRoomManager::OnJoinRandomFailed(int, const std::string&) {
  Log::Info("Joining to random room has failed!, Creating new room...");
  CreateRandomRoom();
}

// The room gets the same property and player limit that the random joins ask for, so later
// players' searches can match it. Its name is a number drawn between 1000 and 2000, so two games
// can draw the same one; OnCreateRoomFailed then goes back to joining at random.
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
  noServer_ = false;
  if (codeJoin_) codeProblem_.clear();
  codeJoin_ = false;
  if (lost_) Log::Info("Back in room " + Client().roomName() + " after the lost connection");
  lost_ = false;
  reconnectDelay_ = kFirstReconnectDelay;
  if (Text* label = connectionText.get()) label->gameObject()->SetActive(false);
  if (named_) {
    // Back after a lost link: the player's car comes into the room again where it stands.
    if (GameObject* canvas = engine().Find(online::kDrivingCanvas))
      if (auto* spawner = canvas->GetComponent<OnlineSpawner>()) spawner->Spawn();
    return;
  }
  ShowNameEntry(true);
}

void OnlineRoomManager::OnDisconnected(const std::string& cause) {
  if (cause == "disconnected by the client") return;
  if (!Client().closingMessage().empty()) {
    // The server ended the room on purpose: nothing to reconnect to.
    ended_ = Client().closingMessage();
    lost_ = false;
    ShowNameEntry(false);
    if (GameObject* overlay = engine().FindIncludingInactive(online::kOverlayPanelName)) overlay->SetActive(true);
    Log::Warning(ended_);
    return;
  }
  bool neverJoined = !named_ && !lost_ && cause == "no server";
  if (neverJoined) {
    noServer_ = true;
    ShowNameEntry(false);
    Log::Warning("No room server answered at " + Client().settings().address() +
                 "; press RETRY once one runs there (PITLANE_ROOM_SERVER or --room-server names another)");
    return;
  }
  if (!lost_) {
    Log::Warning("Connection lost: " + cause + "; reconnecting");
    reconnectDelay_ = kFirstReconnectDelay;
  }
  lost_ = true;
  ShowNameEntry(false);
  if (Text* label = connectionText.get()) label->gameObject()->SetActive(true);
  reconnectAt_ = Now() + reconnectDelay_;
  reconnectDelay_ = std::min(reconnectDelay_ * 2, kLongestReconnectDelay);
}

void OnlineRoomManager::Update() {
  if (browser_) browser_->Poll(Now());
  if (!pendingCode_.empty() && Client().insideLobby()) {
    codeJoin_ = Client().JoinRoomByCode(pendingCode_);
    pendingCode_.clear();
  }
  if (lost_ && Client().connectionState() == ConnectionState::Disconnected && Now() >= reconnectAt_)
    ConnectToServer();
}

void OnlineRoomManager::Retry() {
  noServer_ = false;
  reconnectDelay_ = kFirstReconnectDelay;
  reconnectAt_ = Now();
  RoomClient& client = Client();
  // Tests for any state but Disconnected, so an attempt still in progress is dropped too.
  if (client.connectionState() != ConnectionState::Disconnected) client.Disconnect();
  ConnectToServer();
}

std::string OnlineRoomManager::StatusLine() {
  RoomClient& client = Client();
  std::string where = client.settings().address();
  bool down = client.connectionState() == ConnectionState::Disconnected;
  if (lost_ && down) {
    int seconds = std::max(1, static_cast<int>(std::ceil(reconnectAt_ - Now())));
    return "Connection lost. Reconnecting in " + std::to_string(seconds) + " s";
  }
  if (lost_ && !client.inRoom()) return "Connection lost. Reconnecting to " + where + "...";
  if (!ended_.empty() && down) return ended_ + ". Host a room on this network, or join a game listed here.";
  if (noServer_ && down)
    return "No room server answered at " + where +
           ". Start pitlane-server there, or name another with PITLANE_ROOM_SERVER=HOST:PORT or --room-server "
           "HOST:PORT, then press RETRY.";
  if (client.clientState() == ClientState::ConnectingToServer) return "Connecting to " + where + "...";
  if (client.inRoom()) {
    std::string line = "Room " + client.roomName() + ": type your name and press DRIVE, or a friend's room code and JOIN";
    return codeProblem_.empty() ? line : codeProblem_ + ". " + line;
  }
  return StateText(client.clientState());
}

void OnlineRoomManager::OnGUI() {
  RoomClient& client = Client();
  if (!client.isConnected()) Gui::SetColor(Color(1, 0, 0, 1));
  bool down = client.connectionState() == ConnectionState::Disconnected;
  // The corner label is short; the overlay's status line says the rest.
  std::string corner = StateText(client.clientState());
  if (lost_) corner = down ? "Connection lost" : "Connection lost: reconnecting";
  else if (noServer_ && down) corner = "No room server";
  if (Text* label = connectionText.get()) label->text = corner;
  if (Text* label = statusText.get()) label->text = StatusLine();
  if (GameObject* retry = retryButton.get())
    if (retry->activeSelf() != down) retry->SetActive(down);
  bool hosting = Hosting();
  bool offerHost = down && (noServer_ || !ended_.empty()) && !hosting;
  if (GameObject* host = hostButton.get())
    if (host->activeSelf() != offerHost) host->SetActive(offerHost);
  for (size_t i = 0; i < lanGameButtons.size(); ++i) {
    const auto* heard = browser_ && i < browser_->hosts().size() ? &browser_->hosts()[i] : nullptr;
    bool shown = heard && down && !hosting;
    if (GameObject* b = lanGameButtons[i].get())
      if (b->activeSelf() != shown) b->SetActive(shown);
    if (Text* label = lanGameLabels[i].get(); label && heard)
      label->text = "JOIN " + heard->address + " (" +
                    std::to_string(heard->rooms) + (heard->rooms == 1 ? " room)" : " rooms)");
  }
  if (Text* label = playerCountText.get()) label->text = "Players: " + std::to_string(client.playerCount());
  if (Text* label = pingText.get()) label->text = "Ping: " + std::to_string(client.roundTripTime());
  if (Text* label = roomCodeText.get()) label->text = client.inRoom() ? "Room " + client.roomName() : std::string();
}

void OnlineRoomManager::ConfirmPlayerName() {
  if (InputField* input = playerName.get()) SetPlayerName(input->text());
}

void OnlineRoomManager::SetPlayerName(std::string name) {
  // Finding no character other than a space or tab covers the empty name as well.
  if (name.find_first_not_of(" \t") == std::string::npos) {
    Log::Warning("Type a name first: the other players see your car by it");
    return;
  }
  Client().SetNickName(name);
  // Set before Spawn is called. If the link is down at this moment Spawn refuses, and the next
  // OnJoinedRoom sees named_ and spawns the car then.
  named_ = true;
  ShowNameEntry(false);
  if (GameObject* c = chat.get()) c->SetActive(true);
  if (GameObject* b = startButton.get()) b->SetActive(true);
  if (GameObject* canvas = engine().Find(online::kDrivingCanvas))
    if (auto* spawner = canvas->GetComponent<OnlineSpawner>()) spawner->Spawn();
  if (GameObject* overlay = engine().Find(online::kOverlayPanelName)) overlay->SetActive(false);
}

}  // namespace pl
