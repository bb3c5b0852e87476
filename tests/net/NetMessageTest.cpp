#include "platform/net/NetMessage.h"

#include <gtest/gtest.h>

namespace pl {
namespace {

// One of every message, with every field away from its default.
std::vector<NetMessage> OneOfEach() {
  RoomOptions options;
  options.maxPlayers = 10;
  options.customRoomProperties = {{"levelIndex", int32_t{1}}, {"night", true}, {"map", std::string("city")}};
  options.customRoomPropertiesForLobby = {"levelIndex"};
  options.isVisible = false;
  return {
      msg::Hello{kRoomProtocolVersion, "online-1", "Ana"},
      msg::Welcome{},
      msg::JoinLobby{},
      msg::LobbyJoined{},
      msg::JoinRandom{{{"levelIndex", int32_t{1}}}, 10},
      msg::CreateRoom{"1500", options},
      msg::JoinFailed{msg::JoinFailed::Op::CreateRoom, static_cast<int32_t>(JoinError::RoomExists), "exists"},
      msg::RoomJoined{"1500", options, 2, {NetPlayer{1, "Ana", false}, NetPlayer{2, "Bo", false}}},
      msg::LeaveRoom{},
      msg::RoomLeft{},
      msg::PlayerJoined{3, "Cy"},
      msg::PlayerLeft{3},
      msg::SetName{2, "Bob"},
      msg::Instantiate{2, 2001, "NetworkedVehicles/Car", Vec3(1, 2, 3), Quat(0.5f, 0.5f, 0.5f, 0.5f), 4},
      msg::Destroy{2, 2001},
      msg::State{2, 2001, {1, 1, 2, 7, 0, 0, 0}},
      msg::ClientFeatures{msg::ClientFeatures::kRedirects | msg::ClientFeatures::kRoomIds},
      msg::Redirect{"10.0.0.2:47800", "r-5f3a", "t-91c0"},
      msg::JoinRoom{"r-5f3a", "t-91c0"},
      msg::RoomIdentity{"r-5f3a"},
      msg::ServerClosing{"The host has left"},
      msg::ServerFeatures{msg::ClientFeatures::kSnapshots},
      msg::PackedState{7, 0x5, {3, 4, 5}},
      msg::Snapshots{9, 1234, 1, 2, {8, 9}},
      msg::SnapshotAck{9, 0x80000001},
      msg::RejoinToken{"r-5f3a", "t-77aa"},
      msg::JoinCode{"1500"},
      msg::DatagramKey{0x0123456789abcdefull},
      msg::TickRate{20},
  };
}

TEST(NetMessageTest, EveryMessageSurvivesTheWire) {
  auto all = OneOfEach();
  // Fails when a message type is added to the variant without a sample here.
  ASSERT_EQ(all.size(), std::variant_size_v<NetMessage>);
  for (const NetMessage& m : all) {
    auto bytes = EncodeMessage(m);
    std::string why;
    auto back = DecodeMessage(bytes, &why);
    ASSERT_TRUE(back) << MessageName(m) << ": " << why;
    EXPECT_EQ(back->index(), m.index());
    // Comparing the bytes covers every encoded field without needing equality on the message
    // types.
    EXPECT_EQ(EncodeMessage(*back), bytes) << MessageName(m);
  }
  // A field that the encoder forgot would be missing from both encodings and go unnoticed above,
  // so some fields are checked directly.
  auto joined = std::get<msg::RoomJoined>(*DecodeMessage(EncodeMessage(all[7])));
  EXPECT_EQ(joined.options.customRoomProperties.at("map"), PropertyValue(std::string("city")));
  EXPECT_FALSE(joined.options.isVisible);
  EXPECT_EQ(joined.players[1].nickName, "Bo");
  auto made = std::get<msg::Instantiate>(*DecodeMessage(EncodeMessage(all[13])));
  EXPECT_EQ(made.position, Vec3(1, 2, 3));
  EXPECT_EQ(made.rotation, Quat(0.5f, 0.5f, 0.5f, 0.5f));
}

TEST(NetMessageTest, EveryCutAndEveryExtraByteIsRefused) {
  for (const NetMessage& m : OneOfEach()) {
    auto bytes = EncodeMessage(m);
    // Starts with the empty packet and stops one byte short of the whole, so a cut inside any
    // field is tried.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
      EXPECT_FALSE(DecodeMessage(bytes.data(), cut)) << MessageName(m) << " cut to " << cut;
    // A decoder that stops after the last field would accept this; the packet must be used up
    // exactly.
    bytes.push_back(0);
    EXPECT_FALSE(DecodeMessage(bytes)) << MessageName(m) << " with a byte more";
  }
}

TEST(NetMessageTest, FieldsPastTheLimitsAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Builds a Hello by hand: kind, version, the one-letter string "v" with its two-byte length,
  // then the name. A length of 33 is written as 33, 0 and followed by 33 letters.
  auto hello = [](uint16_t nameLength) {
    std::vector<uint8_t> b{1, kRoomProtocolVersion, 1, 0, 'v', static_cast<uint8_t>(nameLength),
                           static_cast<uint8_t>(nameLength >> 8)};
    b.insert(b.end(), nameLength, 'x');
    return b;
  };
  std::vector<uint8_t> manyProps{5, 17};  // JoinRandom with 17 properties
  // Kind 5 and a count of two, then for each property a key length, the key, a type tag and a
  // four-byte value. The last four bytes are the field after the properties, so only the repeated
  // key is wrong.
  std::vector<uint8_t> twice{5, 2, 1, 0, 'k', 1, 1, 0, 0, 0, 1, 0, 'k', 1, 2, 0, 0, 0, 0, 0, 0, 0};
  // Same layout with "k" before "a": keys must come in ascending order.
  std::vector<uint8_t> outOfOrder{5, 2, 1, 0, 'k', 1, 1, 0, 0, 0, 1, 0, 'a', 1, 2, 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> badPropTag{5, 1, 1, 0, 'k', 9, 0, 0, 0, 0, 0, 0, 0, 0};
  // The length bytes 0x01, 0x04 mean 1 + 4 x 256 = 1025. The payload is added in full, so the
  // packet is refused for its size and not for being cut short.
  std::vector<uint8_t> bigState{16, 1, 0, 0, 0, 1, 0, 0, 0, 0x01, 0x04};  // 1025 payload bytes
  bigState.insert(bigState.end(), 1025, 0);
  std::vector<Case> cases = {
      {"a name over 32 bytes", hello(33)},
      {"properties over 16", manyProps},
      {"a property key twice", twice},
      {"property keys out of order", outOfOrder},
      {"an unknown property type", badPropTag},
      {"a state over 1024 bytes", bigState},
      {"an unknown kind", {0}},
      {"a kind past the last", {static_cast<uint8_t>(std::variant_size_v<NetMessage> + 1)}},
      {"a packet over the size limit", std::vector<uint8_t>(NetLimits::kMaxPacketBytes + 1, 2)},
  };
  // The longest allowed name passes, which shows that the hand-built layout is valid and that 33
  // fails on length alone.
  EXPECT_TRUE(DecodeMessage(hello(32)));
  for (const auto& c : cases) EXPECT_FALSE(DecodeMessage(c.bytes)) << c.what;
}

// The server reads car states in place; it must take exactly what decoding would, no more.
TEST(NetMessageTest, APackedStateReadInPlaceIsExactlyOneDecodingTakes) {
  std::vector<std::vector<uint8_t>> packets;
  for (const NetMessage& m : OneOfEach()) {
    auto bytes = EncodeMessage(m);
    for (size_t cut = 0; cut <= bytes.size(); ++cut) packets.emplace_back(bytes.begin(), bytes.begin() + cut);
    packets.push_back(bytes);
    packets.back().push_back(0);
  }
  for (size_t n : {size_t{0}, NetLimits::kMaxPackedEntry, NetLimits::kMaxPackedEntry + 1}) {
    std::vector<uint8_t> bytes{23, 1, 0, 2, 0, 0, 0, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)};
    bytes.insert(bytes.end(), n, 0xab);
    packets.push_back(bytes);
  }
  int taken = 0;
  for (const auto& bytes : packets) {
    auto decoded = DecodeMessage(bytes);
    auto* packed = decoded ? std::get_if<msg::PackedState>(&*decoded) : nullptr;
    PackedStateView view;
    ASSERT_EQ(ReadPackedState(bytes.data(), bytes.size(), &view), packed != nullptr) << bytes.size() << " bytes";
    if (!packed) continue;
    ++taken;
    EXPECT_EQ(view.ackTick, packed->ackTick);
    EXPECT_EQ(view.ackMask, packed->ackMask);
    EXPECT_EQ(std::vector<uint8_t>(view.entry, view.entry + view.entrySize), packed->entry);
  }
  EXPECT_EQ(taken, 3) << "the one of each, an empty entry and the longest";
}

// Without the cut, the receiver would refuse the whole message over one long name; here 40 letters
// go in and kMaxNameLength come out.
TEST(NetMessageTest, OverLongFieldsAreCutWhenSent) {
  auto bytes = EncodeMessage(msg::SetName{1, std::string(40, 'n')});
  auto back = DecodeMessage(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(std::get<msg::SetName>(*back).nickName, std::string(NetLimits::kMaxNameLength, 'n'));
}

}  // namespace
}  // namespace pl
