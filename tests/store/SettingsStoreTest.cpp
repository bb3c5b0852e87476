/*
 * Checks the behaviour that settings stores have in common, by running the same tests on three
 * setups. Each test writes through Store(), calls Settle(), and then reads back. Settle() closes
 * and opens the file again in the reopened setup and does nothing in the other two, so one test
 * body covers both values held in memory and values loaded from disk.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "support/TempDir.h"
#include "platform/store/MemoryStore.h"
#include "platform/store/SqliteStore.h"

namespace pl {
namespace {

enum class Backend { Memory, Sqlite, SqliteReopened };

// gtest appends this to the test name, so the names must be distinct and made of letters, digits
// or underscores.
std::string BackendName(const testing::TestParamInfo<Backend>& info) {
  switch (info.param) {
    case Backend::Memory:
      return "Memory";
    case Backend::Sqlite:
      return "Sqlite";
    case Backend::SqliteReopened:
      return "SqliteReopened";
  }
  return "";
}

// Every behaviour is checked on the memory store, on the file store's memory, and on what
// the file store reads back after closing and opening the file again.
class SettingsStoreTest : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam() == Backend::Memory) {
      store_ = std::make_unique<MemoryStore>();
    } else {
      Reopen();
    }
  }

  void Reopen() {
    // The old store must be closed first: a file that is still open is refused to a second store,
    // even in the same process. Nothing here calls Flush, so the reopened setup also relies on
    // closing to save what was written.
    store_.reset();
    std::string error;
    store_ = SqliteStore::Open(dir_.Path() / "progress.db", &error);
    ASSERT_TRUE(store_) << error;
  }

  // Call after writing, before checking.
  void Settle() {
    if (GetParam() == Backend::SqliteReopened) Reopen();
  }

  SettingsStore& Store() { return *store_; }

  // Declared before the store, so it is destroyed after it and the file is closed while its folder
  // is still held.
  test::TempDir dir_;
  std::unique_ptr<SettingsStore> store_;
};

TEST_P(SettingsStoreTest, MissingKeysReadAsDefaults) {
  // An unrelated key keeps the store from being empty, so the lookups miss among real data.
  Store().SetInt("other", 3);
  Settle();
  EXPECT_EQ(Store().GetInt("missing"), 0);
  EXPECT_EQ(Store().GetFloat("missing"), 0.0f);
  EXPECT_EQ(Store().GetString("missing"), "");
  EXPECT_FALSE(Store().HasKey("missing"));
}

TEST_P(SettingsStoreTest, WrittenDefaultValuesArePresent) {
  Store().SetInt("userConsent", 0);
  Store().SetFloat("km", 0.0f);
  Store().SetString("empty", "");
  Settle();
  // The getters return the same 0 or empty string for a missing key, so only HasKey can tell a
  // stored default from no value.
  EXPECT_TRUE(Store().HasKey("userConsent"));
  EXPECT_TRUE(Store().HasKey("km"));
  EXPECT_TRUE(Store().HasKey("empty"));
}

TEST_P(SettingsStoreTest, ReadWithAnotherTypeGivesThatTypesDefault) {
  Store().SetInt("i", 7);
  Store().SetFloat("f", 2.5f);
  Store().SetString("s", "12");
  Settle();
  EXPECT_EQ(Store().GetInt("i"), 7);
  EXPECT_EQ(Store().GetFloat("i"), 0.0f);
  EXPECT_EQ(Store().GetString("i"), "");
  EXPECT_EQ(Store().GetFloat("f"), 2.5f);
  EXPECT_EQ(Store().GetInt("f"), 0);
  EXPECT_EQ(Store().GetString("s"), "12");
  // No conversion takes place: the string "12" reads as the int 0, not 12.
  EXPECT_EQ(Store().GetInt("s"), 0);
}

TEST_P(SettingsStoreTest, WriteReplacesValueAndType) {
  Store().SetInt("k", 1);
  Store().SetInt("k", 2);
  Settle();
  EXPECT_EQ(Store().GetInt("k"), 2);
  Store().SetString("k", "text");
  Settle();
  EXPECT_EQ(Store().GetInt("k"), 0);
  EXPECT_EQ(Store().GetString("k"), "text");
  Store().SetFloat("k", 0.5f);
  Settle();
  using E = SettingsStore::Entry;
  using T = SettingsStore::Type;
  // Comparing the whole list shows that the int and the string left no entry of their own behind
  // when the type changed.
  EXPECT_EQ(Store().All(), (std::vector<E>{{"k", T::Float, 0.5f}}));
}

TEST_P(SettingsStoreTest, AllListsEveryKeySortedWithItsType) {
  Store().SetString("last_rewarded", "2024-01-01");
  Store().SetInt("bought_car_10", 1);
  Store().SetFloat("km", 1.25f);
  Store().SetInt("bought_car_2", 0);
  Settle();
  using E = SettingsStore::Entry;
  using T = SettingsStore::Type;
  // Keys are ordered as text, not by number: bought_car_10 comes before bought_car_2 because '1'
  // sorts before '2'.
  EXPECT_EQ(Store().All(),
            (std::vector<E>{{"bought_car_10", T::Int, 1},
                            {"bought_car_2", T::Int, 0},
                            {"km", T::Float, 1.25f},
                            {"last_rewarded", T::String, std::string("2024-01-01")}}));
}

TEST_P(SettingsStoreTest, ExtremeValuesKeepEveryBit) {
  const float floats[] = {0.1f,
                          -0.0f,
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  // The explicit length 3 keeps the zero byte and the b after it; a plain literal would end at the
  // zero.
  const std::string strings[] = {"h\xC3\xA9llo \xE2\x9C\x93", std::string("a\0b", 3),
                                 "\xFF\xFE not UTF-8", std::string(10000, 'x')};
  for (int i = 0; i < 6; ++i) Store().SetFloat("f" + std::to_string(i), floats[i]);
  for (int i = 0; i < 4; ++i) Store().SetString("s" + std::to_string(i), strings[i]);
  Store().SetInt("min", std::numeric_limits<int>::min());
  Store().SetInt("max", std::numeric_limits<int>::max());
  Settle();
  for (int i = 0; i < 6; ++i) {
    // The bits are compared because == would not do: NaN is unequal to itself, and -0.0f equals
    // 0.0f, so a lost sign would go unnoticed.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(Store().GetFloat("f" + std::to_string(i))),
              std::bit_cast<std::uint32_t>(floats[i]))
        << floats[i];
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Store().GetString("s" + std::to_string(i)), strings[i]);
  EXPECT_EQ(Store().GetInt("min"), std::numeric_limits<int>::min());
  EXPECT_EQ(Store().GetInt("max"), std::numeric_limits<int>::max());
}

INSTANTIATE_TEST_SUITE_P(Backends, SettingsStoreTest,
                         testing::Values(Backend::Memory, Backend::Sqlite, Backend::SqliteReopened),
                         BackendName);

}  // namespace
}  // namespace pl
