/*
 * Handles passwords and AES keys for encrypted 7z data. Passwords hands out candidates: first the
 * caller's text, then answers from a callback, skipping answers already rejected.
 * parse_aes_properties reads the AES coder's cost, salt and IV. derive_key hashes salt, password
 * and a round counter with SHA-256. KeyCache keeps up to 16 derived keys in a ring, keyed by
 * password, cost and salt. Keys joins the current password to a cache and enforces a cost limit.
 * Password copies and keys are wiped when dropped.
 */
#include "qvx/keys.h"

#include <algorithm>
#include <cstring>

#include "qvx/failure.h"
#include "qvx/sevenzip.h"
#include "qvx/wipe.h"

namespace qvx {

namespace {

// Counts every callback call, including empty or repeated answers, so a callback that keeps
// answering cannot loop forever.
constexpr int kMaxAsks = 8;
constexpr unsigned kMaxCyclesPower = 24;  // the most 7-Zip itself accepts
constexpr unsigned kNoHashing = 0x3F;

// Overwrites the characters before clearing so the password does not linger in the string's
// buffer.
void wipe(std::u16string& text) {
  if (!text.empty()) qvx::wipe(text.data(), text.size() * sizeof(char16_t));
  text.clear();
}

// The password as 7-Zip hashes it: UTF-16, low byte first.
std::vector<std::uint8_t> utf16le(const std::u16string& password) {
  // Example: 'A' (0x0041) becomes the bytes 0x41, 0x00.
  std::vector<std::uint8_t> bytes;
  bytes.reserve(password.size() * 2);
  for (char16_t c : password) {
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return bytes;
}

AesKey derive_key(const std::u16string& password, const AesProperties& properties) {
  AesKey key{};
  std::vector<std::uint8_t> password_bytes = utf16le(password);
  // Without hashing, the key is the salt followed by the password bytes, cut at 32 bytes and
  // zero-filled after them.
  if (properties.cycles_power == kNoHashing) {
    std::size_t at = 0;
    for (std::uint8_t b : properties.salt) key[at++] = b;
    for (std::size_t i = 0; i < password_bytes.size() && at < key.size(); ++i) key[at++] = password_bytes[i];
    qvx::wipe(password_bytes.data(), password_bytes.size());
    return key;
  }
  // salt + password + counter, repeated so that one SHA-256 update takes
  // many rounds at once.
  const std::size_t round_size = properties.salt.size() + password_bytes.size() + 8;
  const std::uint32_t rounds = std::uint32_t{1} << properties.cycles_power;
  // Example: cycles_power 19 gives 524288 rounds, done as 8192 updates of 64 rounds each; below 64
  // rounds a single update covers them all.
  const std::uint32_t unroll = rounds < 64 ? rounds : 64;
  std::vector<std::uint8_t> buffer(round_size * unroll);
  for (std::uint32_t u = 0; u < unroll; ++u) {
    std::uint8_t* round = buffer.data() + u * round_size;
    if (!properties.salt.empty()) std::memcpy(round, properties.salt.data(), properties.salt.size());
    if (!password_bytes.empty()) {
      std::memcpy(round + properties.salt.size(), password_bytes.data(), password_bytes.size());
    }
  }
  CSha256 sha;
  Sha256_Init(&sha);
  for (std::uint32_t first = 0; first < rounds; first += unroll) {
    for (std::uint32_t u = 0; u < unroll; ++u) {
      // The last 8 bytes of each round hold its round number, least significant byte first.
      std::uint8_t* counter = buffer.data() + u * round_size + round_size - 8;
      const std::uint64_t value = first + u;
      for (int b = 0; b < 8; ++b) counter[b] = static_cast<std::uint8_t>(value >> (8 * b));
    }
    Sha256_Update(&sha, buffer.data(), buffer.size());
  }
  Sha256_Final(&sha, key.data());
  qvx::wipe(buffer.data(), buffer.size());
  qvx::wipe(password_bytes.data(), password_bytes.size());
  qvx::wipe(&sha, sizeof sha);
  return key;
}

}  // namespace

Passwords::Passwords(std::u16string text, AskPassword ask) : text_(std::move(text)), ask_(std::move(ask)) {}

Passwords::~Passwords() {
  wipe(text_);
  wipe(current_);
  for (std::u16string& password : rejected_) wipe(password);
}

const std::u16string& Passwords::current() {
  if (!has_current_ && !take_next()) fail(QVX_ERROR_CANNOT_OPEN, "the archive needs a password");
  return current_;
}

bool Passwords::next() {
  // The rejected password is kept so take_next can skip the same answer from the callback.
  if (has_current_) rejected_.push_back(current_);
  wipe(current_);
  has_current_ = false;
  return take_next();
}

// The text is offered once, then the callback up to kMaxAsks times; once exhausted, every later
// call answers false without asking.
bool Passwords::take_next() {
  wipe(current_);
  has_current_ = false;
  if (exhausted_) return false;
  if (!text_offered_) {
    text_offered_ = true;
    if (!text_.empty()) {
      current_ = text_;
      has_current_ = true;
      return true;
    }
  }
  while (ask_ && asks_ < kMaxAsks) {
    ++asks_;
    std::u16string password;
    if (!ask_(password)) break;
    // An empty answer opens nothing, a rejected one neither: ask again.
    if (password.empty() || std::find(rejected_.begin(), rejected_.end(), password) != rejected_.end()) {
      wipe(password);
      continue;
    }
    current_ = std::move(password);
    has_current_ = true;
    return true;
  }
  exhausted_ = true;
  return false;
}

// The low six bits of the first byte give cycles_power. Its top two bits and the second byte's
// nibbles give salt and IV sizes. Example: 0x53 0x0F means cycles_power 19, salt 0, IV 1 + 15 =
// 16, so four bits keep the sizes at most 16.
AesProperties parse_aes_properties(std::span<const std::uint8_t> props) {
  AesProperties result;
  if (props.empty()) unsupported("AES coder without properties");
  const std::uint8_t b0 = props[0];
  result.cycles_power = b0 & 0x3F;
  if ((b0 & 0xC0) == 0) {
    if (props.size() != 1) unsupported("AES properties malformed");
  } else {
    if (props.size() < 2) unsupported("AES properties malformed");
    const std::uint8_t b1 = props[1];
    const std::size_t salt_size = ((b0 >> 7) & 1) + (b1 >> 4);
    const std::size_t iv_size = ((b0 >> 6) & 1) + (b1 & 0x0F);
    if (props.size() != 2 + salt_size + iv_size) unsupported("AES properties malformed");
    result.salt.assign(props.begin() + 2, props.begin() + 2 + static_cast<std::ptrdiff_t>(salt_size));
    for (std::size_t i = 0; i < iv_size; ++i) result.iv[i] = props[2 + salt_size + i];
  }
  // The no-hashing value is exempt because it costs nothing to derive.
  if (result.cycles_power > kMaxCyclesPower && result.cycles_power != kNoHashing) {
    unsupported("AES key derivation too costly");
  }
  return result;
}

void KeyCache::wipe_entry(Cached& cached) {
  wipe(cached.password);
  qvx::wipe(cached.key.data(), cached.key.size());
}

KeyCache::~KeyCache() {
  for (Cached& cached : entries_) wipe_entry(cached);
}

const KeyCache::Cached* KeyCache::find(const std::u16string& password, unsigned cycles_power,
                                       const std::vector<std::uint8_t>& salt) const {
  for (std::size_t i = 0; i < used_; ++i) {
    const Cached& cached = entries_[i];
    if (cached.password == password && cached.cycles_power == cycles_power && cached.salt == salt) return &cached;
  }
  return nullptr;
}

// Overwrites the slot at next_, wiping its old contents first; after 16 distinct keys the oldest
// is the one replaced.
const KeyCache::Cached& KeyCache::remember(const std::u16string& password, unsigned cycles_power,
                                           const std::vector<std::uint8_t>& salt, const AesKey& key) {
  Cached& slot = entries_[next_];
  wipe_entry(slot);
  slot.password = password;
  slot.cycles_power = cycles_power;
  slot.salt = salt;
  slot.key = key;
  next_ = (next_ + 1) % kSize;
  used_ = std::min(used_ + 1, kSize);
  return slot;
}

AesKey KeyCache::key_for(const std::u16string& password, const AesProperties& properties) {
  if (const Cached* known = find(password, properties.cycles_power, properties.salt)) return known->key;
  AesKey key = derive_key(password, properties);
  remember(password, properties.cycles_power, properties.salt, key);
  return key;
}

// Keys this cache already holds are skipped, so repeated calls add no duplicates.
void KeyCache::add_copies_of(const KeyCache& other) {
  for (std::size_t i = 0; i < other.used_; ++i) {
    const Cached& cached = other.entries_[i];
    if (find(cached.password, cached.cycles_power, cached.salt) == nullptr) {
      remember(cached.password, cached.cycles_power, cached.salt, cached.key);
    }
  }
}

AesKey Keys::key_for(const AesProperties& properties) {
  // Set before the checks and the password lookup, so even a failed request marks the data as
  // encrypted.
  used_ = true;
  // This limit is per Keys object and may be lower than the one parse_aes_properties applies.
  if (properties.cycles_power != kNoHashing && properties.cycles_power > max_cycles_power_) {
    unsupported("AES key derivation too costly");
  }
  return cache_.key_for(passwords_.current(), properties);
}

}  // namespace qvx
