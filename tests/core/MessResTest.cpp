#include "core/MessRes.h"

#include "platform/classlib/Cp1252.h"

#include <QSet>
#include <gtest/gtest.h>

// The texts are shown and stored (captions of tree folders end up in
// project files): each must be a distinct, storable text.
TEST(MessageTexts, AreDistinctAndStorable)
{
    const QStringList& texts = Msg::all();
    EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()).size(), texts.size());
    for (const QString& text : texts) {
        EXPECT_FALSE(text.isEmpty());
        EXPECT_TRUE(cp1252::canEncode(text)) << text.toStdString();
    }
    EXPECT_EQ(cp1252::encodeChecked(Msg::InvalidQueryName), QByteArray("Il Nome della Query non \xe8 valido!"));
}
