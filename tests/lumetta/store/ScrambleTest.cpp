#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cstdlib>

#include "lumetta/store/XmlStore.h"

namespace {

TEST(ScrambleTest, RoundTripsAsciiTextsOfOneTo64Characters) {
    std::srand(7);
    QString printable;
    for (char c = ' '; c <= '~'; ++c) {
        printable += QChar(c);
    }
    for (int n = 1; n <= 64; ++n) {
        for (int variant = 0; variant < 3; ++variant) {
            QString text;
            for (int i = 0; i < n; ++i) {
                text += printable[(i * 31 + variant * 17 + n) % printable.size()];
            }
            const QString scrambled = CXmlStore::ScrambleText(text);
            EXPECT_EQ(CXmlStore::UnscrambleText(scrambled), text) << n;
        }
    }
}

TEST(ScrambleTest, FormHasHeaderTwoDigitsPerCharacterAndTail) {
    const QString scrambled = CXmlStore::ScrambleText("abc");
    // Header: random % 3, random % 16, the length 3; then "a"+6 = 0x67 written
    // digit-swapped as "76", and so on; then two random fields.
    EXPECT_EQ(scrambled.mid(4, 2), "03");
    EXPECT_EQ(scrambled.mid(6, 6), "768696");
    EXPECT_TRUE(
        QRegularExpression("^0[0-2]0[0-9A-F]03768696[0-9A-F]{4,8}$").match(scrambled).hasMatch())
        << scrambled.toStdString();
}

TEST(ScrambleTest, EmptyAndDamagedTextsGiveEmptyOrPartialResults) {
    EXPECT_EQ(CXmlStore::ScrambleText(""), "");
    EXPECT_EQ(CXmlStore::UnscrambleText(""), "");
    EXPECT_EQ(CXmlStore::UnscrambleText("00"), "");
    EXPECT_EQ(CXmlStore::UnscrambleText("0000ZZ1234"), "");
    // A length that runs past the end reads only what is there.
    EXPECT_EQ(CXmlStore::UnscrambleText("000003768"), "a");
}

}  // namespace
