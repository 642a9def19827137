#include <gtest/gtest.h>

#include "net/machineid/blowfish.h"
#include "net/machineid/cipher_stream.h"
#include "tests/support/results.h"
#include "tests/support/streams.h"

namespace {

using Mode = KivFmwCipherStream::Mode;

TEST(CipherStream, FinishPadsTheLastBlockAndAnyReaderGetsItBack) {
  KivFmwBlowfishCipher cipher;
  KivFmwBlowfishDecipher decipher;
  ASSERT_OK(cipher.SetKey(KivBasBytesOf("seven b")));
  ASSERT_OK(decipher.SetKey(KivBasBytesOf("seven b")));
  KivBasMemoryStream stored;
  KivFmwCipherStream writer(stored, cipher, Mode::kWrite);
  ASSERT_OK(writer.Write("01234", 5));
  ASSERT_OK(writer.Write("56789a", 6));
  EXPECT_EQ(stored.Size(), 8U);
  ASSERT_OK(writer.Finish());
  ASSERT_OK(writer.Finish());
  EXPECT_EQ(writer.Write("x", 1), BAS_E_INVALID_OPERATION);

  TricklingStream source(ContentOf(stored), 3);
  KivFmwCipherStream reader(source, decipher, Mode::kRead);
  KivBasMemoryStream plain;
  ASSERT_OK(BasStreamCopy(plain, reader, kToEnd));
  EXPECT_EQ(ContentOf(plain), std::string("0123456789a\0\0\0\0\0", 16));
}

TEST(Blowfish, RefusesWhatItCannotTransform) {
  KivFmwBlowfishCipher cipher;
  KivBasByteVector output;
  EXPECT_EQ(cipher.SetKey({}), BAS_E_INVALIDARG);
  EXPECT_EQ(cipher.Transform(KivBasBytesOf("01234567"), output), BAS_E_NOT_INITIALIZED);
  ASSERT_OK(cipher.SetKey(KivBasBytesOf("key!")));
  EXPECT_EQ(cipher.Transform(KivBasBytesOf("012345678"), output), BAS_E_INVALIDARG);
}

}  // namespace
