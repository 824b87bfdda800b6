// The workers' own Argon2 check gives libsodium's answers.
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>
#include <string>

#include "Argon2Check.h"

namespace {

// The hash text libsodium writes for a password, or an empty string when the call fails. mem
// counts bytes, while the text counts KiB: 8192 comes out as m=8.
std::string Hash(const std::string& password, unsigned long long ops, std::size_t mem, int alg) {
    char out[crypto_pwhash_STRBYTES];
    if (alg == crypto_pwhash_ALG_ARGON2I13)
        return crypto_pwhash_argon2i_str(out, password.data(), password.size(), ops, mem) == 0 ? out : "";
    return crypto_pwhash_argon2id_str(out, password.data(), password.size(), ops, mem) == 0 ? out : "";
}

}  // namespace

TEST(Argon2Check, AgreesWithLibsodiumOnRightAndWrongPasswords) {
    ASSERT_GE(sodium_init(), 0);
    struct Case {
        int alg;
        unsigned long long ops;
        std::size_t mem;
    };
    // Both algorithms at several costs. The memory goes up and then down, and the last size is
    // 5123 KiB, no multiple of four, so Argon2's rounding of the block count to a multiple of four
    // is exercised too.
    const Case cases[] = {
        {crypto_pwhash_ALG_ARGON2ID13, 1, 8192},      {crypto_pwhash_ALG_ARGON2ID13, 2, 65536},
        {crypto_pwhash_ALG_ARGON2ID13, 3, 1 << 20},   {crypto_pwhash_ALG_ARGON2I13, 3, 8192},
        {crypto_pwhash_ALG_ARGON2I13, 4, 300 * 1024}, {crypto_pwhash_ALG_ARGON2ID13, 2, 5 * 1024 * 1024 + 3072},
    };
    qs::Argon2Check check;  // one checker for all: its memory is reused, larger or smaller
    for (const Case& c : cases) {
        for (const std::string password : {"s3cret-pw", "", "口令-password-with-some-length-to-it"}) {
            const std::string hash = Hash(password, c.ops, c.mem, c.alg);
            ASSERT_FALSE(hash.empty());
            ASSERT_EQ(crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()), 0);
            // Verify's result may hold no value, so comparing with true or false also fails when
            // the hash could not be read.
            EXPECT_EQ(check.Verify(hash, password), true) << hash;
            EXPECT_EQ(check.Verify(hash, password + "x"), false) << hash;
            EXPECT_EQ(check.Verify(hash, "S3cret-pw"), false) << hash;
        }
    }
    const std::string interactive = Hash("pw", crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                                         crypto_pwhash_ALG_ARGON2ID13);
    EXPECT_EQ(check.Verify(interactive, "pw"), true);
    EXPECT_EQ(check.MemoryBytes(), std::size_t{crypto_pwhash_MEMLIMIT_INTERACTIVE}) << "the largest check's blocks";
}

TEST(Argon2Check, ReadsOnlyArgon2HashesOfVersion13WithinItsMemoryLimit) {
    ASSERT_GE(sodium_init(), 0);
    const std::string good = Hash("pw", 1, 8192, crypto_pwhash_ALG_ARGON2ID13);
    ASSERT_EQ(qs::Argon2Check().Verify(good, "pw"), true);
    std::string badTag = good;
    // A 32-byte tag takes 43 base64 characters and the last holds just four bits of it. The one
    // before holds six, so swapping it changes the tag and leaves the text well formed.
    badTag[badTag.size() - 2] = badTag[badTag.size() - 2] == 'A' ? 'B' : 'A';
    const std::string cases[] = {
        "",
        "$argon2d$v=19$m=8,t=1,p=1$c2FsdHNhbHQ$aGFzaGhhc2g",
        good.substr(0, good.size() - 1) + "!",
        std::string(good).replace(good.find("v=19"), 4, "v=16"),
        std::string(good).replace(good.find("m=8"), 3, "m=99999999"),  // more memory than any stored hash
        std::string(good).replace(good.find("t=1"), 3, "t=0"),
        std::string(good).replace(good.find("p=1"), 3, "p=2"),  // more lanes than crypto_pwhash_str makes
        good + "$",
    };
    // No value means the text was not accepted as a hash at all. A readable hash with the wrong
    // tag, on the next line, gives false instead.
    for (const std::string& text : cases) EXPECT_FALSE(qs::Argon2Check().Verify(text, "pw").has_value()) << text;
    EXPECT_EQ(qs::Argon2Check().Verify(badTag, "pw"), false);
}
