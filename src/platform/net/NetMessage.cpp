#include "platform/net/NetMessage.h"

#include <cstring>

#include <string_view>

#include "platform/net/internal/ByteWriter.h"

namespace pl {
namespace {

using net_detail::ByteReader;
using net_detail::ByteWriter;
using L = NetLimits;

// These numbers are on the wire, so an existing one can't change without breaking the packet
// layout.
enum PropTag : uint8_t { kPropInt = 1, kPropBool = 2, kPropText = 3 };

// Gives a view into s, not a copy, so s must live until the view has been written. The limit
// counts bytes, not characters.
std::string_view Cut(const std::string& s, size_t limit) {
  return std::string_view(s).substr(0, std::min(s.size(), limit));
}

void WriteProps(ByteWriter& w, const RoomProperties& props) {
  // The count goes out before the entries, so the loop must write exactly n of them. With 20
  // properties the first 16 in key order are sent and the rest left out.
  size_t n = std::min(props.size(), L::kMaxProperties);
  w.U8(static_cast<uint8_t>(n));
  size_t i = 0;
  for (const auto& [key, value] : props) {
    if (i++ == n) break;
    w.Str(Cut(key, L::kMaxPropertyKeyLength));
    if (auto* v = std::get_if<int32_t>(&value)) {
      w.U8(kPropInt);
      w.I32(*v);
    } else if (auto* b = std::get_if<bool>(&value)) {
      w.U8(kPropBool);
      w.U8(*b ? 1 : 0);
    } else {
      w.U8(kPropText);
      w.Str(Cut(std::get<std::string>(value), L::kMaxPropertyTextLength));
    }
  }
}

RoomProperties ReadProps(ByteReader& r) {
  RoomProperties props;
  uint8_t n = r.U8();
  if (n > L::kMaxProperties) r.Fail();
  // Testing the reader on each round ends the loop at the first bad entry, whatever count the
  // packet claims.
  for (int i = 0; i < n && r.ok(); ++i) {
    std::string key = r.Str(L::kMaxPropertyKeyLength);
    uint8_t tag = r.U8();
    PropertyValue value;
    if (tag == kPropInt) value = r.I32();
    else if (tag == kPropBool) {
      uint8_t b = r.U8();
      // Only 0 and 1 are accepted, so a bool has just one valid encoding.
      if (b > 1) r.Fail();
      value = b == 1;
    } else if (tag == kPropText) value = r.Str(L::kMaxPropertyTextLength);
    else r.Fail();
    // Keys come in ascending order, as the encoder writes them; a key twice breaks the order.
    if (!props.empty() && !(props.rbegin()->first < key)) r.Fail();
    // Keys arrive in ascending order, so the end is the right place to insert and no search is
    // needed.
    props.emplace_hint(props.end(), std::move(key), std::move(value));
  }
  return props;
}

// The lobby key list has its own count and is limited separately from the properties; nothing here
// checks that a listed key is also a property.
void WriteOptions(ByteWriter& w, const RoomOptions& o) {
  w.I32(o.maxPlayers);
  WriteProps(w, o.customRoomProperties);
  size_t n = std::min(o.customRoomPropertiesForLobby.size(), L::kMaxProperties);
  w.U8(static_cast<uint8_t>(n));
  for (size_t i = 0; i < n; ++i) w.Str(Cut(o.customRoomPropertiesForLobby[i], L::kMaxPropertyKeyLength));
  // Bit 0 is open and bit 1 visible: a room that is open but hidden gives 1, one that is both
  // gives 3.
  w.U8(static_cast<uint8_t>((o.isOpen ? 1 : 0) | (o.isVisible ? 2 : 0)));
}

RoomOptions ReadOptions(ByteReader& r) {
  RoomOptions o;
  o.maxPlayers = r.I32();
  o.customRoomProperties = ReadProps(r);
  uint8_t n = r.U8();
  if (n > L::kMaxProperties) r.Fail();
  // Unlike property keys, these may come in any order and repeat.
  for (int i = 0; i < n && r.ok(); ++i) o.customRoomPropertiesForLobby.push_back(r.Str(L::kMaxPropertyKeyLength));
  uint8_t flags = r.U8();
  // Unknown bits are refused instead of ignored, so a third flag would make this decoder reject
  // the packet.
  if (flags > 3) r.Fail();
  o.isOpen = flags & 1;
  o.isVisible = flags & 2;
  return o;
}

struct Writer {
  ByteWriter& w;
  void operator()(const msg::Hello& m) {
    w.U8(m.protocol);
    w.Str(Cut(m.gameVersion, L::kMaxVersionLength));
    w.Str(Cut(m.nickName, L::kMaxNameLength));
  }
  void operator()(const msg::Welcome&) {}
  void operator()(const msg::JoinLobby&) {}
  void operator()(const msg::LobbyJoined&) {}
  void operator()(const msg::JoinRandom& m) {
    WriteProps(w, m.expected);
    w.I32(m.maxPlayers);
  }
  void operator()(const msg::CreateRoom& m) {
    w.Str(Cut(m.name, L::kMaxRoomNameLength));
    WriteOptions(w, m.options);
  }
  void operator()(const msg::JoinFailed& m) {
    w.U8(static_cast<uint8_t>(m.op));
    w.I32(m.code);
    w.Str(Cut(m.message, L::kMaxMessageTextLength));
  }
  void operator()(const msg::RoomJoined& m) {
    w.Str(Cut(m.name, L::kMaxRoomNameLength));
    WriteOptions(w, m.options);
    w.I32(m.actor);
    size_t n = std::min(m.players.size(), L::kMaxPlayersListed);
    w.U8(static_cast<uint8_t>(n));
    for (size_t i = 0; i < n; ++i) {
      w.I32(m.players[i].actorNumber);
      w.Str(Cut(m.players[i].nickName, L::kMaxNameLength));
    }
  }
  void operator()(const msg::LeaveRoom&) {}
  void operator()(const msg::RoomLeft&) {}
  void operator()(const msg::PlayerJoined& m) {
    w.I32(m.actor);
    w.Str(Cut(m.nickName, L::kMaxNameLength));
  }
  void operator()(const msg::PlayerLeft& m) { w.I32(m.actor); }
  void operator()(const msg::SetName& m) {
    w.I32(m.actor);
    w.Str(Cut(m.nickName, L::kMaxNameLength));
  }
  void operator()(const msg::Instantiate& m) {
    w.I32(m.actor);
    w.I32(m.viewId);
    w.Str(Cut(m.prefab, L::kMaxPrefabPathLength));
    w.V3(m.position);
    w.Q(m.rotation);
    w.U8(m.group);
  }
  void operator()(const msg::Destroy& m) {
    w.I32(m.actor);
    w.I32(m.viewId);
  }
  void operator()(const msg::State& m) {
    w.I32(m.actor);
    w.I32(m.viewId);
    if (m.payload.size() > L::kMaxStatePayload)
      w.Bytes(std::vector<uint8_t>(m.payload.begin(), m.payload.begin() + L::kMaxStatePayload));
    else
      w.Bytes(m.payload);
  }
  void operator()(const msg::ClientFeatures& m) { w.U32(m.bits); }
  void operator()(const msg::Redirect& m) {
    w.Str(Cut(m.address, L::kMaxAddressLength));
    w.Str(Cut(m.roomId, L::kMaxRoomIdLength));
    w.Str(Cut(m.token, L::kMaxTokenLength));
  }
  void operator()(const msg::JoinRoom& m) {
    w.Str(Cut(m.roomId, L::kMaxRoomIdLength));
    w.Str(Cut(m.token, L::kMaxTokenLength));
  }
  void operator()(const msg::RoomIdentity& m) { w.Str(Cut(m.roomId, L::kMaxRoomIdLength)); }
  void operator()(const msg::ServerClosing& m) { w.Str(Cut(m.message, L::kMaxMessageTextLength)); }
  void operator()(const msg::ServerFeatures& m) { w.U32(m.bits); }
  void operator()(const msg::PackedState& m) {
    w.U16(m.ackTick);
    w.U32(m.ackMask);
    if (m.entry.size() > L::kMaxPackedEntry) w.Bytes({});
    else w.Bytes(m.entry);
  }
  void operator()(const msg::Snapshots& m) {
    w.U16(m.tick);
    w.U16(m.sentAt);
    w.U8(m.part);
    w.U8(m.parts);
    if (m.entries.size() > L::kMaxSnapshotBytes) w.Bytes({});
    else w.Bytes(m.entries);
  }
  void operator()(const msg::SnapshotAck& m) {
    w.U16(m.tick);
    w.U32(m.mask);
  }
  void operator()(const msg::JoinCode& m) { w.Str(Cut(m.code, L::kMaxRoomNameLength)); }
  void operator()(const msg::DatagramKey& m) {
    w.U32(static_cast<uint32_t>(m.key));
    w.U32(static_cast<uint32_t>(m.key >> 32));
  }
  void operator()(const msg::TickRate& m) { w.U8(m.ticksPerSecond); }
  void operator()(const msg::RejoinToken& m) {
    w.Str(Cut(m.roomId, L::kMaxRoomIdLength));
    w.Str(Cut(m.token, L::kMaxTokenLength));
  }
};

// The default index stands here because the definition below may not repeat it.
template <size_t I = 0>
std::optional<NetMessage> ReadBody(uint8_t kind, ByteReader& r);

NetMessage Read(msg::Hello, ByteReader& r) {
  msg::Hello m;
  m.protocol = r.U8();
  m.gameVersion = r.Str(L::kMaxVersionLength);
  m.nickName = r.Str(L::kMaxNameLength);
  return m;
}
NetMessage Read(msg::Welcome m, ByteReader&) { return m; }
NetMessage Read(msg::JoinLobby m, ByteReader&) { return m; }
NetMessage Read(msg::LobbyJoined m, ByteReader&) { return m; }
NetMessage Read(msg::JoinRandom, ByteReader& r) {
  msg::JoinRandom m;
  m.expected = ReadProps(r);
  m.maxPlayers = r.I32();
  return m;
}
NetMessage Read(msg::CreateRoom, ByteReader& r) {
  msg::CreateRoom m;
  m.name = r.Str(L::kMaxRoomNameLength);
  m.options = ReadOptions(r);
  return m;
}
NetMessage Read(msg::JoinFailed, ByteReader& r) {
  msg::JoinFailed m;
  uint8_t op = r.U8();
  if (op > 3) r.Fail();
  m.op = static_cast<msg::JoinFailed::Op>(op);
  m.code = r.I32();
  m.message = r.Str(L::kMaxMessageTextLength);
  return m;
}
NetMessage Read(msg::RoomJoined, ByteReader& r) {
  msg::RoomJoined m;
  m.name = r.Str(L::kMaxRoomNameLength);
  m.options = ReadOptions(r);
  m.actor = r.I32();
  uint8_t n = r.U8();
  if (n > L::kMaxPlayersListed) r.Fail();
  for (int i = 0; i < n && r.ok(); ++i) {
    NetPlayer p;
    p.actorNumber = r.I32();
    p.nickName = r.Str(L::kMaxNameLength);
    m.players.push_back(std::move(p));
  }
  return m;
}
NetMessage Read(msg::LeaveRoom m, ByteReader&) { return m; }
NetMessage Read(msg::RoomLeft m, ByteReader&) { return m; }
NetMessage Read(msg::PlayerJoined, ByteReader& r) {
  msg::PlayerJoined m;
  m.actor = r.I32();
  m.nickName = r.Str(L::kMaxNameLength);
  return m;
}
NetMessage Read(msg::PlayerLeft, ByteReader& r) {
  msg::PlayerLeft m;
  m.actor = r.I32();
  return m;
}
NetMessage Read(msg::SetName, ByteReader& r) {
  msg::SetName m;
  m.actor = r.I32();
  m.nickName = r.Str(L::kMaxNameLength);
  return m;
}
NetMessage Read(msg::Instantiate, ByteReader& r) {
  msg::Instantiate m;
  m.actor = r.I32();
  m.viewId = r.I32();
  m.prefab = r.Str(L::kMaxPrefabPathLength);
  m.position = r.V3();
  m.rotation = r.Q();
  m.group = r.U8();
  return m;
}
NetMessage Read(msg::Destroy, ByteReader& r) {
  msg::Destroy m;
  m.actor = r.I32();
  m.viewId = r.I32();
  return m;
}
NetMessage Read(msg::State, ByteReader& r) {
  msg::State m;
  m.actor = r.I32();
  m.viewId = r.I32();
  m.payload = r.Bytes(L::kMaxStatePayload);
  return m;
}
NetMessage Read(msg::ClientFeatures, ByteReader& r) { return msg::ClientFeatures{r.U32()}; }
NetMessage Read(msg::Redirect, ByteReader& r) {
  msg::Redirect m;
  m.address = r.Str(L::kMaxAddressLength);
  m.roomId = r.Str(L::kMaxRoomIdLength);
  m.token = r.Str(L::kMaxTokenLength);
  return m;
}
NetMessage Read(msg::JoinRoom, ByteReader& r) {
  msg::JoinRoom m;
  m.roomId = r.Str(L::kMaxRoomIdLength);
  m.token = r.Str(L::kMaxTokenLength);
  return m;
}
NetMessage Read(msg::RoomIdentity, ByteReader& r) { return msg::RoomIdentity{r.Str(L::kMaxRoomIdLength)}; }
NetMessage Read(msg::ServerClosing, ByteReader& r) { return msg::ServerClosing{r.Str(L::kMaxMessageTextLength)}; }
NetMessage Read(msg::ServerFeatures, ByteReader& r) { return msg::ServerFeatures{r.U32()}; }
NetMessage Read(msg::PackedState, ByteReader& r) {
  msg::PackedState m;
  m.ackTick = r.U16();
  m.ackMask = r.U32();
  m.entry = r.Bytes(L::kMaxPackedEntry);
  return m;
}
NetMessage Read(msg::Snapshots, ByteReader& r) {
  msg::Snapshots m;
  m.tick = r.U16();
  m.sentAt = r.U16();
  m.part = r.U8();
  m.parts = r.U8();
  if (m.parts == 0 || m.part >= m.parts) r.Fail();
  m.entries = r.Bytes(L::kMaxSnapshotBytes);
  return m;
}
NetMessage Read(msg::SnapshotAck, ByteReader& r) {
  msg::SnapshotAck m;
  m.tick = r.U16();
  m.mask = r.U32();
  return m;
}

NetMessage Read(msg::DatagramKey, ByteReader& r) {
  uint64_t low = r.U32();
  uint64_t high = r.U32();
  return msg::DatagramKey{low | high << 32};
}
NetMessage Read(msg::TickRate, ByteReader& r) {
  msg::TickRate m{r.U8()};
  if (m.ticksPerSecond == 0) r.Fail();
  return m;
}
NetMessage Read(msg::JoinCode, ByteReader& r) { return msg::JoinCode{r.Str(L::kMaxRoomNameLength)}; }
NetMessage Read(msg::RejoinToken, ByteReader& r) {
  msg::RejoinToken m;
  m.roomId = r.Str(L::kMaxRoomIdLength);
  m.token = r.Str(L::kMaxTokenLength);
  return m;
}

// Steps through the variant at compile-time indices until one matches the kind: 1 stops at index
// 0, Hello, and 25 at index 24, SnapshotAck. Kind 0 and those above 25 run off the end and give
// nullopt, the only way this returns no message.
template <size_t I>
std::optional<NetMessage> ReadBody(uint8_t kind, ByteReader& r) {
  // Has to be if constexpr: one past the last alternative there is no type to name, so the other
  // branch must not be compiled.
  if constexpr (I == std::variant_size_v<NetMessage>) {
    return std::nullopt;
  } else {
    if (kind == I + 1) return Read(std::variant_alternative_t<I, NetMessage>{}, r);
    return ReadBody<I + 1>(kind, r);
  }
}

constexpr const char* kNames[] = {"Hello",    "Welcome",   "JoinLobby",    "LobbyJoined", "JoinRandom", "CreateRoom",
                                  "JoinFailed", "RoomJoined", "LeaveRoom",  "RoomLeft",    "PlayerJoined",
                                  "PlayerLeft", "SetName",   "Instantiate", "Destroy",     "State",       "ClientFeatures",
                                  "Redirect",   "JoinRoom",  "RoomIdentity", "ServerClosing", "ServerFeatures", "PackedState",
                                  "Snapshots",  "SnapshotAck", "RejoinToken", "JoinCode", "DatagramKey", "TickRate"};
// Catches a missing or extra name, but not two names in the wrong order.
static_assert(std::size(kNames) == std::variant_size_v<NetMessage>, "name every message");

}  // namespace

std::vector<uint8_t> EncodeMessage(const NetMessage& message) {
  std::vector<uint8_t> out;
  ByteWriter w(out);
  // Adding 1 keeps 0 from being a valid kind, so a packet that starts with a zero byte is refused.
  w.U8(static_cast<uint8_t>(message.index() + 1));
  std::visit(Writer{w}, message);
  return out;
}

// Leaves error untouched on success, and accepts a null error. The bytes are only read during the
// call, after both size checks have passed.
std::optional<NetMessage> DecodeMessage(const uint8_t* data, size_t size, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<NetMessage> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (size == 0) return fail("empty packet");
  if (size > L::kMaxPacketBytes) return fail("packet over the size limit");
  ByteReader r(data, size);
  uint8_t kind = r.U8();
  auto message = ReadBody(kind, r);
  if (!message) return fail("unknown message kind");
  // Comes before the check for leftover bytes, because a list loop that stops at a bad entry can
  // leave bytes unread and the bad field is the real cause.
  if (!r.ok()) return fail("truncated or over-long field");
  // A Welcome packet of two bytes ends up here: its kind is known and nothing failed, but one byte
  // is left over.
  if (!r.atEnd()) return fail("bytes after the message");
  return message;
}

bool ReadPackedState(const uint8_t* data, size_t size, PackedStateView* out) {
  static const auto kind = static_cast<uint8_t>(NetMessage(std::in_place_type<msg::PackedState>).index() + 1);
  // The kind, tick, mask and the entry's length, then the entry to the end.
  constexpr size_t kHead = 1 + 2 + 4 + 2;
  if (size < kHead || size > L::kMaxPacketBytes || data[0] != kind) return false;
  ByteReader r(data + 1, size - 1);
  out->ackTick = r.U16();
  out->ackMask = r.U32();
  size_t n = r.U16();
  if (n > L::kMaxPackedEntry || size - kHead != n) return false;
  out->entry = data + kHead;
  out->entrySize = n;
  return true;
}

void AppendMessage(std::vector<uint8_t>& out, const msg::Snapshots& m) {
  ByteWriter w(out);
  w.U8(static_cast<uint8_t>(NetMessage(std::in_place_type<msg::Snapshots>).index() + 1));
  Writer{w}(m);
}

// The result points to a string literal, so it stays valid after the message is gone and must not
// be freed.
const char* MessageName(const NetMessage& message) { return kNames[message.index()]; }

namespace {
constexpr uint8_t kDatagramMagic[4] = {'P', 'L', 'S', 'D'};
}  // namespace

void WriteDatagramPrefix(std::vector<uint8_t>& out, uint64_t key) {
  out.insert(out.end(), kDatagramMagic, kDatagramMagic + 4);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(key >> (8 * i)));
}

std::optional<uint64_t> ReadDatagramPrefix(const uint8_t* data, size_t size) {
  if (size < kDatagramPrefixBytes || std::memcmp(data, kDatagramMagic, 4) != 0) return std::nullopt;
  uint64_t key = 0;
  for (int i = 0; i < 8; ++i) key |= static_cast<uint64_t>(data[4 + i]) << (8 * i);
  return key;
}

}  // namespace pl
