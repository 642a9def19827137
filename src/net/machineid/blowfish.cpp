#include "net/machineid/blowfish.h"

#include <iterator>

#include "net/machineid/pi_words.h"

namespace {

constexpr size_t kRounds = 16;
constexpr size_t kSubkeyCount = kRounds + 2;
constexpr size_t kBoxSize = 256;
static_assert(std::size(kPiWords) == kSubkeyCount + 4 * kBoxSize);

void ForEachBlock(KivBasByteView input, uint8_t* output, auto transform) {
  for (size_t offset = 0; offset < input.Size(); offset += KivFmwBlowfish::kBlockSize) {
    const KivBasByteView block = input.Mid(offset, KivFmwBlowfish::kBlockSize);
    uint32_t halves[2] = {};
    KivBasMoveBytes(halves, block.Data(), block.Size());
    transform(halves[0], halves[1]);
    KivBasMoveBytes(output + offset, halves, sizeof halves);
  }
}

}  // namespace

KivBasResult KivFmwBlowfish::SetKey(KivBasByteView key) {
  if (key.IsEmpty()) return BAS_E_INVALIDARG;
  KIV_TRY(schedule_.Assign(kPiWords, std::size(kPiWords)));
  for (size_t byte = 0; byte < kSubkeyCount * 4; ++byte)
    schedule_[byte / 4] ^= uint32_t{key[byte % key.Size()]} << (24 - byte % 4 * 8);

  uint32_t left = 0;
  uint32_t right = 0;
  for (size_t index = 0; index < schedule_.Size(); index += 2) {
    EncryptBlock(left, right);
    schedule_[index] = left;
    schedule_[index + 1] = right;
  }
  return BAS_OK;
}

uint32_t KivFmwBlowfish::Scramble(uint32_t half) const {
  const auto box = [&](size_t number) {
    return schedule_[kSubkeyCount + number * kBoxSize + static_cast<uint8_t>(half >> (24 - number * 8))];
  };
  return ((box(0) + box(1)) ^ box(2)) + box(3);
}

void KivFmwBlowfish::EncryptBlock(uint32_t& left, uint32_t& right) const {
  for (size_t round = 0; round < kRounds; ++round) {
    left ^= schedule_[round];
    right ^= Scramble(left);
    std::swap(left, right);
  }
  std::swap(left, right);
  right ^= schedule_[kRounds];
  left ^= schedule_[kRounds + 1];
}

void KivFmwBlowfish::DecryptBlock(uint32_t& left, uint32_t& right) const {
  left ^= schedule_[kRounds + 1];
  right ^= schedule_[kRounds];
  std::swap(left, right);
  for (size_t round = kRounds; round-- > 0;) {
    std::swap(left, right);
    right ^= Scramble(left);
    left ^= schedule_[round];
  }
}

void KivFmwBlowfish::EncryptBuffer(KivBasByteView input, uint8_t* output) const {
  ForEachBlock(input, output, [this](uint32_t& left, uint32_t& right) { EncryptBlock(left, right); });
}

void KivFmwBlowfish::DecryptBuffer(KivBasByteView input, uint8_t* output) const {
  ForEachBlock(input, output, [this](uint32_t& left, uint32_t& right) { DecryptBlock(left, right); });
}

KivBasResult KivFmwBlowfishTransform::Transform(KivBasByteView input, KivBasByteVector& output) {
  return input.Size() % BlockSize() == 0 ? TransformFinal(input, output) : BAS_E_INVALIDARG;
}

KivBasResult KivFmwBlowfishTransform::TransformFinal(KivBasByteView input, KivBasByteVector& output) {
  if (!blowfish_.HasKey()) return BAS_E_NOT_INITIALIZED;
  KIV_TRY(output.Resize((input.Size() + BlockSize() - 1) / BlockSize() * BlockSize()));
  (blowfish_.*direction_)(input, output.Data());
  return BAS_OK;
}
